/*
 * Tests the main form's start-up against a throwaway station folder, one per test. Each test
 * builds a StartUp, which creates the station, moves the current folder into it, points
 * KESTROVA_HKLM_INI at its own registry file, and then builds the data module and a form bound to
 * it. A test may alter the database, folder or pictures, then calls FormShow or show. It then
 * checks the derived folders, which tables opened, the registry records, the schema upgrade, and
 * what the operator was told when a step failed.
 */
#include "DataModule.h"
#include "ErrorGuard.h"
#include "FormIniziale.h"
#include "KestrovaVersion.h"
#include "LbStaticText.h"
#include "PictureBox.h"
#include "Prompter.h"
#include "UnitVersione.h"

#include "station_database.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

namespace {

// A start of the main form in a program folder of its own: the current folder,
// a registry file of its own, the data module.
class StartUp {
public:
    // subPath is passed to TestStation to name the program folder, which the branding tests need.
    // withDatabase false gives a station with no database file, for the missing-database test.
    explicit StartUp(const QString& subPath = QString(), bool withDatabase = true)
        : station(subPath, withDatabase)
        , cwd(station.programDir())
        , registry("KESTROVA_HKLM_INI", station.registryFile())
    {
    }

    // canonicalPath resolves symbolic links. This lets the comparison with the form's EXE_DIR hold
    // when the temporary folder is reached through one.
    QString programDir() const { return QDir(station.programDir()).canonicalPath(); }
    // A new QSettings on each call reads the file as the form last left it, not a copy cached
    // before FormShow wrote to it.
    QSettings registryFile() const { return QSettings(station.registryFile(), QSettings::IniFormat); }
    // Opens its own TdbTable on the database rather than the data module's, so it lists the
    // columns as stored, in table order, whatever state the form's tables are in.
    QStringList configColumns()
    {
        QStringList names;
        TdbTable t;
        t.setDatabaseName(station.databaseDir());
        t.setTableName(QStringLiteral("Configurazione"));
        t.open();
        for (const TdbFieldDef& def : t.fieldDefs())
            names << def.name;
        return names;
    }

    // Members are built in declaration order. The station must exist before the current folder and
    // registry variable point into it, and those must be set before dm and form are built. The
    // form takes dm by reference, so dm must come first.
    TestStation station;
    ScopedCurrentDir cwd;
    ScopedEnv registry;
    TDM dm;
    TFORMINIZIALE form{dm};
};

// "Configurazione" as an older station has it: no address columns, none of the later ones.
void makeOldConfigurazione(const TestStation& station)
{
    // The fresh station's table is dropped and made again with only the old columns. It holds one
    // row, with SLITTAMENTO 5 and DEBUG set, so the upgrade can be checked to keep values.
    station.exec(QStringLiteral("DROP TABLE Configurazione"));
    station.exec(QStringLiteral(
        "CREATE TABLE \"Configurazione\" (\"CODICE\" INTEGER PRIMARY KEY AUTOINCREMENT, "
        "\"INPUTMCTC\" VARCHAR(100) NOT NULL DEFAULT '', \"OUTPUTMCTC\" VARCHAR(100) NOT NULL DEFAULT '', "
        "\"DIRMETEO\" VARCHAR(200) NOT NULL DEFAULT '', \"STAMPANTE\" VARCHAR(200) NOT NULL DEFAULT '', "
        "\"OVALIZZAZIONE\" BOOLEAN, \"SLITTAMENTO\" TINYINT, \"DEBUG\" BOOLEAN)"));
    station.exec(QStringLiteral("INSERT INTO Configurazione (INPUTMCTC, OUTPUTMCTC, DIRMETEO, STAMPANTE, DEBUG, "
                                "SLITTAMENTO) VALUES ('/in', '/out', '/meteo', 'Stampante 1', 1, 5)"));
}

// FormShow runs the start-up without showing the form, so no scaling follows. TEXTPERMIN therefore
// keeps the start-up's 255 and TABELLA is left closed.
TEST(StartUpTest, FreshStationOpensItsTablesAndDerivesTheFolders)
{
    StartUp s;
    s.form.FormShow();
    EXPECT_EQ(s.form.EXE_DIR, s.programDir());
    EXPECT_EQ(s.form.DATA_DIR, s.programDir() + QLatin1String("/DATABASX"));
    EXPECT_TRUE(QFileInfo(s.programDir() + QLatin1String("/LOGS")).isDir());
    EXPECT_TRUE(s.dm.CONFIGURAZIONE->active());
    EXPECT_TRUE(s.dm.APPARECCHIATURE->active());
    EXPECT_TRUE(s.dm.LIMITI->active());
    EXPECT_FALSE(s.dm.TABELLA->active());
    // The empty table gets its one row, with SLITTAMENTO 18.
    EXPECT_EQ(s.station.exec(QStringLiteral("SELECT COUNT(*) FROM Configurazione")).toInt(), 1);
    EXPECT_EQ(s.dm.CONFIGURAZIONESLITTAMENTO.asInteger(), 18);
    // No folder configured: no working folder, rather than "/DIR_OPA" at the root.
    EXPECT_EQ(s.form.MCTC_DIR_IN_OPA, QString());
    EXPECT_EQ(s.form.MCTC_DIR_OUT_OPA, QString());
    EXPECT_EQ(s.form.MOTO_DIR_IN_OPA, QString());
    EXPECT_EQ(s.form.TEXTPERMIN, 255);
    EXPECT_EQ(s.form.TITOLO_MENU->caption(), QStringLiteral("Menu Principale"));
    EXPECT_EQ(s.form.LABELVERSIONE->text(), QStringLiteral("Versione:" KESTROVA_VERSION_TEXT));
}

// Only the case of the folder name changes. The expected DATA_DIR keeps the name as found on disk,
// and LIMITI must still open from it.
TEST(StartUpTest, DatabaseFolderIsFoundWhateverItsCase)
{
    StartUp s;
    ASSERT_TRUE(QDir(s.programDir()).rename(QStringLiteral("DATABASX"), QStringLiteral("Databasx")));
    s.form.FormShow();
    EXPECT_EQ(s.form.DATA_DIR, s.programDir() + QLatin1String("/Databasx"));
    EXPECT_TRUE(s.dm.LIMITI->active());
}

// show runs the start-up on the first showing, and the scaling then brings 255 below 100. The
// value 40 set between showings survives a second show, which proves the start-up did not run
// again.
TEST(StartUpTest, RunsOnceAtTheFirstShowing)
{
    StartUp s;
    s.form.show();
    // The start-up's 255, lowered by the first scaling that follows it.
    EXPECT_GT(s.form.TEXTPERMIN, 0);
    EXPECT_LT(s.form.TEXTPERMIN, 100);
    s.form.TEXTPERMIN = 40;   // lowered by a later re-layout
    s.form.hide();
    s.form.show();
    EXPECT_EQ(s.form.TEXTPERMIN, 40);
}

// The seed QSettings sits in its own block so that it is destroyed, and its values written to the
// file, before the form reads the registry.
TEST(StartUpTest, ModuleRecordHoldsSevenValuesAndTheOtherModuleGoes)
{
    StartUp s;
    {
        QSettings seed = s.registryFile();
        seed.setValue(QStringLiteral("Software/Torvel/PX3390BASE/ModName"), QStringLiteral("PX3390BASE"));
        seed.setValue(QStringLiteral("Software/Torvel/OTHER/ModName"), QStringLiteral("OTHER"));
    }
    s.form.FormShow();
    const TVersioneModulo v = LEGGI_VERSIONE(QCoreApplication::applicationFilePath());
    QSettings reg = s.registryFile();
    reg.beginGroup(QStringLiteral("Software/Torvel/KESTROVA"));
    // Exactly seven keys: ModExeName, ModName, ModVer, ModRelease, ModBuild, ModPath and
    // ModDatabasePath. No eighth key is left under the group.
    EXPECT_EQ(reg.childKeys().size(), 7);
    EXPECT_EQ(reg.value("ModExeName").toString(), QFileInfo(QCoreApplication::applicationFilePath()).fileName().toUpper());
    EXPECT_EQ(reg.value("ModName").toString(), QStringLiteral("KESTROVA"));
    EXPECT_EQ(reg.value("ModVer").toString(), v.Versione);
    EXPECT_EQ(reg.value("ModRelease").toString(), v.Release);
    EXPECT_EQ(reg.value("ModBuild").toString(), v.Build);
    EXPECT_EQ(reg.value("ModPath").toString(), s.programDir());
    EXPECT_EQ(reg.value("ModDatabasePath").toString(), s.programDir() + QLatin1String("/DATABASX"));
    reg.endGroup();
    // The PX3390BASE record is removed while OTHER, under the same branch, is kept.
    EXPECT_FALSE(reg.contains(QStringLiteral("Software/Torvel/PX3390BASE/ModName")));
    EXPECT_TRUE(reg.contains(QStringLiteral("Software/Torvel/OTHER/ModName")));
}

// The alternate brand is chosen by a case-insensitive match of "mirandel" anywhere in the program
// folder path. "x/miRANDELlo" matches as a substring. "x/Miran/del" does not, because the
// separator splits the word.
TEST(StartUpTest, BrandingFollowsTheProgramFolder)
{
    struct Case {
        const char* folder;
        bool alternate;
    };
    for (const Case& c : {Case{"x/Mirandel/app", true}, Case{"x/miRANDELlo", true}, Case{"x/torvel", false},
                          Case{"x/Miran/del", false}}) {
        SCOPED_TRACE(c.folder);
        StartUp s(QString::fromUtf8(c.folder));
        s.form.FormShow();
        EXPECT_EQ(s.form.programmaMIRANDEL, c.alternate);
        // Each brand has its own window colour, its own logo, and its own registry branch
        // (Software/Mirandel or Software/Torvel). The branch of the other brand must stay
        // unwritten.
        EXPECT_EQ(s.form.palette().color(QPalette::Window), c.alternate ? QColor(0, 128, 64) : QColor(0, 30, 60));
        EXPECT_EQ(s.form.LOGOMIRANDEL->isVisibleTo(&s.form), c.alternate);
        EXPECT_EQ(s.form.LOGOLUMBRA->isVisibleTo(&s.form), !c.alternate);
        const QString brand = c.alternate ? QStringLiteral("Mirandel") : QStringLiteral("Torvel");
        const QString other = c.alternate ? QStringLiteral("Torvel") : QStringLiteral("Mirandel");
        QSettings reg = s.registryFile();
        EXPECT_TRUE(reg.contains(QStringLiteral("Software/%1/KESTROVA/ModName").arg(brand)));
        EXPECT_FALSE(reg.contains(QStringLiteral("Software/%1/KESTROVA/ModName").arg(other)));
    }
}

// The address columns from RAGIONESOCIALE to FAX come straight after the old ones, in a fixed
// order. The later columns follow, each added on its own.
TEST(StartUpTest, OldConfigurazioneGetsItsColumnsWithItsRowsIntact)
{
    StartUp s;
    makeOldConfigurazione(s.station);
    s.form.FormShow();
    // The address columns come in one piece, in their order, then the others one by one.
    EXPECT_EQ(s.configColumns(),
              QStringList({"CODICE", "INPUTMCTC", "OUTPUTMCTC", "DIRMETEO", "STAMPANTE", "OVALIZZAZIONE",
                           "SLITTAMENTO", "DEBUG", "RAGIONESOCIALE", "RESPONSABILE", "INDIRIZZO", "CAP",
                           "CITTA", "PROV", "TELEFONO", "FAX", "VISELENCO", "NUOVAATTREZZATURA",
                           "RPMINTERNO", "SONDAINTEGRATA", "INPUTMOTO", "OUTPUTMOTO", "PARTITAIVA",
                           "CODICEIMPRESA", "MODCONTAGIRI"}));
    EXPECT_EQ(s.dm.CONFIGURAZIONE->fieldDef(QStringLiteral("RAGIONESOCIALE")).size, 100);
    EXPECT_EQ(s.dm.CONFIGURAZIONE->fieldDef(QStringLiteral("MODCONTAGIRI")).type, TdbDataType::dtInteger);
    EXPECT_EQ(s.station.exec(QStringLiteral("SELECT COUNT(*) FROM Configurazione")).toInt(), 1);
    EXPECT_EQ(s.dm.CONFIGURAZIONESTAMPANTE.asString(), QStringLiteral("Stampante 1"));
    EXPECT_TRUE(s.dm.CONFIGURAZIONEDEBUG.asBoolean());
    EXPECT_EQ(s.dm.CONFIGURAZIONESLITTAMENTO.asInteger(), 5);
    // New columns start empty, false or 0 on the existing row, while STAMPANTE, DEBUG and
    // SLITTAMENTO keep their old values. SLITTAMENTO stays 5 because only 0 or empty is replaced.
    EXPECT_EQ(s.dm.CONFIGURAZIONERAGIONESOCIALE.asString(), QString());
    EXPECT_FALSE(s.dm.CONFIGURAZIONEVISELENCO.asBoolean());
    EXPECT_EQ(s.dm.CONFIGURAZIONEMODCONTAGIRI.asInteger(), 0);
    EXPECT_EQ(s.form.MCTC_DIR_IN_OPA, QStringLiteral("/in/DIR_OPA"));

    // A second start alters nothing.
    TDM secondRun;
    TFORMINIZIALE again(secondRun);
    const QStringList before = s.configColumns();
    again.FormShow();
    EXPECT_EQ(s.configColumns(), before);
}

// CAP, one of the address columns, is added by hand beforehand. The upgrade must still add the
// rest, such as RAGIONESOCIALE, and leave CAP only once.
TEST(StartUpTest, AddressColumnsAlreadyPartlyThereAreNotAddedTwice)
{
    StartUp s;
    makeOldConfigurazione(s.station);
    s.station.exec(QStringLiteral("ALTER TABLE Configurazione ADD COLUMN \"CAP\" VARCHAR(5)"));
    s.form.FormShow();
    EXPECT_TRUE(s.dm.CONFIGURAZIONE->hasField(QStringLiteral("RAGIONESOCIALE")));
    EXPECT_EQ(s.configColumns().count(QStringLiteral("CAP")), 1);
    // 255 confirms that FormShow finished the whole start-up despite the partial columns.
    EXPECT_EQ(s.form.TEXTPERMIN, 255);
}

// Cases 0 and NULL become 18, while 5 and 18 stay. For the NULL case, QVariant().toInt() is 0, so
// expected works out to 18. For 5, expected is 5.
TEST(StartUpTest, SlittamentoZeroOrEmptyBecomes18)
{
    for (const QVariant& stored : {QVariant(0), QVariant(), QVariant(5), QVariant(18)}) {
        SCOPED_TRACE(stored.toString().toStdString());
        StartUp s;
        // The fresh table is empty, so this insert makes its only row and the SELECT reads that
        // row.
        s.station.exec(QStringLiteral("INSERT INTO Configurazione (SLITTAMENTO) VALUES (?)"), {stored});
        s.form.FormShow();
        const int expected = stored.toInt() == 0 ? 18 : stored.toInt();
        EXPECT_EQ(s.station.exec(QStringLiteral("SELECT SLITTAMENTO FROM Configurazione")).toInt(), expected);
    }
}

// With INPUTMOTO and OUTPUTMOTO empty, the moto folders fall back to the MCTC folders plus
// "/DIR_OPA". When they are set, they are taken as they are, with no "/DIR_OPA" added. The MCTC
// folders always gain "/DIR_OPA", and DIRMETEO passes through unchanged.
TEST(StartUpTest, WorkingFolders)
{
    struct Case {
        const char* inputMoto;
        const char* outputMoto;
        const char* motoIn;
        const char* motoOut;
    };
    for (const Case& c : {Case{"", "", "/in/DIR_OPA", "/out/DIR_OPA"},
                          Case{"/moto/in", "/moto/out", "/moto/in", "/moto/out"}}) {
        SCOPED_TRACE(c.inputMoto);
        StartUp s;
        s.station.exec(QStringLiteral("INSERT INTO Configurazione (INPUTMCTC, OUTPUTMCTC, INPUTMOTO, OUTPUTMOTO, "
                                      "DIRMETEO) VALUES ('/in', '/out', ?, ?, '/meteo')"),
                       {QString::fromUtf8(c.inputMoto), QString::fromUtf8(c.outputMoto)});
        s.form.FormShow();
        EXPECT_EQ(s.form.MCTC_DIR_IN_OPA, QStringLiteral("/in/DIR_OPA"));
        EXPECT_EQ(s.form.MCTC_DIR_OUT_OPA, QStringLiteral("/out/DIR_OPA"));
        EXPECT_EQ(s.form.MOTO_DIR_IN_OPA, QString::fromUtf8(c.motoIn));
        EXPECT_EQ(s.form.MOTO_DIR_OUT_OPA, QString::fromUtf8(c.motoOut));
        EXPECT_EQ(s.form.DIR_METEO, QStringLiteral("/meteo"));
    }
}

// A missing database throws TdbError and must not create DATABASX. TEXTPERMIN stays 0 because the
// start-up stopped before setting it, while the registry record written before the tables is
// already there.
TEST(StartUpTest, MissingDatabaseStopsTheStartUpAndCreatesNoFile)
{
    StartUp s(QString(), false);
    EXPECT_THROW(s.form.FormShow(), TdbError);
    EXPECT_FALSE(QFileInfo::exists(s.programDir() + QLatin1String("/DATABASX")));
    EXPECT_FALSE(s.dm.CONFIGURAZIONE->active());
    EXPECT_EQ(s.form.TEXTPERMIN, 0);
    EXPECT_EQ(s.form.MCTC_DIR_IN_OPA, QString());
    // The steps before the tables ran.
    EXPECT_TRUE(s.registryFile().contains(QStringLiteral("Software/Torvel/KESTROVA/ModName")));
}

// CONFIGURAZIONE and APPARECCHIATURE open before LIMITI, so they stay active when LIMITI is
// missing.
TEST(StartUpTest, MissingLimitiIsLoggedAndStopsTheStartUp)
{
    StartUp s;
    s.station.exec(QStringLiteral("DROP TABLE LIMITI"));
    EXPECT_THROW(s.form.FormShow(), TdbError);
    EXPECT_TRUE(s.dm.CONFIGURAZIONE->active());
    EXPECT_TRUE(s.dm.APPARECCHIATURE->active());
    EXPECT_EQ(s.form.TEXTPERMIN, 0);
    EXPECT_EQ(s.form.MCTC_DIR_IN_OPA, QString());
    // The error log sits in the program folder, named after the executable file plus ".LOG". Its
    // entry names the table and ends in CR LF.
    QFile log(s.programDir() + QLatin1Char('/') + QFileInfo(QCoreApplication::applicationFilePath()).fileName()
              + QLatin1String(".LOG"));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QByteArray line = log.readAll();
    EXPECT_TRUE(line.contains("LIMITI")) << line.constData();
    EXPECT_TRUE(line.endsWith("\r\n"));
}

// What the operator was told while the main form was shown and its start-up
// and activation ran.
struct Told {
    // Messages caught by the general error report while the form was shown.
    QStringList reports;   // by the general error report
    // Text of each message box asked for. The handler answers Ok, so no box stays open and the
    // test does not block.
    QStringList prompts;   // in message boxes
};

// Catches reports and answers prompts around a real showing. It waits for the window to appear,
// then 200 ms so the activation after the showing can run. The reports are copied out before the
// ScopedGeneralErrorReport is destroyed at return.
Told showMainForm(StartUp& s)
{
    Told told;
    ScopedGeneralErrorReport reports;
    ScopedPromptHandler answer([&told](const PromptRequest& r) {
        told.prompts << r.text;
        return QMessageBox::Ok;
    });
    s.form.show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&s.form));
    // The activation follows the showing.
    QTest::qWait(200);
    told.reports = reports.reported;
    return told;
}

// A database file that is no database: the showing, its start-up and its
// activation show one box, which says in its first line what broke and then
// gives the database's own text.
TEST(StartUpTest, CorruptDatabaseShowsOneBoxThatSaysSo)
{
    // Overwriting the file with repeated text leaves something the database cannot read as a
    // database. The start-up and the activation together must report it once, with no message box.
    StartUp s;
    QFile file(s.station.databaseFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QByteArray("questo non e' un database\n").repeated(200));
    file.close();

    const Told told = showMainForm(s);

    EXPECT_EQ(told.prompts, QStringList());
    ASSERT_EQ(told.reports.size(), 1) << told.reports.join(QLatin1String(" | ")).toStdString();
    const QStringList lines = told.reports.first().split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 2);
    EXPECT_EQ(lines.first(), QStringLiteral("Il database della stazione non si apre:"));
    EXPECT_FALSE(lines.at(1).isEmpty());
    EXPECT_FALSE(s.dm.APPARECCHIATURE->active());
    EXPECT_EQ(s.form.MCTC_DIR_IN_OPA, QString());
}

// Overwrites the first page of a table's own tree with bytes that are no page:
// the database opens, and reading that table's rows fails.
void corruptTablePage(const TestStation& station, const QString& table)
{
    // Pages are numbered from 1, so the table's root page starts at (rootPage - 1) * pageSize. For
    // example, root page 3 with 4096-byte pages starts at byte 8192.
    const qint64 pageSize = station.exec(QStringLiteral("PRAGMA page_size")).toLongLong();
    const qint64 rootPage =
        station.exec(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE type = 'table' AND name = ?"), {table})
            .toLongLong();
    ASSERT_GT(pageSize, 0);
    // The root page must be above 1, because page 1 holds the file header and schema. Overwriting
    // it would stop the whole database from opening, not just this table.
    ASSERT_GT(rootPage, 1);
    QFile file(station.databaseFile());
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.seek((rootPage - 1) * pageSize));
    // The whole page is filled with the same byte, so nothing in it can be read as a valid page.
    ASSERT_EQ(file.write(QByteArray(int(pageSize), '\xff')), pageSize);
}

// A table of the start-up that does not open, whichever it is: the showing
// shows one box whose first line says what broke and whose second gives the
// database's own text, which also goes to the error log; the start-up stops.
TEST(StartUpTest, EveryTableThatDoesNotOpenIsShownInOneBoxThatSaysSo)
{
    // Two tables are corrupted, and LIMITI is also dropped. In each case exactly one report of
    // exactly two lines is expected: the fixed first line, then the database's text, which must
    // also appear in the error log.
    struct Case {
        const char* fault;
        const char* table;
        const char* databaseSays;
    };
    for (const Case& c : {Case{"corrupt page", "Apparecchiature", "malformed"},
                          Case{"corrupt page", "LIMITI", "malformed"},
                          Case{"missing", "LIMITI", "LIMITI"}}) {
        SCOPED_TRACE(std::string(c.fault) + " " + c.table);
        StartUp s;
        if (std::string(c.fault) == "missing")
            s.station.exec(QStringLiteral("DROP TABLE %1").arg(QLatin1String(c.table)));
        else
            ASSERT_NO_FATAL_FAILURE(corruptTablePage(s.station, QLatin1String(c.table)));

        const Told told = showMainForm(s);

        EXPECT_EQ(told.prompts, QStringList());
        ASSERT_EQ(told.reports.size(), 1) << told.reports.join(QLatin1String(" | ")).toStdString();
        const QStringList lines = told.reports.first().split(QLatin1Char('\n'));
        ASSERT_EQ(lines.size(), 2) << told.reports.first().toStdString();
        EXPECT_EQ(lines.first(), QStringLiteral("Il database della stazione non si apre:"));
        EXPECT_TRUE(lines.at(1).contains(QLatin1String(c.databaseSays))) << lines.at(1).toStdString();
        EXPECT_TRUE(s.dm.CONFIGURAZIONE->active());
        // APPARECCHIATURE is active only when the broken table is LIMITI, since Apparecchiature
        // opens before LIMITI and the start-up stops at the first failure.
        EXPECT_EQ(s.dm.APPARECCHIATURE->active(), std::string(c.table) == "LIMITI");
        EXPECT_FALSE(s.dm.LIMITI->active());
        EXPECT_EQ(s.form.MCTC_DIR_IN_OPA, QString());
        QFile log(s.programDir() + QLatin1Char('/') + QFileInfo(QCoreApplication::applicationFilePath()).fileName()
                  + QLatin1String(".LOG"));
        ASSERT_TRUE(log.open(QIODevice::ReadOnly));
        EXPECT_TRUE(log.readAll().contains(lines.at(1).toUtf8()));
    }
}

// A 40 by 20 picture, so its 2:1 proportion can be checked once it is drawn stretched. It is saved
// in BMP format under the given name.
QString writePicture(const QString& folder, const char* name, const QColor& color)
{
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(color);
    const QString path = folder + QLatin1Char('/') + QString::fromUtf8(name);
    picture.save(path, "BMP");
    return path;
}

// A background is shown only when sfondo.bmp exists, found whatever the case of its name. Torvel
// then shows that picture (red), while Mirandel shows SFONDOA.BMP (green) and shows nothing if
// SFONDOA is missing. SFONDOA alone gives no picture for either brand.
TEST(StartUpTest, BackgroundPictureIsTestedOnSfondoBmp)
{
    struct Case {
        const char* folder;
        bool sfondo;
        bool sfondoA;
        QColor shown;   // invalid: no picture
    };
    for (const Case& c : {Case{"torvel", true, false, Qt::red}, Case{"torvel", false, true, QColor()},
                          Case{"mirandel", true, true, Qt::green}, Case{"mirandel", false, true, QColor()},
                          Case{"mirandel", true, false, QColor()}}) {
        SCOPED_TRACE(std::string(c.folder) + (c.sfondo ? " SFONDO" : "") + (c.sfondoA ? " SFONDOA" : ""));
        StartUp s(QString::fromUtf8(c.folder));
        if (c.sfondo)
            writePicture(s.station.databaseDir(), "sfondo.bmp", Qt::red);
        if (c.sfondoA)
            writePicture(s.station.databaseDir(), "SFONDOA.BMP", Qt::green);
        s.form.FormShow();
        ASSERT_EQ(!s.form.Image2->isEmpty(), c.shown.isValid());
        if (c.shown.isValid()) {
            const QRect drawn = s.form.Image2->pictureRect();
            EXPECT_EQ(s.form.Image2->grab().toImage().pixelColor(drawn.center()), c.shown);
            // The picture fills the widget's width, and its height is half of that, keeping the
            // 2:1 proportion.
            EXPECT_EQ(drawn.width(), s.form.Image2->width());   // stretched in proportion: 2:1
            EXPECT_EQ(drawn.height(), s.form.Image2->width() / 2);
        }
    }
}

// A key as the operator presses it: to the focus widget of the window in front.
void pressKey(Qt::Key key)
{
    // Falls back to the active window when no widget has focus, so the key still reaches the
    // window in front.
    QWidget* target = QApplication::focusWidget();
    QTest::keyClick(target ? target : QApplication::activeWindow(), key);
}

TEST(StartUpTest, EscapeLeavesThePanelInFront)
{
    StartUp s;
    QSignalSpy closed(&s.form, &TFORMINIZIALE::closed);
    s.form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&s.form));
    // Activating the window and processing events gives the form a focus widget before the first
    // key press.
    s.form.activateWindow();
    QCoreApplication::processEvents();

    // From the service panel, Esc returns to the main menu: Panel1 is shown again and the title
    // changes back, but the form does not close.
    s.form.SERVICEClick();
    pressKey(Qt::Key_Escape);
    EXPECT_TRUE(s.form.Panel1->isVisible());
    EXPECT_EQ(s.form.TITOLO_MENU->caption(), QStringLiteral("Menu Principale"));
    EXPECT_EQ(closed.count(), 0);

    {
        // A newer screen that ends the dispatch keeps Esc from the main form.
        ScopedEventHook newer([](QObject*, QEvent*) { return EventHookHub::EndDispatch; });
        pressKey(Qt::Key_Escape);
        EXPECT_EQ(closed.count(), 0);
    }
    pressKey(Qt::Key_Escape);
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(s.form.isVisible());
}

} // namespace
