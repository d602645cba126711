/*
 * Checks TdbTable, a cursor over one table of an SQLite file, kestrova.db, that lies in the
 * database folder. The cursor is given the folder and a table name, and open puts it on the first
 * row. first, next and eof walk the rows in storage order. edit or append and then post, or any
 * move, which posts too, write through bound values, while close drops a pending edit. Filters,
 * field definitions, adding columns and two cursors sharing one file are checked as well.
 */
#include "TdbTable.h"

#include "station_database.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// A database folder with two small tables of the engine's kinds of columns.
class TdbTableTest : public ::testing::Test {
protected:
    // An empty kestrova.db is created first, and then the tables are made directly. The tables
    // hold text, autoincrement, boolean, tinyint and double columns, plus a dotted table name and
    // a column starting with digits.
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        QFile file(dbFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.close();
        sql("CREATE TABLE \"Apparecchiature\" (\"NUMAPPA\" VARCHAR(20) NOT NULL DEFAULT '', "
            "\"TIPOFILE\" VARCHAR(20) NOT NULL DEFAULT '', \"ID\" INTEGER PRIMARY KEY AUTOINCREMENT, "
            "\"USE\" BOOLEAN NOT NULL DEFAULT 0, \"CONTAGIRI\" TINYINT, \"MODELLO\" VARCHAR(35) NOT NULL DEFAULT '')");
        sql("CREATE TABLE \"LIMITI\" (\"ID\" INTEGER PRIMARY KEY AUTOINCREMENT, "
            "\"CATEGORIA\" VARCHAR(20) NOT NULL DEFAULT '', \"SOGLIAEFFSOCCORSO\" DOUBLE, \"PESANTE\" BOOLEAN)");
        sql("CREATE TABLE \"Tabella.dat\" (\"CODICE\" INTEGER PRIMARY KEY AUTOINCREMENT, \"34RUOTE\" VARCHAR(20))");
    }

    // The tests query this file directly, while the cursor under test is given only the folder.
    QString dbFile() const { return m_dir.path() + QLatin1String("/kestrova.db"); }
    QVariant sql(const char* text, const QVariantList& values = {})
    {
        return execOnDatabase(dbFile(), QString::fromUtf8(text), values);
    }
    void addInstrument(const char* kind, const char* model)
    {
        // Only TIPOFILE and MODELLO are set, so the other columns take their SQL defaults and ID
        // counts up from 1.
        sql("INSERT INTO Apparecchiature (TIPOFILE, MODELLO) VALUES (?, ?)", {kind, model});
    }
    void addCategory(const char* category, bool heavy)
    {
        // PESANTE is stored as 0 or 1.
        sql("INSERT INTO LIMITI (CATEGORIA, PESANTE) VALUES (?, ?)", {category, int(heavy)});
    }
    // Opens a table of the folder.
    std::unique_ptr<TdbTable> table(const char* name)
    {
        // open throws TdbError on failure, which ends the test here.
        auto t = std::make_unique<TdbTable>();
        t->setDatabaseName(m_dir.path());
        t->setTableName(QString::fromUtf8(name));
        t->open();
        return t;
    }
    static QStringList column(TdbTable& t, const char* name)
    {
        QStringList values;
        // The walk always restarts from first(), so it reads every row whatever the current
        // position.
        for (t.first(); !t.eof(); t.next())
            values << t.fieldByName(QString::fromUtf8(name)).asString();
        return values;
    }

    QTemporaryDir m_dir;
};

TEST_F(TdbTableTest, MissingDatabaseFileFailsAndCreatesNothing)
{
    QTemporaryDir empty;
    TdbTable t;
    // The folder holds no database file, so open must throw without creating one, as the later
    // empty-folder check confirms.
    t.setDatabaseName(empty.path() + QLatin1String("/DATABASX"));
    t.setTableName(QStringLiteral("Configurazione"));
    EXPECT_THROW(t.open(), TdbError);
    EXPECT_FALSE(t.active());
    EXPECT_TRUE(QDir(empty.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

TEST_F(TdbTableTest, MissingTableFails)
{
    TdbTable t;
    t.setDatabaseName(m_dir.path());
    t.setTableName(QStringLiteral("Configurazione"));
    EXPECT_THROW(t.open(), TdbError);
    EXPECT_FALSE(t.active());
}

TEST_F(TdbTableTest, OpensOnTheFirstRowAndWalksInStorageOrder)
{
    addInstrument("OPA", "Opa 1");
    addInstrument("RPM", "Rpm 2");
    addInstrument("VEL", "Vel 3");
    auto t = table("Apparecchiature");
    // Right after open the cursor is on the first inserted row, with no call to first().
    EXPECT_EQ(t->fieldByName(QStringLiteral("TIPOFILE")).asString(), QStringLiteral("OPA"));
    EXPECT_EQ(column(*t, "MODELLO"), QStringList({"Opa 1", "Rpm 2", "Vel 3"}));
    EXPECT_TRUE(t->eof());
    // At the end the cursor stays on the last row.
    EXPECT_EQ(t->fieldByName(QStringLiteral("TIPOFILE")).asString(), QStringLiteral("VEL"));
}

TEST_F(TdbTableTest, EmptyTableIsAtTheEndAndReadsEmptyValues)
{
    auto t = table("Apparecchiature");
    EXPECT_TRUE(t->eof());
    // With no row, every field reads as its empty value: empty text, 0 and false.
    EXPECT_EQ(t->fieldByName(QStringLiteral("MODELLO")).asString(), QString());
    EXPECT_EQ(t->fieldByName(QStringLiteral("CONTAGIRI")).asInteger(), 0);
    EXPECT_FALSE(t->fieldByName(QStringLiteral("USE")).asBoolean());
}

TEST_F(TdbTableTest, LocateFindsTheFirstMatchOrStaysPut)
{
    addInstrument("RPM", "Rpm");
    addInstrument("OPA", "Opa");
    addInstrument("OPA", "Second opa");
    auto t = table("Apparecchiature");
    // Two rows hold OPA, and locate stops on the first of them.
    EXPECT_TRUE(t->locate(QStringLiteral("TIPOFILE"), QStringLiteral("OPA")));
    EXPECT_EQ(t->fieldByName(QStringLiteral("MODELLO")).asString(), QStringLiteral("Opa"));
    EXPECT_FALSE(t->locate(QStringLiteral("TIPOFILE"), QStringLiteral("VEL")));
    // A failed locate leaves the cursor where it was.
    EXPECT_EQ(t->fieldByName(QStringLiteral("MODELLO")).asString(), QStringLiteral("Opa"));
    // Matching is exact, so a value in another case is not found.
    EXPECT_FALSE(t->locate(QStringLiteral("TIPOFILE"), QStringLiteral("opa")));   // exact
    EXPECT_THROW(t->locate(QStringLiteral("NOSUCH"), QStringLiteral("OPA")), TdbError);
}

TEST_F(TdbTableTest, MovingPostsAPendingEdit)
{
    addInstrument("OPA", "Old");
    addInstrument("RPM", "Rpm");
    auto t = table("Apparecchiature");
    t->edit();
    t->fieldByName(QStringLiteral("MODELLO")).setAsString(QStringLiteral("New"));
    EXPECT_EQ(t->fieldByName(QStringLiteral("MODELLO")).asString(), QStringLiteral("New"));
    // next posts the edit and leaves the table in Browse state.
    t->next();
    EXPECT_EQ(t->state(), TdbTable::State::Browse);
    EXPECT_EQ(sql("SELECT MODELLO FROM Apparecchiature WHERE TIPOFILE = 'OPA'").toString(), QStringLiteral("New"));

    // The configuration screen's last edit is committed by the next locate.
    t->edit();
    t->fieldByName(QStringLiteral("NUMAPPA")).setAsString(QStringLiteral("7"));
    // The edit was started on the RPM row, where next had moved the cursor. locate posts it before
    // moving, so NUMAPPA 7 lands on RPM, not on OPA.
    EXPECT_TRUE(t->locate(QStringLiteral("TIPOFILE"), QStringLiteral("OPA")));
    EXPECT_EQ(sql("SELECT NUMAPPA FROM Apparecchiature WHERE TIPOFILE = 'RPM'").toString(), QStringLiteral("7"));
}

TEST_F(TdbTableTest, CloseDiscardsAPendingEdit)
{
    addInstrument("OPA", "Old");
    auto t = table("Apparecchiature");
    t->edit();
    t->fieldByName(QStringLiteral("MODELLO")).setAsString(QStringLiteral("New"));
    // close without post discards the changed value.
    t->close();
    EXPECT_EQ(sql("SELECT MODELLO FROM Apparecchiature").toString(), QStringLiteral("Old"));
    t->open();
    EXPECT_EQ(t->fieldByName(QStringLiteral("MODELLO")).asString(), QStringLiteral("Old"));
}

TEST_F(TdbTableTest, AppendWithOneColumnSetStoresDefaultsForTheRest)
{
    addInstrument("OPA", "Opa");
    auto t = table("Apparecchiature");
    // Only TIPOFILE is set, so post stores NUMAPPA as empty and USE as 0 from the column defaults,
    // and ID 2 as the next autoincrement value. The cursor then stays on the new row.
    t->append();
    t->fieldByName(QStringLiteral("TIPOFILE")).setAsString(QStringLiteral("VEL"));
    t->post();
    EXPECT_EQ(t->recordCount(), 2);
    EXPECT_EQ(t->fieldByName(QStringLiteral("TIPOFILE")).asString(), QStringLiteral("VEL"));   // on the new row
    EXPECT_EQ(t->fieldByName(QStringLiteral("NUMAPPA")).asString(), QString());
    EXPECT_FALSE(t->fieldByName(QStringLiteral("USE")).asBoolean());
    EXPECT_EQ(t->fieldByName(QStringLiteral("ID")).asInteger(), 2);
    EXPECT_EQ(sql("SELECT COUNT(*) FROM Apparecchiature WHERE TIPOFILE = 'VEL' AND NUMAPPA = '' AND USE = 0").toInt(), 1);
}

TEST_F(TdbTableTest, EditOnAnEmptyTableAppends)
{
    auto t = table("Apparecchiature");
    // With no row to edit, edit switches to Insert, so post adds the first row.
    t->edit();
    EXPECT_EQ(t->state(), TdbTable::State::Insert);
    t->fieldByName(QStringLiteral("CONTAGIRI")).setAsInteger(18);
    t->post();
    EXPECT_EQ(sql("SELECT CONTAGIRI FROM Apparecchiature").toInt(), 18);
    EXPECT_FALSE(t->eof());
}

TEST_F(TdbTableTest, ValuesAreBoundNeverPasted)
{
    // A value with quotes, a semicolon and comment markers is stored, found and read back
    // unchanged, and LIMITI still exists afterwards.
    const QString nasty = QStringLiteral("O'Brien\"); DROP TABLE LIMITI; --");
    auto t = table("Apparecchiature");
    t->append();
    t->fieldByName(QStringLiteral("MODELLO")).setAsString(nasty);
    t->post();
    EXPECT_TRUE(t->locate(QStringLiteral("MODELLO"), nasty));
    EXPECT_EQ(t->fieldByName(QStringLiteral("MODELLO")).asString(), nasty);
    EXPECT_EQ(sql("SELECT COUNT(*) FROM sqlite_master WHERE name = 'LIMITI'").toInt(), 1);
}

TEST_F(TdbTableTest, FilterOnPesante)
{
    addCategory("A", true);
    addCategory("B", false);
    addCategory("C", true);
    auto t = table("LIMITI");
    // Changing the filter while filtering is on takes effect on the next walk.
    t->setFilter(QStringLiteral("PESANTE=TRUE"));
    t->setFiltered(true);
    EXPECT_EQ(column(*t, "CATEGORIA"), QStringList({"A", "C"}));
    EXPECT_FALSE(t->locate(QStringLiteral("CATEGORIA"), QStringLiteral("B")));
    t->setFilter(QStringLiteral("PESANTE=FALSE"));
    EXPECT_EQ(column(*t, "CATEGORIA"), QStringList({"B"}));
    t->setFiltered(false);
    EXPECT_EQ(column(*t, "CATEGORIA"), QStringList({"A", "B", "C"}));
}

TEST_F(TdbTableTest, FilterOtherThanABooleanColumnIsRefused)
{
    auto t = table("LIMITI");
    // Refused inputs are a number in place of TRUE, an extra condition, no comparison, a text
    // column, an unknown column, a quoted name and empty text. Each one throws, and filtering
    // stays off.
    for (const char* bad : {"PESANTE=1", "PESANTE=TRUE OR 1=1", "PESANTE", "CATEGORIA=TRUE",
                            "NOSUCH=TRUE", "\"PESANTE\"=TRUE", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(t->setFilter(QString::fromUtf8(bad)), TdbError);
    }
    EXPECT_FALSE(t->filtered());
}

TEST_F(TdbTableTest, FieldDefinitionsCarryTypesAndSizes)
{
    auto t = table("Apparecchiature");
    const QVector<TdbFieldDef> defs = t->fieldDefs();
    // The definitions follow the table's column order. VARCHAR(20) gives dtString of size 20, NOT
    // NULL gives required, INTEGER PRIMARY KEY AUTOINCREMENT gives dtAutoInc, BOOLEAN gives
    // dtBoolean and TINYINT gives dtByte.
    ASSERT_EQ(defs.size(), 6);
    EXPECT_EQ(defs[0].name, QStringLiteral("NUMAPPA"));
    EXPECT_EQ(defs[0].type, TdbDataType::dtString);
    EXPECT_EQ(defs[0].size, 20);
    EXPECT_TRUE(defs[0].required);
    EXPECT_EQ(defs[2].type, TdbDataType::dtAutoInc);
    EXPECT_EQ(defs[3].type, TdbDataType::dtBoolean);
    EXPECT_EQ(defs[4].type, TdbDataType::dtByte);
    // hasField matches names without regard to case.
    EXPECT_TRUE(t->hasField(QStringLiteral("modello")));
    EXPECT_FALSE(t->hasField(QStringLiteral("MARCA")));
}

TEST_F(TdbTableTest, AddFieldsKeepsTheRowsAndIsAllOrNothing)
{
    addInstrument("OPA", "Opa");
    auto t = table("Apparecchiature");
    // Each definition is name, type, size and required; the boolean needs no size.
    t->addFields({{QStringLiteral("MARCA"), TdbDataType::dtString, 35, false},
                  {QStringLiteral("DEBUG"), TdbDataType::dtBoolean, 0, false}});
    // Reopening reads the new columns from the file. The existing row keeps its values, and the
    // new columns read as empty.
    t->close();
    t->open();
    EXPECT_TRUE(t->hasField(QStringLiteral("MARCA")));
    EXPECT_EQ(t->fieldDef(QStringLiteral("MARCA")).size, 35);
    EXPECT_EQ(t->fieldByName(QStringLiteral("MODELLO")).asString(), QStringLiteral("Opa"));
    EXPECT_EQ(t->fieldByName(QStringLiteral("MARCA")).asString(), QString());
    EXPECT_FALSE(t->fieldByName(QStringLiteral("DEBUG")).asBoolean());

    // The second column already exists: the first is not added either.
    EXPECT_THROW(t->addFields({{QStringLiteral("FAX"), TdbDataType::dtString, 20, false},
                               {QStringLiteral("MARCA"), TdbDataType::dtString, 35, false}}),
                 TdbError);
    // After the refused call, reopening shows that FAX was not added and the row is still there.
    t->close();
    t->open();
    EXPECT_FALSE(t->hasField(QStringLiteral("FAX")));
    EXPECT_EQ(t->recordCount(), 1);
}

TEST_F(TdbTableTest, WritesNeedEditStateAndRespectColumnKinds)
{
    addInstrument("OPA", "Opa");
    auto t = table("Apparecchiature");
    // Writing a field outside edit or insert state throws.
    EXPECT_THROW(t->fieldByName(QStringLiteral("MODELLO")).setAsString(QStringLiteral("x")), TdbError);
    t->edit();
    // The autoincrement column cannot be set, and the TINYINT column, read as dtByte, refuses 256.
    EXPECT_THROW(t->fieldByName(QStringLiteral("ID")).setAsInteger(5), TdbError);
    EXPECT_THROW(t->fieldByName(QStringLiteral("CONTAGIRI")).setAsInteger(256), TdbError);
    t->fieldByName(QStringLiteral("USE")).setAsBoolean(true);
    t->post();
    // The boolean reads back as the text "True" and is stored as 1.
    EXPECT_EQ(t->fieldByName(QStringLiteral("USE")).asString(), QStringLiteral("True"));
    EXPECT_EQ(sql("SELECT USE FROM Apparecchiature").toInt(), 1);
}

TEST_F(TdbTableTest, TableNamesWithDotsAndColumnsStartingWithDigits)
{
    // The dotted table name and the column starting with digits must both be quoted in SQL, as the
    // direct query below does.
    auto t = table("Tabella.dat");
    t->append();
    t->fieldByName(QStringLiteral("34RUOTE")).setAsString(QStringLiteral("si"));
    t->post();
    EXPECT_EQ(sql("SELECT \"34RUOTE\" FROM \"Tabella.dat\"").toString(), QStringLiteral("si"));
}

TEST_F(TdbTableTest, TwoTablesShareTheFileAndSeeEachOthersPosts)
{
    addInstrument("OPA", "Opa");
    auto a = table("Apparecchiature");
    // Two cursors on one table: a's post is seen by b after b->first(), and it stays visible after
    // a is destroyed.
    auto b = table("Apparecchiature");
    a->edit();
    a->fieldByName(QStringLiteral("MODELLO")).setAsString(QStringLiteral("Changed"));
    a->post();
    b->first();
    EXPECT_EQ(b->fieldByName(QStringLiteral("MODELLO")).asString(), QStringLiteral("Changed"));
    a.reset();
    b->first();
    EXPECT_EQ(b->fieldByName(QStringLiteral("MODELLO")).asString(), QStringLiteral("Changed"));
}

} // namespace
