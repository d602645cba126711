/*
 * Tests the weather reader and writer and the list reader, using sample files and small generated
 * ones. GET_DATIAMBIENTALI fills a TDATIAMBIENTALI of four strings from one of several INI
 * layouts, normalises the numbers, and returns whether the file was there. chooseWeatherFile picks
 * the file to read from the weather folder or the program folder. SET_DATIAMBIENTALI rewrites only
 * its own section of the program folder's file, in cp1252, and throws IniWriteError on failure.
 * Get_Lista and listEntries read a numbered list section of the list file.
 */
#include "DatiAmbientali.h"

#include "Cp1252.h"
#include "SourceTree.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <ostream>

// Lets gtest print a weather record as temperature, humidity, pressure and wind, so a failed
// EXPECT_EQ shows which of the four values differ.
void PrintTo(const TDATIAMBIENTALI& d, std::ostream* os)
{
    *os << '{' << d.TEMPERATURA.toStdString() << " | " << d.UMIDITA.toStdString() << " | "
        << d.PRESSIONE.toStdString() << " | " << d.VENTO.toStdString() << '}';
}

namespace {

QString fixtures()
{
    return sourceRoot() + "/tests/station/fixtures";
}

// Turns every LF into CR LF so that test content can be written with plain newlines. The argument
// is taken by value, so the caller's bytes stay untouched.
QByteArray crlf(QByteArray text)
{
    return text.replace("\n", "\r\n");
}

// An ASSERT_TRUE inside a void helper returns only from the helper. A failed open marks the test
// failed, but the calling test goes on.
void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

// Gives the marker text <missing> instead of empty bytes when the file cannot be opened. A
// comparison then fails with a readable value rather than matching an expected empty file.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Copies a sample from the fixtures tree under a new name, so tests can place it under another
// case or name. QFile::copy fails rather than overwrite an existing target.
void copyFixture(const QString& fixture, const QString& dir, const QString& name)
{
    ASSERT_TRUE(QFile::copy(fixtures() + '/' + fixture, dir + '/' + name)) << fixture.toStdString();
}

// ---- the three layouts, from the sample files ------------------------------

struct FixtureCase {
    const char* name;
    const char* file;
    // The four fields follow the record's order: temperature, humidity, pressure, wind.
    TDATIAMBIENTALI expected;
};

// Cases show by their names in test lists.
template <class Case>
std::string caseName(const testing::TestParamInfo<Case>& info)
{
    // Uses each case's name as the test-name suffix, so names must be unique and made only of
    // letters, digits and underscores.
    return info.param.name;
}
void PrintTo(const FixtureCase& c, std::ostream* os) { *os << c.name; }

class WeatherFixture : public testing::TestWithParam<FixtureCase> {};

// The expected values show the normalisation: the temperature is rounded to a whole number, a
// decimal comma becomes a point, and a key absent from the file reads as 0, as the valori sample's
// wind shows.
TEST_P(WeatherFixture, ReadsAndNormalises)
{
    TDATIAMBIENTALI dati;
    EXPECT_TRUE(GET_DATIAMBIENTALI(fixtures() + "/meteo/" + GetParam().file, dati));
    EXPECT_EQ(dati, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, WeatherFixture,
    testing::Values(
        // [DatiAmbientali] wins over [ValoriAmbientali]; only the first comma changes.
        FixtureCase{"DatiAmbientali", "dati/METEO.MET", {"22", "65.5", "1.013.25", "3.2"}},
        // [ValoriAmbientali] without VelocitaVento.
        FixtureCase{"ValoriAmbientali", "valori/METEO.INI", {"18", "70", "1013", "0"}},
        // Neither section: IN and WIND; a lower-case name has the same layout.
        FixtureCase{"InWind", "inwind/meteo.met", {"13", "55.0", "1008.7", "2.4"}},
        FixtureCase{"Ambiente", "ambiente/AMBIENTE.DAT", {"-3", "80", "990.1", "5"}}),
    caseName<FixtureCase>);

// ---- edge cases, one small file each ----------------------------------------

struct EdgeCase {
    const char* name;        // test name
    const char* fileName;    // "" when no file is written
    const char* content;     // "\n" becomes CR LF
    TDATIAMBIENTALI before;  // the record handed in
    // What GET_DATIAMBIENTALI must return; in the cases below it is false only for the two where
    // no file is written.
    bool found;
    TDATIAMBIENTALI expected;
};

void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.name; }

class WeatherEdge : public testing::TestWithParam<EdgeCase> {};

TEST_P(WeatherEdge, Reads)
{
    const EdgeCase& c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // With an empty fileName nothing is written, and METEO.MET is looked up in the empty temporary
    // folder; this is how the missing-file cases arise.
    const QString fileName = *c.fileName ? QString(c.fileName) : QStringLiteral("METEO.MET");
    if (*c.fileName)
        writeFile(dir.filePath(fileName), crlf(c.content));
    // The record starts from c.before, so the cases can show what the reader does to values
    // already present when the file supplies none.
    TDATIAMBIENTALI dati = c.before;
    // Section rules from the cases: an unknown section reads nothing but still returns true. An
    // empty first section does not count, so the next known one is read. Names match without case.
    // For a section met again, or a key given twice, the first one wins. Quotes around a value are
    // removed.
    EXPECT_EQ(GET_DATIAMBIENTALI(dir.filePath(fileName), dati), c.found);
    EXPECT_EQ(dati, c.expected);
}

// A default record; MissingFileFreshRecord shows it normalises to temperature 0 with the other
// three fields left empty.
const TDATIAMBIENTALI kFresh{};
// Each field needs normalising. The missing-file cases show the results 21, 60, 1.2,3 and empty:
// the temperature is rounded even when no file is read, one leading hash goes, and only the first
// comma becomes a point.
const TDATIAMBIENTALI kOld{"20,5", "#60", "1,2,3", ""};

// 20,5 rounds to 21 and #-0,5 to -1, halves going away from zero, while -0,4 gives 0. Only one
// leading hash is dropped, so ##5 gives temperature 0 while humidity keeps #5.5. Text such as abc
// gives 0, and 21,6 C reads its leading number and gives 22. A key present but empty stays empty,
// except the temperature, which still comes out 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, WeatherEdge,
    testing::Values(
        EdgeCase{"HalfRoundsAwayFromZero", "METEO.MET", "[DatiAmbientali]\nTempAmbiente=20,5\n",
                 kFresh, true, {"21", "0", "0", "0"}},
        EdgeCase{"NegativeHalfRoundsAwayFromZero", "METEO.MET",
                 "[DatiAmbientali]\nTempAmbiente=#-0,5\n", kFresh, true, {"-1", "0", "0", "0"}},
        EdgeCase{"SmallNegativeGivesZero", "METEO.MET", "[DatiAmbientali]\nTempAmbiente=-0,4\n",
                 kFresh, true, {"0", "0", "0", "0"}},
        EdgeCase{"InTemperatureHalf", "METEO.INI", "[IN]\nTemp=12,5\n[WIND]\n", kFresh, true,
                 {"13", "0", "0", "0"}},
        EdgeCase{"EmptyKeys", "METEO.MET",
                 "[DatiAmbientali]\nTempAmbiente=\nUmiditaRelativa=\nPressAtmosferica=1013\n",
                 kFresh, true, {"0", "", "1013", "0"}},
        EdgeCase{"TextTemperature", "METEO.MET", "[DatiAmbientali]\nTempAmbiente=abc\n", kFresh,
                 true, {"0", "0", "0", "0"}},
        EdgeCase{"TemperatureWithUnit", "METEO.MET", "[DatiAmbientali]\nTempAmbiente=21,6 C\n",
                 kFresh, true, {"22", "0", "0", "0"}},
        EdgeCase{"OnlyOneHashGoes", "METEO.MET",
                 "[DatiAmbientali]\nTempAmbiente=##5\nUmiditaRelativa=##5,5\n", kFresh, true,
                 {"0", "#5.5", "0", "0"}},
        EdgeCase{"NoKnownSection", "METEO.INI", "[Altro]\nTempAmbiente=25\n", kFresh, true,
                 {"0", "0", "0", "0"}},
        EdgeCase{"SectionWithoutKeysDoesNotCount", "METEO.MET",
                 "[DatiAmbientali]\n\n[ValoriAmbientali]\nTempAmbiente=17\n", kFresh, true,
                 {"17", "0", "0", "0"}},
        EdgeCase{"NamesWithoutCase", "Meteo.Met",
                 "[datiambientali]\ntempambiente=19\nUMIDITARELATIVA=40\n", kFresh, true,
                 {"19", "40", "0", "0"}},
        EdgeCase{"QuotedValues", "METEO.MET",
                 "[DatiAmbientali]\nTempAmbiente=\"21,6\"\nUmiditaRelativa='65,5'\n"
                 "PressAtmosferica=\"\"\n",
                 kFresh, true, {"22", "65.5", "", "0"}},
        EdgeCase{"RepeatedSectionIsNotRead", "METEO.MET",
                 "[DatiAmbientali]\nTempAmbiente=20\n[IN]\nTemp=5\n"
                 "[DatiAmbientali]\nTempAmbiente=30\nVelocitaVento=4\n",
                 kFresh, true, {"20", "0", "0", "0"}},
        EdgeCase{"FirstOfTwoKeysWins", "METEO.MET",
                 "[DatiAmbientali]\nTempAmbiente=11\nTempAmbiente=12\n", kFresh, true,
                 {"11", "0", "0", "0"}},
        EdgeCase{"AmbienteWithoutVento", "ambiente.dat",
                 "[AMBIENTE]\nTemperatura=15,49\nUmidita=45\nPressione=1001\n", kFresh, true,
                 {"15", "45", "1001", "0"}},
        // Nothing read: the record keeps what it held, normalised.
        EdgeCase{"AmbienteWithoutSection", "AMBIENTE.DAT", "[Altro]\nTemperatura=30\n", kOld,
                 true, {"21", "60", "1.2,3", ""}},
        EdgeCase{"NameOfNoLayout", "WEATHER.TXT", "[DatiAmbientali]\nTempAmbiente=30\n", kOld,
                 true, {"21", "60", "1.2,3", ""}},
        EdgeCase{"MissingFile", "", "", kOld, false, {"21", "60", "1.2,3", ""}},
        EdgeCase{"MissingFileFreshRecord", "", "", kFresh, false, {"0", "", "", ""}}),
    caseName<EdgeCase>);

// The reader also takes bare LF line ends: 9,6 rounds to 10, and the wind key reads as 1.
TEST(WeatherRead, LineFeedEndsAreRead)
{
    QTemporaryDir dir;
    writeFile(dir.filePath("METEO.MET"), "[DatiAmbientali]\nTempAmbiente=9,6\nVelocitaVento=1\n");
    TDATIAMBIENTALI dati;
    EXPECT_TRUE(GET_DATIAMBIENTALI(dir.filePath("METEO.MET"), dati));
    EXPECT_EQ(dati, (TDATIAMBIENTALI{"10", "0", "0", "1"}));
}

// The inwind sample is stored as meteo.met but asked for as METEO.MET, so the file name in the
// path is matched without case.
TEST(WeatherRead, PathNamedInAnotherCase)
{
    TDATIAMBIENTALI dati;
    EXPECT_TRUE(GET_DATIAMBIENTALI(fixtures() + "/meteo/inwind/METEO.MET", dati));
    EXPECT_EQ(dati.TEMPERATURA, "13");
}

// ---- which file is read -----------------------------------------------------

struct ChoiceCase {
    const char* name;
    QStringList inMeteo;   // files present in the weather folder
    bool inProgram;        // METEO.MET present in the program folder
    const char* chosen;    // "meteo/<name>" or "exe/<name>"
};

void PrintTo(const ChoiceCase& c, std::ostream* os) { *os << c.name; }

class WeatherChoice : public testing::TestWithParam<ChoiceCase> {};

TEST_P(WeatherChoice, FallsBackInOrder)
{
    const ChoiceCase& c = GetParam();
    // Each case builds a weather folder and a program folder under one temporary root. The file
    // contents only need to exist, because only the chosen path is compared.
    QTemporaryDir root;
    QDir(root.path()).mkdir("meteo");
    QDir(root.path()).mkdir("exe");
    for (const QString& name : c.inMeteo)
        writeFile(root.filePath("meteo/" + name), "[DatiAmbientali]\r\nTempAmbiente=1\r\n");
    if (c.inProgram)
        writeFile(root.filePath("exe/METEO.MET"), "[DatiAmbientali]\r\nTempAmbiente=2\r\n");

    EXPECT_EQ(chooseWeatherFile(root.filePath("meteo"), root.filePath("exe")),
              root.filePath(c.chosen));
}

// In the weather folder METEO.MET is preferred, then METEO.INI, then AMBIENTE.DAT, matched without
// case, and the path returned keeps the file's own case. Other names are ignored. With none
// present, the program folder's METEO.MET path is returned even when that file does not exist.
INSTANTIATE_TEST_SUITE_P(
    Order, WeatherChoice,
    testing::Values(
        ChoiceCase{"AllThree", {"AMBIENTE.DAT", "METEO.INI", "METEO.MET"}, true, "meteo/METEO.MET"},
        ChoiceCase{"IniBeforeDat", {"AMBIENTE.DAT", "METEO.INI"}, true, "meteo/METEO.INI"},
        ChoiceCase{"DatAlone", {"AMBIENTE.DAT"}, true, "meteo/AMBIENTE.DAT"},
        ChoiceCase{"LowerCaseNames", {"ambiente.dat", "meteo.ini"}, false, "meteo/meteo.ini"},
        ChoiceCase{"OtherFilesIgnored", {"METEO.TXT", "AMBIENTE.INI"}, true, "exe/METEO.MET"},
        ChoiceCase{"ProgramFolder", {}, true, "exe/METEO.MET"},
        ChoiceCase{"ProgramFolderEvenIfMissing", {}, false, "exe/METEO.MET"}),
    caseName<ChoiceCase>);

TEST(WeatherChoice, MissingWeatherFolderFallsBackToProgramFolder)
{
    QTemporaryDir exe;
    copyFixture("meteo/valori/METEO.INI", exe.path(), "METEO.MET");
    const QString chosen = chooseWeatherFile(exe.filePath("no-such-folder"), exe.path());
    EXPECT_EQ(chosen, exe.filePath("METEO.MET"));
    TDATIAMBIENTALI dati;
    EXPECT_TRUE(GET_DATIAMBIENTALI(chosen, dati));
    EXPECT_EQ(dati, (TDATIAMBIENTALI{"18", "70", "1013", "0"}));
}

// ---- write-back ---------------------------------------------------------------

TEST(WeatherWrite, CreatesTheFileWithTheFourKeysInOrder)
{
    // programWeatherFile names the program folder's METEO.MET. Writing where no such file exists
    // creates it with only the section and the four keys in fixed order, each line ending in CR
    // LF.
    QTemporaryDir exe;
    const QString path = programWeatherFile(exe.path());
    EXPECT_EQ(path, exe.filePath("METEO.MET"));
    EXPECT_TRUE(SET_DATIAMBIENTALI(path, {"22", "65.5", "1013", "0"}));
    EXPECT_EQ(readFile(path), QByteArray("[DatiAmbientali]\r\n"
                                         "TempAmbiente=22\r\n"
                                         "UmiditaRelativa=65.5\r\n"
                                         "PressAtmosferica=1013\r\n"
                                         "VelocitaVento=0\r\n"));
}

TEST(WeatherWrite, ChangesOnlyItsOwnSection)
{
    QTemporaryDir exe;
    // The station sample has a comment line, other sections and an extra Nota key inside the
    // section. The expected bytes show all of these kept, with only the four values set.
    copyFixture("meteo/stazione/METEO.MET", exe.path(), "METEO.MET");
    const QString path = programWeatherFile(exe.path());
    EXPECT_TRUE(SET_DATIAMBIENTALI(path, {"22", "65.5", "1013", QString::fromUtf8("3 – n.d.")}));

    const QByteArray expected = cp1252::fromUnicode(QString::fromUtf8(
        "; Meteo della stazione\r\n"
        "[Stazione]\r\n"
        "Nome=Officina Università\r\n"
        "Sonda=Sud\r\n"
        "\r\n"
        "[DatiAmbientali]\r\n"
        "TempAmbiente=22\r\n"
        "Nota=Lettura più recente\r\n"
        "UmiditaRelativa=65.5\r\n"
        "PressAtmosferica=1013\r\n"
        "VelocitaVento=3 – n.d.\r\n"
        "\r\n"
        "[Altro]\r\n"
        "Chiave=Valore\r\n"));
    EXPECT_EQ(readFile(path), expected);
    // Checks the expected text itself: the non-ASCII characters must appear in it as the cp1252
    // encoder produced them, so a file written as UTF-8 would not match.
    EXPECT_TRUE(expected.contains("Universit\xE0") && expected.contains("3 \x96 n.d."));
}

TEST(WeatherWrite, ReadsBackAsWritten)
{
    QTemporaryDir exe;
    const TDATIAMBIENTALI written{"-3", "80", "990.1", "5"};
    // Values that need no normalising, including a negative temperature and a decimal pressure,
    // must read back unchanged through the program-folder fallback.
    SET_DATIAMBIENTALI(programWeatherFile(exe.path()), written);
    TDATIAMBIENTALI read;
    EXPECT_TRUE(GET_DATIAMBIENTALI(chooseWeatherFile(exe.filePath("none"), exe.path()), read));
    EXPECT_EQ(read, written);
}

TEST(WeatherWrite, UpdatesAFileNamedInAnotherCase)
{
    QTemporaryDir exe;
    writeFile(exe.filePath("meteo.met"), "[DatiAmbientali]\r\nTempAmbiente=1\r\n");
    SET_DATIAMBIENTALI(programWeatherFile(exe.path()), {"2", "3", "4", "5"});
    // The existing lower-case meteo.met is rewritten under its own name, and no second upper-case
    // file appears beside it.
    EXPECT_EQ(QDir(exe.path()).entryList(QDir::Files), QStringList{"meteo.met"});
    EXPECT_TRUE(readFile(exe.filePath("meteo.met")).startsWith("[DatiAmbientali]\r\nTempAmbiente=2\r\n"));
}

TEST(WeatherWrite, FailureThrowsAfterLeavingNothingHalfWritten)
{
    QTemporaryDir exe;
    const QString missingFolder = exe.filePath("missing/METEO.MET");
    // A missing parent folder makes the write throw IniWriteError.
    EXPECT_THROW(SET_DATIAMBIENTALI(missingFolder, {"1", "2", "3", "4"}), IniWriteError);

    // A folder in the file's place cannot be read, so it is not replaced.
    QDir(exe.path()).mkdir("METEO.MET");
    try {
        SET_DATIAMBIENTALI(exe.filePath("METEO.MET"), {"1", "2", "3", "4"});
        ADD_FAILURE() << "no error";
    } catch (const IniWriteError& error) {
        // The error carries the path and names the file in its message.
        EXPECT_EQ(error.path(), exe.filePath("METEO.MET"));
        EXPECT_NE(std::string(error.what()).find("METEO.MET"), std::string::npos);
    }
    // The folder still stands afterwards: a failed write neither removes nor replaces what is at
    // the path.
    EXPECT_TRUE(QFileInfo(exe.filePath("METEO.MET")).isDir());
}

// ---- lists ------------------------------------------------------------------------

TEST(Lists, SampleListsInOrder)
{
    QTemporaryDir exe;
    copyFixture("MCTC.INI", exe.path(), "MCTC.INI");
    // Items come back joined in numbered order, each ending with CR LF. A section that is not in
    // the file gives an empty string.
    EXPECT_EQ(Get_Lista(exe.path(), "DescrizioneVeicolo_Leg"),
              "AUTOVETTURA\r\nAUTOCARRO\r\nAUTOCARAVAN\r\nCICLOMOTORE\r\nMOTOCICLO\r\nQUADRICICLO\r\n");
    EXPECT_EQ(Get_Lista(exe.path(), "DescrizioneVeicolo_Pes"),
              "AUTOCARRO\r\nAUTOBUS\r\nTRATTORE STRADALE\r\n");
    EXPECT_EQ(Get_Lista(exe.path(), "direttiveemissionigasdiesel"),
              "72/306/CEE\r\n91/542/CEE\r\n98/69/CEE\r\n2005/55/CE\r\n");
    EXPECT_EQ(Get_Lista(exe.path(), "NoSuchList"), "");
}

TEST(Lists, MissingFileGivesEmptyAndNameIsMatchedWithoutCase)
{
    QTemporaryDir exe;
    // With no list file the result is an empty string, not an error; after the copy, a lower-case
    // mctc.ini is found.
    EXPECT_EQ(Get_Lista(exe.path(), "DescrizioneVeicolo_Pes"), "");
    copyFixture("MCTC.INI", exe.path(), "mctc.ini");
    EXPECT_EQ(Get_Lista(exe.path(), "DescrizioneVeicolo_Pes"),
              "AUTOCARRO\r\nAUTOBUS\r\nTRATTORE STRADALE\r\n");
}

struct ListCase {
    const char* name;
    const char* section;   // body of section [L]
    const char* expected;
};

void PrintTo(const ListCase& c, std::ostream* os) { *os << c.name; }

class ListSection : public testing::TestWithParam<ListCase> {};

TEST_P(ListSection, Reads)
{
    QTemporaryDir exe;
    // Each body sits between two other sections that also define C1. A reader straying out of [L]
    // would therefore pick up Z or Y.
    writeFile(exe.filePath("MCTC.INI"),
              crlf(QByteArray("[Prima]\nNumeroCostanti=1\nC1=Z\n[L]\n") + GetParam().section
                   + "\n[Dopo]\nC1=Y\n"));
    EXPECT_EQ(Get_Lista(exe.path(), "L"), QString(GetParam().expected));
    // The same entries, one an item.
    QStringList items = QString(GetParam().expected).split("\r\n");
    items.removeLast();
    EXPECT_EQ(listEntries(exe.path(), "L"), items);
}

// NumeroCostanti sets how many keys, from C1 to Cn, are looked at. A missing Ci gives no line,
// while an empty one gives an empty line. The count must be a plain whole number above 0 that
// fits, or nothing is listed. C01 and C1x are not C1. Values are trimmed at both ends unless
// quoted, and the quotes are removed. The huge count still lists the three keys present, in number
// order.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListSection,
    testing::Values(
        ListCase{"GapGivesNoLine", "NumeroCostanti=3\nC1=A\nC3=C", "A\r\nC\r\n"},
        ListCase{"OnlyUpToCount", "NumeroCostanti=2\nC1=A\nC2=B\nC3=C", "A\r\nB\r\n"},
        ListCase{"KeyOrderDoesNotMatter", "NumeroCostanti=3\nC3=C\nC1=A\nC2=B", "A\r\nB\r\nC\r\n"},
        ListCase{"KeysWithoutCase", "NumeroCostanti=2\nc1=A\nc2=B", "A\r\nB\r\n"},
        ListCase{"LeadingZeroIsAnotherKey", "NumeroCostanti=2\nC01=X\nC2=B\nC1x=Y", "B\r\n"},
        ListCase{"EmptyEntryGivesEmptyLine", "NumeroCostanti=2\nC1=\nC2=B", "\r\nB\r\n"},
        ListCase{"FirstOfTwoWins", "NumeroCostanti=1\nC1=A\nC1=B", "A\r\n"},
        ListCase{"ValueKeepsInnerBlanks", "NumeroCostanti=1\nC1 =  DIESEL 2 ", "DIESEL 2\r\n"},
        ListCase{"QuotedCountAndEntries", "NumeroCostanti=\"2\"\nC1=\"A \"\nC2='B'", "A \r\nB\r\n"},
        ListCase{"RepeatedSectionIsNotRead", "NumeroCostanti=3\nC1=A\n[L]\nC2=B\nC3=C", "A\r\n"},
        ListCase{"CountMissing", "C1=A", ""},
        ListCase{"CountNotANumber", "NumeroCostanti=x\nC1=A", ""},
        ListCase{"CountWithDecimals", "NumeroCostanti=2.0\nC1=A", ""},
        ListCase{"CountTooBig", "NumeroCostanti=99999999999\nC1=A", ""},
        ListCase{"CountNegative", "NumeroCostanti=-1\nC1=A", ""},
        ListCase{"CountZero", "NumeroCostanti=0\nC1=A", ""},
        // Read key by key, this count would mean two billion look-ups.
        ListCase{"HugeCount", "NumeroCostanti=2000000000\nC2=B\nC1=A\nC1999999999=Z",
                 "A\r\nB\r\nZ\r\n"}),
    caseName<ListCase>);

} // namespace
