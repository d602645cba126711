// The simulator program's command line, and the instruments it starts.
#include "LibMctcNet.h"
#include "Preconditions.h"
#include "SimCommandLine.h"

#include <gtest/gtest.h>

namespace {

QStringList words(const char* line)
{
    // Splits on spaces and drops the empty pieces, so repeated spaces do no harm.
    return QString::fromLatin1(line).split(u' ', Qt::SkipEmptyParts);
}

TEST(SimCommandLineTest, ScriptsTheWholeTest)
{
    QString error;
    // The instrument kind and the command in --silent-at are upper-cased, as "opa" becomes OPA and
    // "va" becomes VA. --silent-at RPM:1:va:2 sets the counter's fault: acceleration 1, command
    // VA, two times, no noise. --garbage-at 2::4 sets the opacimeter's: acceleration 2, empty
    // command, four times, as noise. --oil-tenths is a counter setting.
    const auto line = parseSimCommandLine(
        words("opa 2 --counter 5 --warmup 3 --standby --autozero 0 --idle 750 --peak-rpm 3400 "
              "--peaks 2.0,2.5,2.4 --oil 70.5 --oil-tenths --silent-at RPM:1:va:2 --garbage-at 2::4"),
        error);
    ASSERT_TRUE(line) << error.toStdString();
    EXPECT_EQ(line->kind, "OPA");
    EXPECT_EQ(line->address, "2");
    EXPECT_EQ(line->counterAddress, "5");
    EXPECT_EQ(line->status.warmupPolls, 3);
    EXPECT_TRUE(line->status.standby);
    EXPECT_EQ(line->status.autozeroPolls, 0);
    EXPECT_EQ(line->engine.idleRpm, 750);
    EXPECT_EQ(line->engine.peakRpm, 3400);
    EXPECT_EQ(line->engine.peaks, QList<double>({2.0, 2.5, 2.4}));
    EXPECT_EQ(line->engine.oilTemperature, 70.5);
    EXPECT_EQ(line->engine.oilWarmMs, 0);
    EXPECT_TRUE(line->counter.oilInTenths);
    EXPECT_EQ(line->counter.faultAcceleration, 1);
    EXPECT_EQ(line->counter.faultCommand, "VA");
    EXPECT_EQ(line->counter.faultCount, 2);
    EXPECT_FALSE(line->counter.faultNoise);
    EXPECT_EQ(line->opacimeter.faultAcceleration, 2);
    EXPECT_EQ(line->opacimeter.faultCommand, "");
    EXPECT_EQ(line->opacimeter.faultCount, 4);
    EXPECT_TRUE(line->opacimeter.faultNoise);

    // With no words at all, the defaults are an opacimeter at address 1, no counter and no faults.
    const auto bare = parseSimCommandLine({}, error);
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->kind, "OPA");
    EXPECT_EQ(bare->address, "1");
    EXPECT_TRUE(bare->counterAddress.isEmpty());
    EXPECT_EQ(bare->opacimeter.faultCount, 0);
}

// Every refusal gives one exact message. Among them: a semicolon inside the peaks, an empty list
// item, a letter O in a number, a peak not above idle, a counter fault with no --counter, and a
// --silent-at value without its instrument.
TEST(SimCommandLineTest, RefusesWhatItCannotPlay)
{
    const struct {
        const char* line;
        const char* error;
    } cases[] = {
        {"GAS", "unknown instrument GAS: OPA or RPM"},
        {"RPM 1 --counter 2", "--counter goes with an opacimeter"},
        {"OPA 1 --warmup", "--warmup needs a value"},
        {"OPA 1 --warmup -1", "bad value for --warmup: -1"},
        {"OPA 1 --peaks 2,5;3", "bad value for --peaks: 2,5;3"},
        {"OPA 1 --peaks 2.0,,2.4", "bad value for --peaks: 2.0,,2.4"},
        {"OPA 1 --oil 8O", "bad value for --oil: 8O"},
        {"OPA 1 --idle 3000 --peak-rpm 2500", "the peak speed must be above the idle speed"},
        {"OPA 1 --silent-at RPM:1:VA:1", "bad value for --silent-at: RPM:1:VA:1"},
        {"OPA 1 --silent-at 1:VA:0", "bad value for --silent-at: 1:VA:0"},
        {"OPA 1 --speed 3", "unknown option --speed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        QString error;
        EXPECT_FALSE(parseSimCommandLine(words(c.line), error));
        EXPECT_EQ(error, QString::fromLatin1(c.error));
    }
}

TEST(SimRigTest, PlaysBothInstrumentsOnOneEngineAndPrintsBothPaths)
{
    QString error;
    const auto line = parseSimCommandLine(words("OPA 1 --counter 3 --warmup 0 --idle 750 --oil 82.5"), error);
    ASSERT_TRUE(line) << error.toStdString();
    SimRig rig(*line);
    // start fails where no pseudo-terminal can be made. The test is then skipped, unless the named
    // requirement is set.
    if (!rig.start())
        GTEST_SKIP_UNLESS_REQUIRED(kestrova_test::kNoPseudoTerminal);
    // describe gives one line per instrument, opacimeter first, each as its kind followed by the
    // path a client opens.
    const QStringList lines = rig.describe();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0], "OPA " + rig.opacimeter()->portPath());
    EXPECT_EQ(lines[1], "RPM " + rig.counter()->portPath());

    const struct {
        QByteArray kind;
        QByteArray address;
        QString path;
        QByteArray command;
        QByteArray field;
        QByteArray value;
    } asks[] = {
        {"OPA", "1", rig.opacimeter()->portPath(), "ST", "STATO1", QByteArray(1, char(0x90))},
        {"OPA", "1", rig.opacimeter()->portPath(), "VA", "GIRIMOT", "750"},
        {"RPM", "3", rig.counter()->portPath(), "VA", "MISURA", "750"},
        {"RPM", "3", rig.counter()->portPath(), "VE", "TOLIO", "82.5"},
    };
    // A real link is opened for each question on the printed path. Both instruments share one
    // engine, so the opacimeter's GIRIMOT and the counter's MISURA both give the idle 750, and the
    // counter's TOLIO gives the --oil value.
    for (const auto& a : asks) {
        SCOPED_TRACE(a.kind.toStdString() + " " + a.command.toStdString());
        TCONNECTAPPA link;
        link.setStrumento(a.kind);
        link.setIndirizzo(a.address);
        link.setVersioneMctc(100);
        link.Setta_porta(a.path, 9600);
        ASSERT_TRUE(link.Open());
        ASSERT_TRUE(link.Crea_Invia_Domanda({a.command})) << link.MessageError().toStdString();
        EXPECT_EQ(link.LEGGIVALORE(a.field), a.value);
    }

    // A counter-only rig has no opacimeter, and describe then prints the bare path with no kind in
    // front.
    const auto single = parseSimCommandLine(words("RPM 2"), error);
    ASSERT_TRUE(single);
    SimRig counterOnly(*single);
    ASSERT_TRUE(counterOnly.start());
    EXPECT_EQ(counterOnly.opacimeter(), nullptr);
    EXPECT_EQ(counterOnly.describe(), QStringList({counterOnly.counter()->portPath()}));
}

} // namespace
