/*
 * Tests the opacity result file and its hand-over to the booking folders. CREA_FILE_OPA and
 * saveResult write the result as key lines under one INI section in the station's EXE_DIR, and the
 * tests check the bytes, number formats, dates and typed-value marks in it. handOverResult then
 * writes that file, copies it into MCTC_DIR_OUT_OPA under the protocol's name, and removes the
 * booking .ACC from the folder bookingFolder picks. The expected order is result file first, then
 * the copy, then the booking deletion. A failed write stops the chain with the prompt "Impossibile
 * creare referto" and keeps the booking, while a booking that cannot be removed only goes to the
 * error log.
 */
#include "ResultFile.h"

#include "IniFile.h"
#include "Preconditions.h"
#include "PrivateMounts.h"
#include "ResultTestSupport.h"
#include "ResultValue.h"

#include <gtest/gtest.h>

using namespace result_test;

namespace {

// Section holding every result key; the tests expect 36 key lines in it whatever the run, with
// unused values left as empty keys.
const QString kSection = QStringLiteral("AnalisiOpacita");

// ---- the result file --------------------------------------------------------

TEST(ResultFile, PositiveRunMatchesTheFixtureByteForByte)
{
    StationFolders station;
    // Compared byte for byte, so any change to key order, number format or line endings in the
    // writer needs the fixture changed too.
    ASSERT_TRUE(CREA_FILE_OPA(station.state.EXE_DIR, positiveRun()));
    EXPECT_EQ(readFile(station.resultFile()), readFile(fixtures() + "/referto_positivo.opa"));
}

// Writing the same file twice: the eight-acceleration run fills ValoreK4 to ValoreK8, and the
// later three-value run must empty them rather than leave the stale 1.40 to 1.80 behind.
TEST(ResultFile, ThreeAccelerationsOverEightLeaveTheLaterValuesEmptyAndOtherSectionsAlone)
{
    StationFolders station;
    const QByteArray other = crlf("[Altro]\nX=1\n; nota\n\n");
    writeFile(station.resultFile(), other);
    OpaResult eight = positiveRun();
    eight.valoriopa = {1.1, 1.2, 1.3, 1.4, 1.5, 1.6, 1.7, 1.8};
    eight.numAccelerate = 8;
    ASSERT_TRUE(CREA_FILE_OPA(station.state.EXE_DIR, eight));
    ASSERT_EQ(resultValue(station.resultFile(), "ValoreK8"), "1.80");

    ASSERT_TRUE(CREA_FILE_OPA(station.state.EXE_DIR, positiveRun()));
    const QByteArray bytes = readFile(station.resultFile());
    const IniFile ini = IniFile::fromBytes(bytes);
    // Still 36 keys after the rewrite, so the section is replaced, not appended a second time.
    EXPECT_EQ(ini.keyLines(kSection).size(), 36);
    for (int i = 4; i <= 8; ++i)
        EXPECT_TRUE(ini.keyLines(kSection).contains("ValoreK" + QByteArray::number(i) + "=")) << i;
    EXPECT_EQ(ini.value(kSection, "ValoreK3"), "2.40");
    EXPECT_TRUE(bytes.startsWith(other)) << bytes.constData();
    // The section is added after the other one, and the rest is the fixture.
    EXPECT_EQ(bytes.mid(other.size()), readFile(fixtures() + "/referto_positivo.opa"));
}

// A typed (not measured) engine speed or oil temperature is written with a leading '#', each flag
// on its own, as the four combinations show.
TEST(ResultFile, TypedSpeedAndOilTemperatureCarryTheMark)
{
    StationFolders station;
    struct Case {
        bool speedTyped;
        bool oilTyped;
        const char* speed;
        const char* oil;
    };
    for (const Case& c : {Case{false, false, "3300", "85.5"}, Case{true, false, "#3300", "85.5"},
                          Case{false, true, "3300", "#85.5"}, Case{true, true, "#3300", "#85.5"}}) {
        OpaResult r = positiveRun();
        // A value with one decimal, so the expected text shows the oil temperature's one-decimal
        // format.
        r.TEMPERATURAOLIO = 85.5;
        r.maxPiccoGiriTyped = c.speedTyped;
        r.TEMPERATURAOLIOTyped = c.oilTyped;
        ASSERT_TRUE(CREA_FILE_OPA(station.state.EXE_DIR, r));
        EXPECT_EQ(resultValue(station.resultFile(), "NumGiriMotoreMax"), c.speed);
        EXPECT_EQ(resultValue(station.resultFile(), "TempOlioMotore"), c.oil);
    }
}

TEST(ResultFile, RunWithoutVerdictOrAccelerationsGivesI)
{
    StationFolders station;
    OpaResult r;   // the screen before any Start: nothing measured, no verdict
    ASSERT_TRUE(CREA_FILE_OPA(station.state.EXE_DIR, r));
    const IniFile ini(station.resultFile());
    EXPECT_EQ(ini.keyLines(kSection).size(), 36);
    for (int i = 1; i <= 8; ++i)
        EXPECT_EQ(ini.value(kSection, "ValoreK" + QString::number(i), "<missing>"), "") << i;
    EXPECT_EQ(ini.value(kSection, "Esito"), "I");
    EXPECT_EQ(ini.value(kSection, "InizioMisura"), "000000");
    EXPECT_EQ(ini.value(kSection, "FineMisura"), "000000");
    EXPECT_EQ(ini.value(kSection, "NumGiriPotMax"), "0");
    EXPECT_EQ(ini.value(kSection, "TempOlioMotore"), "0.0");
    EXPECT_EQ(ini.value(kSection, "OpacitaMedia"), "0.00");
    EXPECT_EQ(ini.value(kSection, "DataScadenzaOpacimetro"), "30121899");   // the zero date
    EXPECT_EQ(ini.value(kSection, "DataMisura"), "06032024");                // no test ended: today

    // A stopped run with measured values and no verdict is written as it stands, with "I".
    OpaResult stopped = positiveRun();
    stopped.ESITOPOSITIVO = false;
    // Only numAccelerate decides how many ValoreK keys get a value, so the third measured value is
    // left out here even though valoriopa holds it.
    stopped.numAccelerate = 2;
    ASSERT_TRUE(CREA_FILE_OPA(station.state.EXE_DIR, stopped));
    EXPECT_EQ(resultValue(station.resultFile(), "Esito"), "I");
    EXPECT_EQ(resultValue(station.resultFile(), "ValoreK2"), "2.50");
    EXPECT_EQ(resultValue(station.resultFile(), "ValoreK3"), "");
}

TEST(ResultFile, NoKeyBeyondTheEighthAcceleration)
{
    StationFolders station;
    OpaResult r = positiveRun();
    r.valoriopa = {1, 2, 3, 4, 5, 6, 7, 8};
    // One more than the list holds: the writer stops at ValoreK8 and never reads a ninth value.
    r.numAccelerate = 9;
    ASSERT_TRUE(CREA_FILE_OPA(station.state.EXE_DIR, r));
    const IniFile ini(station.resultFile());
    EXPECT_EQ(ini.value(kSection, "ValoreK8"), "8.00");
    EXPECT_FALSE(ini.hasKey(kSection, "ValoreK9"));
}

TEST(ResultFile, NumberFormats)
{
    struct Case {
        double value;
        int decimals;
        const char* text;
    };
    // Halves round away from zero (0.125 to 0.13, -1.25 to -1.3), and a negative value that rounds
    // to zero loses its sign ("0.00").
    for (const Case& c : {Case{2.5, 1, "2.5"}, Case{3, 1, "3.0"}, Case{0.456, 2, "0.46"}, Case{0.125, 2, "0.13"},
                          Case{3500, 0, "3500"}, Case{1234567.891, 2, "1234567.89"}, Case{0.04, 2, "0.04"},
                          Case{-0.001, 2, "0.00"}, Case{-1.25, 1, "-1.3"}})
        EXPECT_EQ(formatFixed(c.value, c.decimals), c.text) << c.value;

    StationFolders station;
    OpaResult r = positiveRun();
    // LimiteK is written with one decimal, ValoreK with two and NumGiriPotMax with none, so 3
    // becomes "3.0" and 0.456 becomes "0.46".
    r.LIMITEK = 3;
    r.valoriopa[0] = 0.456;
    ASSERT_TRUE(CREA_FILE_OPA(station.state.EXE_DIR, r));
    EXPECT_EQ(resultValue(station.resultFile(), "LimiteK"), "3.0");
    EXPECT_EQ(resultValue(station.resultFile(), "ValoreK1"), "0.46");
    EXPECT_EQ(resultValue(station.resultFile(), "NumGiriPotMax"), "3500");
}

TEST(ResultFile, MeasurementDateIsTheDayTheTestEnded)
{
    StationFolders station;   // today is 6 March 2024
    OpaResult r = positiveRun();
    // The test spans midnight: DataMisura (DDMMYYYY) takes the date of fineMisura, not of
    // inizioMisura or of today, and the times are written as HHMMSS.
    r.inizioMisura = QDateTime(QDate(2024, 3, 4), QTime(23, 59, 30));
    r.fineMisura = QDateTime(QDate(2024, 3, 5), QTime(0, 1, 10));
    ASSERT_TRUE(CREA_FILE_OPA(station.state.EXE_DIR, r));
    EXPECT_EQ(resultValue(station.resultFile(), "DataMisura"), "05032024");
    EXPECT_EQ(resultValue(station.resultFile(), "InizioMisura"), "235930");
    EXPECT_EQ(resultValue(station.resultFile(), "FineMisura"), "000110");
}

TEST(ResultFile, LineBreaksInTextsAddNoKey)
{
    StationFolders station;
    OpaResult r = positiveRun();
    r.ESITOPOSITIVO = false;
    // CR and LF are stripped from text fields, so no text can start a key or section line of its
    // own; Esito stays "I" because ESITOPOSITIVO is false.
    r.OPERATORE = QStringLiteral("MARIO\r\nEsito=R");
    r.LIMITETOLIO = QStringLiteral("80\n[Altro]");
    r.DATIOPACIMENTRO.MARCA = QStringLiteral("AC\rME");
    ASSERT_TRUE(CREA_FILE_OPA(station.state.EXE_DIR, r));
    const IniFile ini(station.resultFile());
    EXPECT_EQ(ini.sections(), QStringList{kSection});
    EXPECT_EQ(ini.keyLines(kSection).size(), 36);
    EXPECT_EQ(ini.value(kSection, "Esito"), "I");
    EXPECT_EQ(ini.value(kSection, "Operatore"), "MARIOEsito=R");
    EXPECT_EQ(ini.value(kSection, "TempMinOlioMotore"), "80[Altro]");
    EXPECT_EQ(ini.value(kSection, "MarcaOpacimetro"), "ACME");
}

TEST(ResultFile, UnwritableFolderGivesFalse)
{
    StationFolders station;
    // A missing folder makes the write return false, and the folder is not created on the way.
    EXPECT_FALSE(CREA_FILE_OPA(station.path("missing"), positiveRun()));
    EXPECT_FALSE(QFileInfo::exists(station.path("missing")));
}

TEST(ResultFile, SaveShowsWhatCannotBeWritten)
{
    StationFolders station;
    CapturedPrompts prompts;
    // saveResult shows the prompt only on failure; a successful save leaves prompts.texts empty.
    EXPECT_TRUE(saveResult(station.state.EXE_DIR, positiveRun()));
    EXPECT_TRUE(prompts.texts.isEmpty());
    EXPECT_FALSE(saveResult(station.path("missing"), positiveRun()));
    EXPECT_EQ(prompts.texts, QStringList{"Impossibile creare referto"});
}

TEST(ResultFile, MainFormValues)
{
    TStationState state;
    state.VERSIONE = "1.0";
    state.RELEASE = "0";
    state.BUILD = "1";
    state.DATIAMBIENTALIINS.PRESSIONE = "#101.3";
    state.VEICOLOINESAME.OPERATORE = "MARIO";
    OpaResult r;
    // takeFromMainForm joins VERSIONE, RELEASE and BUILD with dots after "Versione:" and copies
    // the other fields with any '#' mark kept.
    r.takeFromMainForm(state);
    EXPECT_EQ(r.LABELVERSIONE, "Versione:1.0.0.1");
    EXPECT_EQ(r.DATIAMBIENTALIINS.PRESSIONE, "#101.3");
    EXPECT_EQ(r.OPERATORE, "MARIO");
}

// ---- the hand-over ----------------------------------------------------------

class HandOver : public testing::Test {
protected:
    // Every hand-over test starts with protocol 12345678 and its booking 12345678.ACC in the input
    // folder.
    HandOver()
    {
        state().PROTOCOLLO = QStringLiteral("12345678");
        writeFile(booking(), crlf("[DatiLibrettoVeicolo]\nTarga=AB123CD\n"));
    }
    TStationState& state() { return m_station.state; }
    QString booking() const { return QDir(m_station.state.MCTC_DIR_IN_OPA).filePath("12345678.ACC"); }
    // The copy takes the protocol's name with a lower-case .opa extension in the output folder.
    QString copy() const { return QDir(m_station.state.MCTC_DIR_OUT_OPA).filePath("12345678.opa"); }
    // Handed over as the test screen does for a booking listed from folder.
    bool handOver(const QString& folder, const QString& kind = QStringLiteral("A"))
    {
        // The booking folder and kind tag are passed just as a listed booking brings them; "A" is
        // the default tag.
        return handOverResult(state(), state().PROTOCOLLO, folder, kind, positiveRun());
    }
    // The common case: a booking listed from the input folder.
    bool handOver() { return handOver(state().MCTC_DIR_IN_OPA); }

    StationFolders m_station;
    CapturedPrompts m_prompts;
};

TEST_F(HandOver, CopyReplacesAnEarlierOneAndTheBookingGoes)
{
    // A stale copy is already in place; it must be overwritten, leaving exactly one file identical
    // to the result file and no error log.
    writeFile(copy(), "earlier");
    EXPECT_TRUE(handOver());
    EXPECT_EQ(readFile(copy()), readFile(m_station.resultFile()));
    EXPECT_EQ(readFile(copy()), readFile(fixtures() + "/referto_positivo.opa"));
    EXPECT_FALSE(QFileInfo::exists(booking()));
    EXPECT_EQ(QDir(state().MCTC_DIR_OUT_OPA).entryList(QDir::Files), QStringList{"12345678.opa"});
    EXPECT_TRUE(m_prompts.texts.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(errorLogPath()));
}

TEST_F(HandOver, CopyReplacesAnEarlierOneWhateverItsCase)
{
    // An earlier copy in upper case is overwritten under its own name, so the output folder never
    // ends up with two names differing only in case.
    const QString earlier = QDir(state().MCTC_DIR_OUT_OPA).filePath("12345678.OPA");
    writeFile(earlier, "earlier");
    EXPECT_TRUE(handOver());
    EXPECT_EQ(QDir(state().MCTC_DIR_OUT_OPA).entryList(QDir::Files), QStringList{"12345678.OPA"});
    EXPECT_EQ(readFile(earlier), readFile(m_station.resultFile()));
}

TEST_F(HandOver, NegativeResultIsDeliveredAlike)
{
    OpaResult negative = positiveRun();
    negative.ESITOPOSITIVO = false;
    // The hand-over does not depend on the verdict: with ESITOPOSITIVO false the copy is still
    // made (its Esito reads "I") and the booking still goes.
    EXPECT_TRUE(handOverResult(state(), state().PROTOCOLLO, state().MCTC_DIR_IN_OPA, "A", negative));
    EXPECT_EQ(resultValue(copy(), "Esito"), "I");
    EXPECT_FALSE(QFileInfo::exists(booking()));
}

TEST_F(HandOver, BookingGoesFromTheFolderItWasListedFrom)
{
    const QString moto = QDir(state().MOTO_DIR_IN_OPA).filePath("12345678.acc");
    struct Case {
        const char* name;
        QString folder;
        const char* kind;
        bool motoGoes;
    };
    // The folder counts, whatever the tag; the tag only when no folder came with the booking.
    const std::vector<Case> cases{
        {"motorcycle folder", state().MOTO_DIR_IN_OPA, "M", true},
        {"motorcycle folder, car tag", state().MOTO_DIR_IN_OPA, "A", true},
        {"input folder, motorcycle tag", state().MCTC_DIR_IN_OPA, "M", false},
        {"no folder, motorcycle tag", QString(), "M", true},
        {"no folder, car tag", QString(), "A", false},
    };
    // Per case: the listed folder wins whatever the tag, and only with no listed folder does the
    // tag "M" pick MOTO_DIR_IN_OPA; exactly one of the two bookings is removed.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both bookings are rewritten each round because the previous case deleted one of them.
        writeFile(moto, "moto");
        writeFile(booking(), "car");
        EXPECT_TRUE(handOver(c.folder, c.kind));
        EXPECT_EQ(QFileInfo::exists(moto), !c.motoGoes);
        EXPECT_EQ(QFileInfo::exists(booking()), c.motoGoes);
        EXPECT_TRUE(QFileInfo::exists(copy()));
    }
}

TEST_F(HandOver, NoFolderConfiguredRemovesNothingFromTheCurrentFolder)
{
    // With no input folder configured and none listed, the chosen folder is empty; it must not be
    // taken as the current directory, so the same-named file there survives and the failed
    // deletion is only logged.
    state().MCTC_DIR_IN_OPA.clear();
    writeFile(QDir::current().filePath("12345678.ACC"), "here");
    EXPECT_TRUE(handOver(QString()));
    EXPECT_TRUE(QFileInfo::exists(copy()));
    EXPECT_TRUE(QFileInfo::exists(QDir::current().filePath("12345678.ACC")));
    EXPECT_TRUE(readFile(errorLogPath()).contains("Impossibile cancellare la prenotazione 12345678"));
}

TEST_F(HandOver, OutputThatCannotBeWrittenKeepsTheBooking)
{
    struct Case {
        const char* name;
        std::function<void(TStationState&, const StationFolders&)> spoil;
    };
    // Each spoil makes the copy impossible in a different way; in every case the hand-over returns
    // false, prompts once and keeps the booking.
    const std::vector<Case> cases{
        {"missing folder", [](TStationState& s, const StationFolders& f) { s.MCTC_DIR_OUT_OPA = f.path("none"); }},
        {"folder is a file",
         [](TStationState& s, const StationFolders& f) {
             writeFile(f.path("file"), "x");
             s.MCTC_DIR_OUT_OPA = f.path("file");
         }},
        {"copy name is a folder",
         [](TStationState& s, const StationFolders&) { QDir(s.MCTC_DIR_OUT_OPA).mkdir("12345678.opa"); }},
        {"no output folder configured", [](TStationState& s, const StationFolders&) { s.MCTC_DIR_OUT_OPA.clear(); }},
    };
    // Kept so each case starts from the unspoilt state rather than from the previous case's
    // damage.
    const TStationState good = state();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        state() = good;
        m_prompts.texts.clear();
        c.spoil(state(), m_station);
        EXPECT_FALSE(handOver());
        EXPECT_EQ(m_prompts.texts, QStringList{"Impossibile creare referto"});
        EXPECT_TRUE(QFileInfo::exists(booking()));
    }
}

TEST_F(HandOver, ReadOnlyOutputKeepsTheBooking)
{
    // Skipped where ReadOnlyFolder reports that a read-only folder cannot be made here.
    if (!ReadOnlyFolder::whyNotHere().isEmpty())
        GTEST_SKIP_UNLESS_REQUIRED(qPrintable(ReadOnlyFolder::whyNotHere()));
    ReadOnlyFolder readOnly(state().MCTC_DIR_OUT_OPA);
    ASSERT_EQ(readOnly.whyNot(), QString());
    EXPECT_FALSE(handOver());
    readOnly.makeWritable();
    EXPECT_EQ(m_prompts.texts, QStringList{"Impossibile creare referto"});
    EXPECT_TRUE(QFileInfo::exists(booking()));
    EXPECT_FALSE(QFileInfo::exists(copy()));
}

TEST_F(HandOver, ResultFileThatCannotBeWrittenKeepsTheBooking)
{
    // Without a result file there is nothing to copy: no copy appears and the booking stays.
    state().EXE_DIR = m_station.path("missing");
    EXPECT_FALSE(handOver());
    EXPECT_EQ(m_prompts.texts, QStringList{"Impossibile creare referto"});
    EXPECT_TRUE(QFileInfo::exists(booking()));
    EXPECT_FALSE(QFileInfo::exists(copy()));
}

TEST_F(HandOver, FreeTestWritesNothing)
{
    // An empty protocol means a free test: the hand-over succeeds while writing no file, deleting
    // no booking and showing no prompt.
    state().PROTOCOLLO.clear();
    EXPECT_TRUE(handOver());
    EXPECT_FALSE(QFileInfo::exists(m_station.resultFile()));
    EXPECT_TRUE(QDir(state().MCTC_DIR_OUT_OPA).isEmpty());
    EXPECT_TRUE(QFileInfo::exists(booking()));
    EXPECT_TRUE(m_prompts.texts.isEmpty());
}

TEST_F(HandOver, ProtocolThatIsNoPlainNameWritesAndDeletesNothing)
{
    // A booking one folder up, which "../12345678" would name from the input folder.
    writeFile(QDir(state().MCTC_DIR_IN_OPA).filePath("../12345678.ACC"), "outside");
    // Each protocol would name a path, wildcard, hidden name, dotted trailer or broken line rather
    // than one plain file stem; isPlainStem rejects it, and the hand-over then fails with the
    // prompt before writing the result file, the copy or deleting any booking, including the one a
    // folder up.
    for (const char* protocol : {"../12345678", "..", ".", "a/b", "a\\b", "C:x", "x*", "x.", ".hidden", "ab\ncd"}) {
        SCOPED_TRACE(protocol);
        m_prompts.texts.clear();
        EXPECT_FALSE(isPlainStem(protocol));
        EXPECT_FALSE(handOverResult(state(), QString::fromLatin1(protocol), state().MCTC_DIR_IN_OPA, "A",
                                    positiveRun()));
        EXPECT_EQ(m_prompts.texts, QStringList{"Impossibile creare referto"});
        EXPECT_FALSE(QFileInfo::exists(m_station.resultFile()));
        EXPECT_TRUE(QDir(state().MCTC_DIR_OUT_OPA).isEmpty());
        EXPECT_TRUE(QDir(m_station.path("out")).entryList(QDir::Files).isEmpty());
        EXPECT_TRUE(QFileInfo::exists(booking()));
        EXPECT_TRUE(QFileInfo::exists(QDir(state().MCTC_DIR_IN_OPA).filePath("../12345678.ACC")));
    }
    // Spaces, hyphens, underscores and a dot inside the stem are still accepted.
    for (const char* protocol : {"12345678", "AB 12", "A-1_2", "1234.567"})
        EXPECT_TRUE(isPlainStem(protocol)) << protocol;
}

TEST_F(HandOver, BookingThatCannotBeRemovedGoesToTheErrorLog)
{
    // The booking is already gone: the hand-over still succeeds with the copy made and no prompt,
    // and the log names the missing file.
    QFile::remove(booking());
    EXPECT_TRUE(handOver());
    EXPECT_TRUE(QFileInfo::exists(copy()));
    EXPECT_TRUE(m_prompts.texts.isEmpty());
    const QByteArray log = readFile(errorLogPath());
    EXPECT_TRUE(log.contains("Impossibile cancellare la prenotazione")) << log.constData();
    EXPECT_TRUE(log.contains("12345678.ACC")) << log.constData();
}

TEST(BookingFolder, ListedFolderElseTheTagsFolder)
{
    TStationState state;
    state.MCTC_DIR_IN_OPA = "/in";
    state.MOTO_DIR_IN_OPA = "/moto";
    struct Case {
        const char* folder;
        const char* kind;
        const char* chosen;
    };
    // The listed folder always wins; with none, only the exact tag "M" picks the motorcycle
    // folder, so "", "m" and "MM" all fall back to the input folder.
    for (const Case& c : {Case{"/listed", "M", "/listed"}, Case{"/listed", "A", "/listed"}, Case{"", "M", "/moto"},
                          Case{"", "A", "/in"}, Case{"", "", "/in"}, Case{"", "m", "/in"}, Case{"", "MM", "/in"}})
        EXPECT_EQ(bookingFolder(state, c.folder, c.kind), c.chosen) << c.folder << '/' << c.kind;
}

} // namespace
