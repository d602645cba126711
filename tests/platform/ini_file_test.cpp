/*
 * Checks an INI reader and writer that keeps the file's own bytes. Names match without regard to
 * case, and text is Windows-1252. A change rewrites only its own line. New keys go to the end of
 * their section and new sections to the end of the file, with CR LF line endings. Only the first
 * of a repeated key or section is read or written. A name or value that would add a line, header,
 * comment or key is refused with an IniValueError and leaves the content as it was. A path that
 * exists but cannot be read is never saved over.
 */
#include "IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The sample has CR LF lines, a comment, spaces around a key and a value, single high bytes in a
// key and a value, and blank lines between sections. The byte-exact tests therefore see whether
// any of these is rewritten.
const QByteArray kSample =
    "; prima riga di commento\r\n"
    "[Generale]\r\n"
    "Nome = Stazione Nord \r\n"
    "Citt\xE0=Forl\xEC\r\n"
    "\r\n"
    "[DatiAmbientali]\r\n"
    "Temperatura=21\r\n"
    "Umidita=55,4\r\n"
    "\r\n"
    "[Altro]\r\n"
    "chiave=valore\r\n";

} // namespace

TEST(IniFile, NamesAreComparedWithoutCase)
{
    const IniFile ini = IniFile::fromBytes(kSample);
    // The spaces around the key and after its value are dropped on reading.
    EXPECT_EQ(ini.value("generale", "NOME"), "Stazione Nord");
    EXPECT_EQ(ini.value("DATIAMBIENTALI", "umidita"), "55,4");
    EXPECT_TRUE(ini.hasSection("altro"));
    EXPECT_FALSE(ini.hasKey("Altro", "manca"));
    EXPECT_EQ(ini.value("Altro", "manca", "def"), "def");
}

TEST(IniFile, TextIsWindows1252)
{
    const IniFile ini = IniFile::fromBytes(kSample);
    // The key and value are single bytes in the sample. They are read as Windows-1252, so the
    // UTF-8 literals must match them.
    EXPECT_EQ(ini.value("Generale", QString::fromUtf8("Città")), QString::fromUtf8("Forlì"));
}

TEST(IniFile, ChangingOneKeyLeavesEveryOtherByte)
{
    IniFile ini = IniFile::fromBytes(kSample);
    // The name's case differs from the file, yet only the value changes, and the key keeps its
    // spelling as written.
    ini.setValue("dATIaMBIENTALI", "TEMPERATURA", "19");
    QByteArray expected = kSample;
    expected.replace("Temperatura=21", "Temperatura=19");
    EXPECT_EQ(ini.toBytes(), expected);
}

TEST(IniFile, NewKeyGoesAtTheEndOfItsSectionAndNewSectionAtTheEnd)
{
    IniFile ini = IniFile::fromBytes(kSample);
    ini.setValue("DatiAmbientali", "Pressione", "1013");
    ini.setValue("Nuova", "K", QString::fromLatin1("\xE8"));
    QByteArray expected = kSample;
    // Pressione goes after the last key of its section, before the blank line that separates it
    // from [Altro].
    expected.replace("Umidita=55,4\r\n", "Umidita=55,4\r\nPressione=1013\r\n");
    // A new section is preceded by a blank line, and its value is written as one byte.
    expected += "\r\n[Nuova]\r\nK=\xE8\r\n";
    EXPECT_EQ(ini.toBytes(), expected);
    EXPECT_EQ(ini.keys("datiambientali"), (QStringList{"Temperatura", "Umidita", "Pressione"}));
}

TEST(IniFile, KeysKeepFileOrderAndSectionsCanBeRemoved)
{
    // The input uses LF only and has no blank lines.
    IniFile ini = IniFile::fromBytes("[A]\nz=1\na=2\nZ=3\n[B]\nx=1\n");
    // z and Z are one key, so keys() lists the first spelling once, in file order.
    EXPECT_EQ(ini.keys("a"), (QStringList{"z", "a"}));
    EXPECT_EQ(ini.value("A", "Z"), "1");   // the first line of a key counts
    ini.removeSection("a");
    EXPECT_EQ(ini.sections(), QStringList{"B"});
    // Removing A drops its header and all its lines. The remaining lines come out with CR LF
    // although the input used LF.
    EXPECT_EQ(ini.toBytes(), QByteArray("[B]\r\nx=1\r\n"));
}

TEST(IniFile, SaveWritesCrLfAndAMissingFileReadsEmpty)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("METEO.MET");
    IniFile ini(path);
    // A missing file reads as empty content rather than as an error.
    EXPECT_FALSE(ini.exists());
    EXPECT_TRUE(ini.sections().isEmpty());
    ini.setValue("DatiAmbientali", "Temperatura", "20");
    ASSERT_TRUE(ini.save());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("[DatiAmbientali]\r\nTemperatura=20\r\n"));
    // A new IniFile on the same path reads the saved value back.
    EXPECT_EQ(IniFile(path).value("datiambientali", "temperatura"), "20");
}

TEST(IniFile, SaveIntoAMissingFolderFails)
{
    QTemporaryDir dir;
    IniFile ini(dir.filePath("manca/file.ini"));
    ini.setValue("S", "k", "v");
    // save does not create the missing folder.
    EXPECT_FALSE(ini.save());
}

TEST(IniFile, QuotesAroundAValueAreDropped)
{
    const IniFile ini = IniFile::fromBytes("[S]\n"
                                           "a=\"21,6\"\n"
                                           "b = ' DIESEL 2 ' \n"
                                           "c=\"\"\n"
                                           "d=\"\n"
                                           "e=\"x'\n"
                                           "f=x \"y\"\n"
                                           "g=\"\"x\"\"\n");
    // Quotes are dropped only when the trimmed value starts and ends with the same quote
    // character. So a and b lose one pair, with the inner spaces of b kept, and c becomes empty. d
    // (one quote), e (mismatched quotes) and f (no leading quote) stay as written, and g loses
    // only its outer pair.
    const std::pair<const char*, const char*> cases[] = {
        {"a", "21,6"}, {"b", " DIESEL 2 "}, {"c", ""},          {"d", "\""},
        {"e", "\"x'"}, {"f", "x \"y\""},    {"g", "\"x\""}};
    for (const auto& [key, expected] : cases)
        EXPECT_EQ(ini.value("S", key), expected) << key;
}

TEST(IniFile, ARepeatedSectionIsNotRead)
{
    // [a] repeats A in another case, so only the first A section is read.
    IniFile ini = IniFile::fromBytes("[A]\nk=1\n[B]\nx=1\n[a]\nk=2\nz=3\n");
    EXPECT_EQ(ini.value("A", "k"), "1");
    EXPECT_FALSE(ini.hasKey("A", "z"));
    EXPECT_EQ(ini.value("A", "z", "def"), "def");
    EXPECT_EQ(ini.keys("A"), QStringList{"k"});
    EXPECT_EQ(ini.sections(), (QStringList{"A", "B"}));

    // Writing goes to the first section too, and the repeated one stays as it was.
    ini.setValue("A", "z", "4");
    ini.setValue("A", "k", "5");
    EXPECT_EQ(ini.value("A", "z"), "4");
    // The new z and the changed k both land in the first A section, and [a] is left byte for byte.
    EXPECT_EQ(ini.toBytes(), QByteArray("[A]\r\nk=5\r\nz=4\r\n[B]\r\nx=1\r\n[a]\r\nk=2\r\nz=3\r\n"));
}

TEST(IniFile, WhatWouldChangeTheFilesStructureIsRefusedAndChangesNothing)
{
    struct Case {
        const char* name;
        QString section;
        QString key;
        QString value;
        const char* names;   // what the message speaks of
    } cases[] = {
        {"LF in a value", "DatiAmbientali", "Temperatura", "21\n[Altro]", "il valore contiene un a capo"},
        {"CR in a value", "DatiAmbientali", "Temperatura", "21\rX=1", "il valore contiene un a capo"},
        {"CR LF in a new key's value", "DatiAmbientali", "Nuova", "1\r\nY=2", "il valore contiene un a capo"},
        {"= in a key", "DatiAmbientali", "Temp=eratura", "21", "il nome della chiave non"},
        {"key that would be a header", "DatiAmbientali", "[Altro]", "1", "il nome della chiave non"},
        {"key that would be a comment", "DatiAmbientali", " ;chiave", "1", "il nome della chiave non"},
        {"empty key", "DatiAmbientali", "  ", "1", "il nome della chiave non"},
        {"LF in a key", "DatiAmbientali", "a\nb", "1", "il nome della chiave non"},
        {"] in a section", "Dati]Ambientali", "Temperatura", "1", "il nome della sezione non"},
        {"LF in a section", "Nuova\n[Altro", "k", "1", "il nome della sezione non"},
    };
    // Each case starts from a fresh sample, and the final check proves the refused call changed no
    // byte.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IniFile ini = IniFile::fromBytes(kSample);
        try {
            ini.setValue(c.section, c.key, c.value);
            ADD_FAILURE() << "not refused";
        } catch (const IniValueError& e) {
            const QString message = QString::fromUtf8(e.what());
            // Every message starts with the same words and names the part that was refused.
            EXPECT_TRUE(message.startsWith("Impossibile scrivere ")) << e.what();
            EXPECT_TRUE(message.contains(QString::fromUtf8(c.names))) << e.what();
        }
        EXPECT_EQ(ini.toBytes(), kSample);
    }
}

TEST(IniFile, BracketsAndEqualsWhereTheyChangeNothingAreWritten)
{
    IniFile ini = IniFile::fromBytes(kSample);
    ini.setValue("Generale", "Nome", "[x] = y");
    // The section holds a [ and an =, and the key holds brackets after its first character.
    // Neither starts a header, ends one, or splits a key from its value, so both are accepted.
    ini.setValue("Nuova[1=a", "k[1]", "v");
    // Reading the written bytes back is what proves these characters left the structure as it was.
    const IniFile back = IniFile::fromBytes(ini.toBytes());
    EXPECT_EQ(back.value("Generale", "Nome"), "[x] = y");
    EXPECT_EQ(back.value("Nuova[1=a", "k[1]"), "v");
    EXPECT_EQ(back.sections(), (QStringList{"Generale", "DatiAmbientali", "Altro", "Nuova[1=a"}));
}

TEST(IniFile, AFileThatIsThereButCannotBeReadIsNeverSaved)
{
    QTemporaryDir dir;
    // A folder where the file should be: there, and not readable as a file, whoever runs the test.
    const QString path = dir.filePath("METEO.MET");
    ASSERT_TRUE(QDir(dir.path()).mkdir("METEO.MET"));
    IniFile ini(path);
    // The folder counts as present but unreadable, so exists() is false and readError() explains
    // why.
    EXPECT_TRUE(ini.unreadable());
    EXPECT_FALSE(ini.exists());
    EXPECT_FALSE(ini.readError().isEmpty());
    ini.setValue("DatiAmbientali", "Temperatura", "20");
    EXPECT_FALSE(ini.save());
    // saveAs to another path is refused too, so content that was never read cannot be written
    // anywhere.
    EXPECT_FALSE(ini.saveAs(dir.filePath("ALTRO.MET")));
    EXPECT_TRUE(QFileInfo(path).isDir());

    // A missing file and a readable one are neither.
    const IniFile missing(dir.filePath("MANCA.MET"));
    EXPECT_FALSE(missing.unreadable());
    EXPECT_TRUE(missing.readError().isEmpty());
    IniFile fresh(dir.filePath("NUOVO.MET"));
    fresh.setValue("S", "k", "v");
    ASSERT_TRUE(fresh.save());
    const IniFile read(dir.filePath("NUOVO.MET"));
    EXPECT_TRUE(read.exists());
    EXPECT_FALSE(read.unreadable());
}
