/*
 * Checks the data module's table definitions against a test station database. Each installed table
 * must open with its expected column count and field sizes, types and required flags. Rows
 * carrying only the equipment kind must be posted and found again. The installation shell script
 * must build a database whose schema matches the fixture's, and leave existing rows alone when it
 * runs again. TestStation supplies the folder each table is pointed at before open, and
 * execOnDatabase runs raw SQL on a database file.
 */
#include "DataModule.h"

#include "Preconditions.h"
#include "station_database.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// Joins every non-internal schema statement, ordered by object name, with ';' and a newline. Two
// databases then compare equal as strings only when they define the same objects in the same way,
// whatever order those objects were created in.
QString schemaOf(const QString& dbFile)
{
    return execOnDatabase(dbFile, QStringLiteral("SELECT group_concat(sql, ';\n') FROM "
                                                 "(SELECT sql FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' "
                                                 "ORDER BY name)"))
        .toString();
}

TEST(DataModuleTest, InstalledTablesHaveTheirColumns)
{
    TestStation station;
    TDM dm;
    struct Case {
        TdbTable* table;
        int columns;
    };
    // Each table starts closed and must be given the station's folder before open. A freshly
    // installed table has no rows, so eof holds right after open.
    for (const Case& c : {Case{dm.TABELLA, 7}, Case{dm.CONFIGURAZIONE, 38}, Case{dm.LIMITI, 15},
                          Case{dm.TARATURA, 20}, Case{dm.APPARECCHIATURE, 42}}) {
        SCOPED_TRACE(c.table->tableName().toStdString());
        EXPECT_FALSE(c.table->active());
        c.table->setDatabaseName(station.databaseDir());
        c.table->open();
        EXPECT_EQ(c.table->fieldDefs().size(), c.columns);
        EXPECT_TRUE(c.table->eof());
    }
    // The larger of the two sizes is kept; required columns take defaults.
    EXPECT_EQ(dm.CONFIGURAZIONE->fieldDef(QStringLiteral("CITTA")).size, 50);
    EXPECT_EQ(dm.LIMITI->fieldDef(QStringLiteral("DETTAGLIO")).size, 50);
    EXPECT_EQ(dm.APPARECCHIATURE->fieldDef(QStringLiteral("MODELLO")).size, 35);
    EXPECT_EQ(dm.APPARECCHIATURE->fieldDef(QStringLiteral("TIPOFILE")).size, 20);
    EXPECT_TRUE(dm.APPARECCHIATURE->fieldDef(QStringLiteral("USE")).required);
    EXPECT_EQ(dm.CONFIGURAZIONE->fieldDef(QStringLiteral("SLITTAMENTO")).type, TdbDataType::dtByte);
    EXPECT_EQ(dm.CONFIGURAZIONE->fieldDef(QStringLiteral("DATASCADENZA")).type, TdbDataType::dtDate);
    EXPECT_EQ(dm.LIMITI->fieldDef(QStringLiteral("PESANTE")).type, TdbDataType::dtBoolean);
    EXPECT_EQ(dm.CONFIGURAZIONECODICE.fieldName(), QStringLiteral("CODICE"));

    // "ARCHIVIO" has no columns and is not stored.
    dm.ARCHIVIO->setDatabaseName(station.databaseDir());
    // The database name is set here just as for the other tables, yet open still throws TdbError.
    EXPECT_THROW(dm.ARCHIVIO->open(), TdbError);
}

TEST(DataModuleTest, ConfigurationScreenRowsWithOnlyTheKindAreAccepted)
{
    TestStation station;
    TDM dm;
    dm.APPARECCHIATURE->setDatabaseName(station.databaseDir());
    dm.APPARECCHIATURE->open();
    // Three rows with an empty model and only the kind set; post must accept them even though
    // other columns, such as the port, are never assigned.
    for (const char* kind : {"OPA", "RPM", "VEL"}) {
        dm.APPARECCHIATURE->append();
        dm.APPARECCHIATUREMODELLO.setAsString(QString());
        dm.APPARECCHIATURETIPOFILE.setAsString(QString::fromUtf8(kind));
        dm.APPARECCHIATURE->post();
    }
    // Locating the second appended kind shows the unassigned columns reading back as an empty
    // string and false. The ID is 2 for the second row posted into the empty table.
    EXPECT_TRUE(dm.APPARECCHIATURE->locate(QStringLiteral("TIPOFILE"), QStringLiteral("RPM")));
    EXPECT_EQ(dm.APPARECCHIATUREPORTA.asString(), QString());
    EXPECT_FALSE(dm.APPARECCHIATUREIDRPM.asBoolean());
    EXPECT_EQ(dm.APPARECCHIATUREID.asInteger(), 2);
}

TEST(DataModuleTest, InstallationScriptMakesTheSameDatabaseAsTheFixture)
{
    // The install script is run through bash, and the test is skipped when no sqlite3 executable
    // is found on the path.
    if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
        GTEST_SKIP_UNLESS_REQUIRED("sqlite3 is not installed (scripts/install-deps installs it)");
    const QString root = sourceRoot();
    QTemporaryDir dir;
    const QString station = dir.path() + QLatin1String("/station");
    const QString installed = station + QLatin1String("/DATABASX/kestrova.db");
    int rows = 0;
    // Run 0 installs, adds one LIMITI row and records the row count. Run 1 installs over the same
    // folder, and the count must not change, so a repeated install keeps existing data.
    for (int run = 0; run < 2; ++run) {   // the second run leaves the database alone
        QProcess install;
        install.start(QStringLiteral("bash"), {root + QLatin1String("/scripts/install-station"), station});
        // Each run gets up to 30 s; a timeout or a non-zero exit fails the test and prints the
        // script's stderr.
        ASSERT_TRUE(install.waitForFinished(30000));
        ASSERT_EQ(install.exitCode(), 0) << install.readAllStandardError().constData();
        if (run == 0) {
            execOnDatabase(installed, QStringLiteral("INSERT INTO LIMITI (CATEGORIA) VALUES ('M1')"));
            rows = execOnDatabase(installed, QStringLiteral("SELECT COUNT(*) FROM LIMITI")).toInt();
        }
    }
    EXPECT_EQ(execOnDatabase(installed, QStringLiteral("SELECT COUNT(*) FROM LIMITI")).toInt(), rows);

    TestStation fixture;
    // The installed file and the fixture database must produce identical schema text, built by
    // schemaOf.
    EXPECT_EQ(schemaOf(installed), schemaOf(fixture.databaseFile()));
}

} // namespace
