// Writes of several tables kept all or none.
#include "TdbTable.h"

#include "station_database.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace {

// Fixture for each test: a new database file in its own temporary directory, with one row in each
// of two tables, and a TdbTable cursor open on each table.
class TdbTransactionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An empty file is created at the database path before any SQL is run on it through
        // execOnDatabase.
        ASSERT_TRUE(m_dir.isValid());
        QFile file(dbFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        sql("CREATE TABLE \"Apparecchiature\" (\"TIPOFILE\" VARCHAR(20) NOT NULL DEFAULT '', "
            "\"ID\" INTEGER PRIMARY KEY AUTOINCREMENT, \"MODELLO\" VARCHAR(35) NOT NULL DEFAULT '')");
        sql("CREATE TABLE \"Configurazione\" (\"CODICE\" INTEGER PRIMARY KEY AUTOINCREMENT, "
            "\"INPUTMCTC\" VARCHAR(100) NOT NULL DEFAULT '')");
        // These seeded values, OPA/M1 and /in, are what the tests expect to find again after a
        // rollback.
        sql("INSERT INTO Apparecchiature (TIPOFILE, MODELLO) VALUES ('OPA', 'M1')");
        sql("INSERT INTO Configurazione (INPUTMCTC) VALUES ('/in')");
        // The cursors are opened after the inserts, so the rows already exist when they read the
        // tables.
        apparecchiature = open("Apparecchiature");
        configurazione = open("Configurazione");
    }

    QString dbFile() const { return m_dir.path() + QLatin1String("/kestrova.db"); }
    // Runs one statement on the file directly, outside any TdbTable cursor, so the tests can see
    // what was really stored.
    QVariant sql(const char* text) { return execOnDatabase(dbFile(), QString::fromUtf8(text)); }
    // A table is opened from a folder rather than a file path. The fixture's directory is used
    // unless another folder is passed.
    std::unique_ptr<TdbTable> open(const char* name, const QString& folder = QString())
    {
        auto t = std::make_unique<TdbTable>();
        t->setDatabaseName(folder.isEmpty() ? m_dir.path() : folder);
        t->setTableName(QString::fromUtf8(name));
        t->open();
        return t;
    }
    // Edits the OPA row, appends an RPM row, then edits the configuration.
    void writeAll()
    {
        apparecchiature->edit();
        apparecchiature->fieldByName("MODELLO").setAsString("M2");
        apparecchiature->post();
        apparecchiature->append();
        apparecchiature->fieldByName("TIPOFILE").setAsString("RPM");
        apparecchiature->post();
        // The Configurazione post comes last, so when it fails, both Apparecchiature posts have
        // already gone through.
        configurazione->edit();
        configurazione->fieldByName("INPUTMCTC").setAsString("/nuovo");
        configurazione->post();
    }

    QTemporaryDir m_dir;
    std::unique_ptr<TdbTable> apparecchiature;
    std::unique_ptr<TdbTable> configurazione;
};

TEST_F(TdbTransactionTest, CommitKeepsTheWritesOfEveryTable)
{
    {
        // The transaction covers both tables. It lives in its own block, so it is destroyed before
        // the checks run.
        TdbTransaction transaction({apparecchiature.get(), configurazione.get()});
        writeAll();
        transaction.commit();
    }
    // Both Apparecchiature rows are in the file: the edited one reads OPAM2 and the appended one
    // reads RPM, because its MODELLO defaults to ''.
    EXPECT_EQ(sql("SELECT group_concat(TIPOFILE || MODELLO) FROM Apparecchiature").toString(), "OPAM2,RPM");
    EXPECT_EQ(sql("SELECT INPUTMCTC FROM Configurazione").toString(), "/nuovo");
    EXPECT_EQ(apparecchiature->recordCount(), 2);
}

TEST_F(TdbTransactionTest, WritesEndedWithoutCommitAreUndoneAndTheTablesReadAgain)
{
    {
        TdbTransaction transaction({apparecchiature.get(), configurazione.get()});
        writeAll();
    }
    EXPECT_EQ(sql("SELECT group_concat(TIPOFILE || MODELLO) FROM Apparecchiature").toString(), "OPAM1");
    EXPECT_EQ(sql("SELECT INPUTMCTC FROM Configurazione").toString(), "/in");
    // The cursors show the rows as they are again.
    EXPECT_EQ(apparecchiature->recordCount(), 1);
    EXPECT_EQ(apparecchiature->fieldByName("MODELLO").asString(), "M1");
    EXPECT_EQ(configurazione->fieldByName("INPUTMCTC").asString(), "/in");
}

TEST_F(TdbTransactionTest, AWriteRefusedAtTheEndUndoesTheEarlierOnes)
{
    // The trigger aborts every UPDATE on Configurazione, so the last post in writeAll throws
    // TdbError after the two Apparecchiature writes.
    sql("CREATE TRIGGER refuse BEFORE UPDATE ON Configurazione BEGIN SELECT RAISE(ABORT, 'sola lettura'); END");
    {
        TdbTransaction transaction({apparecchiature.get(), configurazione.get()});
        // EXPECT_THROW catches the TdbError inside the block, so the transaction is still
        // destroyed without a commit.
        EXPECT_THROW(writeAll(), TdbError);
    }
    EXPECT_EQ(sql("SELECT COUNT(*) FROM Apparecchiature").toInt(), 1);
    EXPECT_EQ(sql("SELECT MODELLO FROM Apparecchiature").toString(), "M1");
    // The edit that failed is dropped: the table browses again.
    EXPECT_EQ(configurazione->state(), TdbTable::State::Browse);
    EXPECT_EQ(configurazione->fieldByName("INPUTMCTC").asString(), "/in");
    EXPECT_EQ(apparecchiature->recordCount(), 1);
}

TEST_F(TdbTransactionTest, RefusedWhenItCannotCoverTheTables)
{
    // Another database file.
    QTemporaryDir other;
    // The second database is built the same way SetUp builds the first: an empty file, then a
    // table.
    QFile file(other.path() + "/kestrova.db");
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    execOnDatabase(other.path() + "/kestrova.db", "CREATE TABLE \"LIMITI\" (\"ID\" INTEGER PRIMARY KEY)");
    const auto limiti = open("LIMITI", other.path());
    // A transaction over tables that live in two different database files throws.
    EXPECT_THROW(TdbTransaction({apparecchiature.get(), limiti.get()}), TdbError);

    // A table that is not open.
    TdbTable closed;
    // A default-constructed table that was never opened cannot join a transaction.
    EXPECT_THROW(TdbTransaction({&closed}), TdbError);

    // One transaction at a time on a database.
    TdbTransaction first({apparecchiature.get()});
    // first stays alive until the test ends. A second transaction on the same database throws,
    // even when it covers a different table.
    EXPECT_THROW(TdbTransaction({configurazione.get()}), TdbError);
}

} // namespace
