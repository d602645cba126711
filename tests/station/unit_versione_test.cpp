/*
 * Tests the version-stamp reader and the registry writing and deleting functions. LEGGI_VERSIONE
 * is fed files built from versionStamp byte runs, and every field reads "0" when no stamp or no
 * file is found. The RegistryFile fixture points KESTROVA_HKLM_INI at an INI file in a fresh
 * temporary folder before each test and unsets it afterwards. SCRIVI_MODULO_REGISTRO,
 * CANCELLA_MODULO_REGISTRO and registroPath then all work on that file, which the tests read back
 * through QSettings in INI format.
 */
#include "UnitVersione.h"

#include "LogCapture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Returns the path even if the open fails, so a failed write shows up later as a missing or empty
// file.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& content)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
    return path;
}

class RegistryFile : public ::testing::Test {
protected:
    // m_dir already exists when this runs, but hklm.ini inside it is not created here.
    void SetUp() override { qputenv("KESTROVA_HKLM_INI", m_dir.filePath("hklm.ini").toLocal8Bit()); }
    void TearDown() override { qunsetenv("KESTROVA_HKLM_INI"); }
    QTemporaryDir m_dir;
};

} // namespace

TEST(LeggiVersione, ReadsTheStampOfAFile)
{
    QTemporaryDir dir;
    struct Case { QByteArray content; const char* ver; const char* rel; const char* build; };
    // In order, the cases cover a stamp inside binary-looking bytes with a trailing NUL, a bare
    // stamp, no stamp (all "0"), and two stamps where the later one wins even though the earlier
    // one has build 99999.
    const Case cases[] = {
        {QByteArray("\x7f" "ELF...") + versionStamp(1, 1, 2, 0) + QByteArray("\0tail", 5), "1.1", "2", "0"},
        {versionStamp(2, 10, 0, 15), "2.10", "0", "15"},
        {"no stamp here", "0", "0", "0"},
        {versionStamp(1, 2, 3, 99999) + " " + versionStamp(3, 4, 5, 6), "3.4", "5", "6"},
    };
    // Gives each case its own file, named 0, 1, 2 and 3.
    int n = 0;
    for (const Case& c : cases) {
        const TVersioneModulo v = LEGGI_VERSIONE(writeFile(dir, QString::number(n++), c.content));
        EXPECT_EQ(v.Versione, c.ver);
        EXPECT_EQ(v.Release, c.rel);
        EXPECT_EQ(v.Build, c.build);
    }
    // A missing file gives the same zero values as an unstamped one, with no error.
    const TVersioneModulo missing = LEGGI_VERSIONE(dir.filePath("missing.exe"));
    EXPECT_EQ(missing.Versione, "0");
    EXPECT_EQ(missing.Release, "0");
    EXPECT_EQ(missing.Build, "0");
}

TEST(LeggiVersione, TheProgramCarriesItsOwnStamp)
{
    const TVersioneModulo own = LEGGI_VERSIONE(QCoreApplication::applicationFilePath());
    EXPECT_NE(own.Versione, "0");
}

// Expects exactly seven keys under the group "Software/<company>/<module>". Only ModExeName is
// changed, upper-cased from "kestrova.exe" to "KESTROVA.EXE"; the others are stored as given.
TEST_F(RegistryFile, WritesTheSevenValuesWithTheProgramNameUpperCased)
{
    SCRIVI_MODULO_REGISTRO("Torvel", "KESTROVA", "kestrova.exe", "1.0", "0", "1", "C:/Stazione",
                           "C:/Stazione/DATABASX");
    QSettings registry(registroPath(), QSettings::IniFormat);
    registry.beginGroup("Software/Torvel/KESTROVA");
    EXPECT_EQ(registry.childKeys().size(), 7);
    EXPECT_EQ(registry.value("ModExeName").toString(), "KESTROVA.EXE");
    EXPECT_EQ(registry.value("ModName").toString(), "KESTROVA");
    EXPECT_EQ(registry.value("ModVer").toString(), "1.0");
    EXPECT_EQ(registry.value("ModPath").toString(), "C:/Stazione");
    EXPECT_EQ(registry.value("ModDatabasePath").toString(), "C:/Stazione/DATABASX");
    EXPECT_EQ(registry.value("ModRelease").toString(), "0");
    EXPECT_EQ(registry.value("ModBuild").toString(), "1");
}

// Deleting one module leaves its sibling in place, and deleting an absent module is not an error.
TEST_F(RegistryFile, DeleteRemovesTheKeyAndAMissingKeyIsNoError)
{
    SCRIVI_MODULO_REGISTRO("Torvel", "PX3390BASE", "x", "1", "2", "3", "a", "b");
    SCRIVI_MODULO_REGISTRO("Torvel", "KESTROVA", "x", "1", "2", "3", "a", "b");
    CANCELLA_MODULO_REGISTRO("Torvel", "PX3390BASE");
    CANCELLA_MODULO_REGISTRO("Torvel", "NONCE");
    QSettings registry(registroPath(), QSettings::IniFormat);
    EXPECT_FALSE(registry.contains("Software/Torvel/PX3390BASE/ModName"));
    EXPECT_TRUE(registry.contains("Software/Torvel/KESTROVA/ModName"));
}

TEST_F(RegistryFile, DeletingFromAMissingRegistryCreatesNothing)
{
    // Points the registry at a file inside a folder that does not exist yet; the delete must not
    // create that folder.
    qputenv("KESTROVA_HKLM_INI", m_dir.filePath("Kestrova/hklm.ini").toLocal8Bit());
    CANCELLA_MODULO_REGISTRO("Torvel", "KESTROVA");
    EXPECT_FALSE(QFileInfo::exists(m_dir.filePath("Kestrova")));
}

TEST_F(RegistryFile, AnUnwritableRegistryIsLeftAloneWithAWarning)
{
    // A folder where the file should be: unwritable whoever runs the test.
    ASSERT_TRUE(QDir(m_dir.path()).mkdir("hklm.ini"));
    // Both writing and deleting are tried against the folder. Each must neither throw nor log more
    // or fewer than one warning on the kestrova.station category, and that warning must name the
    // path.
    for (const bool writing : {true, false}) {
        SCOPED_TRACE(writing ? "write" : "delete");
        LogCapture log;
        if (writing)
            EXPECT_NO_THROW(SCRIVI_MODULO_REGISTRO("Torvel", "KESTROVA", "x", "1", "2", "3", "a", "b"));
        else
            EXPECT_NO_THROW(CANCELLA_MODULO_REGISTRO("Torvel", "KESTROVA"));
        const QStringList warnings = log.warnings("kestrova.station");
        ASSERT_EQ(warnings.size(), 1);
        EXPECT_TRUE(warnings[0].contains(registroPath())) << warnings[0].toStdString();
    }
    // The obstruction is left as it was, still a folder.
    EXPECT_TRUE(QFileInfo(registroPath()).isDir());
}
