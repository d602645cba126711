// The station installation: a new station folder can start and run a test.
#include "DataModule.h"
#include "DatiAmbientali.h"
#include "FormIniziale.h"
#include "PictureBox.h"

#include "Preconditions.h"
#include "station_database.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// Runs scripts/install-station on folder; returns its exit code.
int installStation(const QString& folder)
{
    // The script runs through bash with the station folder as its argument. A run that takes more
    // than 30 s or crashes returns -1, so only a normal exit gives the script's own code.
    QProcess script;
    script.start(QStringLiteral("bash"), {sourceRoot() + QLatin1String("/scripts/install-station"), folder});
    if (!script.waitForFinished(30000))
        return -1;
    return script.exitStatus() == QProcess::NormalExit ? script.exitCode() : -1;
}

QStringList categories(TDM& dm, bool heavy)
{
    // PESANTE splits the categories into heavy and light. The filter is removed afterwards so that
    // later walks over LIMITI see every row.
    dm.LIMITI->setFilter(heavy ? QStringLiteral("PESANTE=TRUE") : QStringLiteral("PESANTE=FALSE"));
    dm.LIMITI->setFiltered(true);
    QStringList codes;
    // Codes are collected in the table's order, so the expected lists also check the order the
    // installation writes them in.
    for (dm.LIMITI->first(); !dm.LIMITI->eof(); dm.LIMITI->next())
        codes << dm.LIMITICATEGORIA.asString();
    dm.LIMITI->setFiltered(false);
    return codes;
}

QByteArray readAll(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened reads as an empty array.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class InstallStation : public testing::Test {
protected:
    void SetUp() override
    {
        // Without sqlite3 the test is skipped, unless a run requires it.
        if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
            GTEST_SKIP_UNLESS_REQUIRED("sqlite3 is not installed (scripts/install-deps installs it)");
        ASSERT_TRUE(dir.isValid());
    }
    QTemporaryDir dir;
    // The folder name holds a space, so every run also checks that the script handles a path with
    // one.
    QString station = dir.path() + QLatin1String("/stazione nuova");
};

TEST_F(InstallStation, EmptyFolderGetsWhatATestNeeds)
{
    ASSERT_EQ(installStation(station), 0);

    // The main form's start-up takes the station as it is installed.
    ScopedCurrentDir cwd(station);
    ScopedEnv registry("KESTROVA_HKLM_INI", dir.path() + QLatin1String("/hklm.ini"));
    TDM dm;
    TFORMINIZIALE form(dm);
    form.FormShow();
    ASSERT_TRUE(dm.LIMITI->active());

    EXPECT_EQ(categories(dm, false),
              QStringList({"M1", "N1", "L1e", "L2e", "L3e", "L4e", "L5e", "L6e", "L7e"}));
    EXPECT_EQ(categories(dm, true), QStringList({"M2", "M3", "N2", "N3"}));
    // Every category row must carry a non-empty DETTAGLIO. The category code is printed for any
    // row that fails.
    for (dm.LIMITI->first(); !dm.LIMITI->eof(); dm.LIMITI->next())
        EXPECT_FALSE(dm.LIMITIDETTAGLIO.asString().isEmpty()) << dm.LIMITICATEGORIA.asString().toStdString();

    EXPECT_TRUE(dm.APPARECCHIATURE->locate(QStringLiteral("TIPOFILE"), QStringLiteral("OPA")));
    EXPECT_TRUE(dm.APPARECCHIATURE->locate(QStringLiteral("TIPOFILE"), QStringLiteral("RPM")));
    EXPECT_EQ(dm.CONFIGURAZIONE->recordCount(), 1);

    // The working folders lie inside the station and exist.
    for (const QString& folder : {form.MCTC_DIR_IN_OPA, form.MCTC_DIR_OUT_OPA, form.MOTO_DIR_IN_OPA, form.DIR_METEO}) {
        EXPECT_TRUE(QFileInfo(folder).isDir()) << folder.toStdString();
        EXPECT_TRUE(folder.startsWith(station)) << folder.toStdString();
    }
    EXPECT_TRUE(form.MCTC_DIR_IN_OPA.endsWith(QLatin1String("/DIR_OPA")));

    for (const char* list : {"DescrizioneVeicolo_Leg", "DescrizioneVeicolo_Pes", "DirettiveEmissioniGasDiesel"})
        EXPECT_FALSE(Get_Lista(station, QLatin1String(list)).isEmpty()) << list;
    EXPECT_TRUE(Get_Lista(station, QStringLiteral("DirettiveEmissioniGasDiesel")).contains(QLatin1String("98/69/CEE")));

    // The brand pictures as shipped; the main form shows its background.
    for (const char* picture : {"SFONDO.BMP", "SFONDOA.BMP"})
        EXPECT_EQ(readAll(station + QLatin1String("/DATABASX/") + QLatin1String(picture)),
                  readAll(sourceRoot() + QLatin1String("/forms/pictures/") + QLatin1String(picture)))
            << picture;
    EXPECT_FALSE(form.Image2->isEmpty());
}

TEST_F(InstallStation, ExistingDatabaseAndFilesAreLeftAlone)
{
    ASSERT_EQ(installStation(station), 0);
    const QString db = station + QLatin1String("/DATABASX/kestrova.db");
    execOnDatabase(db, QStringLiteral("UPDATE Configurazione SET STAMPANTE = 'Ufficio'"));
    QFile::remove(station + QLatin1String("/MCTC.INI"));
    {
        QFile lists(station + QLatin1String("/mctc.ini"));
        ASSERT_TRUE(lists.open(QIODevice::WriteOnly));
        lists.write("[DirettiveEmissioniGasDiesel]\r\nNumeroCostanti=1\r\nC1=propria\r\n");
    }
    // A picture of the station's own under a lower-case name; another one missing.
    const QString pictures = station + QLatin1String("/DATABASX/");
    ASSERT_TRUE(QFile::remove(pictures + QLatin1String("SFONDO.BMP")));
    ASSERT_TRUE(QFile::remove(pictures + QLatin1String("SFONDOA.BMP")));
    {
        QFile own(pictures + QLatin1String("sfondo.bmp"));
        ASSERT_TRUE(own.open(QIODevice::WriteOnly));
        own.write("own picture");
    }
    // Byte snapshot of the database, so any write by the second install shows up.
    const QByteArray before = readAll(db);

    ASSERT_EQ(installStation(station), 0);
    // The script matches existing files whatever the case of their names. It keeps sfondo.bmp and
    // mctc.ini, adds no upper-case copies, and restores only the missing SFONDOA.BMP.
    EXPECT_EQ(readAll(pictures + QLatin1String("sfondo.bmp")), QByteArray("own picture"));
    EXPECT_FALSE(QFileInfo::exists(pictures + QLatin1String("SFONDO.BMP")));
    EXPECT_EQ(readAll(pictures + QLatin1String("SFONDOA.BMP")),
              readAll(sourceRoot() + QLatin1String("/forms/pictures/SFONDOA.BMP")));
    EXPECT_EQ(readAll(db), before);
    EXPECT_EQ(execOnDatabase(db, QStringLiteral("SELECT COUNT(*) FROM Configurazione")).toInt(), 1);
    EXPECT_FALSE(QFileInfo::exists(station + QLatin1String("/MCTC.INI")));
    EXPECT_EQ(readAll(station + QLatin1String("/mctc.ini")),
              QByteArray("[DirettiveEmissioniGasDiesel]\r\nNumeroCostanti=1\r\nC1=propria\r\n"));
}

TEST_F(InstallStation, ListsFileIsCopiedAsShipped)
{
    ASSERT_EQ(installStation(station), 0);
    // The lists file is copied byte for byte. The shipped file uses CR LF and has no two LFs in a
    // row, which an LF-only file with blank lines would have.
    const QByteArray shipped = readAll(sourceRoot() + QLatin1String("/forms/MCTC.INI"));
    EXPECT_EQ(readAll(station + QLatin1String("/MCTC.INI")), shipped);
    EXPECT_TRUE(shipped.contains("\r\n"));
    EXPECT_FALSE(shipped.contains("\n\n"));
}

} // namespace
