// The simulated opacimeter and counter playing a whole test on one engine,
// spoken to by the link over pseudo-terminals, on the simulator's manual clock.
#include "InstrumentSim.h"
#include "LibMctcNet.h"
#include "Preconditions.h"
#include "SimEngine.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

QByteArray status(quint8 byte)
{
    return QByteArray(1, char(byte));
}

class WholeTest : public testing::Test {
protected:
    WholeTest() { statusScript.warmupPolls = 0; }

    void SetUp() override
    {
        engine->setStepPerRequestMs(0);
        opacimeter.followEngine(engine, statusScript);
        counter.followEngine(engine);
        if (!opacimeter.start() || !counter.start())
            GTEST_SKIP_UNLESS_REQUIRED(kestrova_test::kNoPseudoTerminal);
        connect(opa, "OPA", opacimeter);
        connect(rpm, "RPM", counter);
        // Everything the counter says passes the version-100 tables.
        rpm.setVerificaComando(true);
        rpm.onErrore = [](TCONNECTAPPA*, const QByteArray& text, quint8) { ADD_FAILURE() << text.toStdString(); };
    }

    static void connect(TCONNECTAPPA& link, const QByteArray& kind, const InstrumentSim& sim)
    {
        link.setStrumento(kind);
        link.setIndirizzo("1");
        link.setVersioneMctc(100);
        link.setMaxTentativi(0);
        link.setMilliSecTimeOut(1000);
        link.Setta_porta(sim.portPath(), 9600);
        ASSERT_TRUE(link.Open()) << "cannot open " << sim.portPath().toStdString();
    }

    // Asks and returns the named field of the answer; nullopt when the exchange failed.
    static std::optional<QByteArray> ask(TCONNECTAPPA& link, const QByteArray& command, const QByteArray& field = {})
    {
        if (!link.Crea_Invia_Domanda({command}))
            return std::nullopt;
        return field.isEmpty() ? QByteArray() : link.LEGGIVALORE(field);
    }

    std::shared_ptr<SimEngine> engine = std::make_shared<SimEngine>();
    InstrumentSim::StatusScript statusScript;
    InstrumentSim opacimeter{"OPA"};
    InstrumentSim counter{"RPM"};
    TCONNECTAPPA opa;
    TCONNECTAPPA rpm;
};

class StatusTimeline : public WholeTest {
protected:
    void SetUp() override
    {
        statusScript.warmupPolls = 2;
        statusScript.standby = true;
        statusScript.autozeroPolls = 2;
        WholeTest::SetUp();
    }
};

TEST_F(StatusTimeline, WarmUpStandByAutozeroReadyAsTheRequestsArrive)
{
    // What the test screen sends, and what a real opacimeter answers.
    struct Step {
        QByteArray command;
        QByteArray status;   // STATO1 of "ST"; the chamber's °C for "@VA"
    } steps[] = {
        {"ST", status(0x81)}, {"@VA", "25"},   // 76 °C is warm: 33 %
        {"AZ", {}},                            // the warm-up takes no orders
        {"ST", status(0x81)}, {"@VA", "50"},
        {"ST", status(0x82)}, {"ST", status(0x82)},
        {"SB", {}},           {"ST", status(0x90)},
        {"AZ", {}},           {"ST", status(0x84)}, {"ST", status(0x84)}, {"ST", status(0x90)}, {"@VA", "76"},
        {"SB", {}},           {"ST", status(0x82)},   // the end of a test puts it in stand-by
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.command.toStdString());
        ASSERT_TRUE(opa.Crea_Invia_Domanda({step.command})) << opa.MessageError().toStdString();
        if (step.command == "ST")
            EXPECT_EQ(opa.LEGGIVALORE("STATO1"), step.status);
        else if (step.command == "@VA")
            EXPECT_EQ(opa.LEGGICAMPO(8, false), step.status);
        else
            EXPECT_EQ(opa.Listadati().size(), 3);
    }
    EXPECT_EQ(opacimeter.values().STATO, 0x82);
}

TEST_F(WholeTest, EngineIdlesClimbsAfterApAndFallsBackWhileBothInstrumentsFollowIt)
{
    SimEngine::Script s = engine->script();
    s.peaks = {2.0, 2.5};
    engine->setScript(s);

    struct Moment {
        qint64 ms;
        QByteArray rpm;        // the counter's MISURA, and the opacimeter's GIRIMOT
        QByteArray opacity;    // MISURA
        QByteArray peak;       // PICCOMISURA
        QByteArray peakRpm;    // PICCOGIRI
        quint8 stato;
    };
    const auto check = [this](const Moment& m) {
        SCOPED_TRACE(m.ms);
        engine->setTimeMs(m.ms);
        EXPECT_EQ(ask(rpm, "VA", "MISURA"), m.rpm);
        opa.setVerificaComando(true);   // its "ST" and "@.." lie outside the tables
        ASSERT_TRUE(ask(opa, "VA")) << opa.MessageError().toStdString();
        opa.setVerificaComando(false);
        EXPECT_EQ(opa.LEGGIVALORE("GIRIMOT"), m.rpm);
        EXPECT_EQ(opa.LEGGIVALORE("MISURA"), m.opacity);
        EXPECT_EQ(opa.LEGGIVALORE("PICCOMISURA"), m.peak);
        EXPECT_EQ(opa.LEGGIVALORE("PICCOGIRI"), m.peakRpm);
        EXPECT_EQ(ask(opa, "ST", "STATO1"), status(m.stato));
    };

    check({0, "800", "0.10", "0.00", "0", 0x90});
    ASSERT_TRUE(ask(opa, "AP"));   // pedal down 4 s later
    for (const Moment& m : std::initializer_list<Moment>{
             {3900, "800", "0.10", "0.10", "800", 0x90},
             {4500, "2050", "1.05", "1.05", "2050", 0x90},   // half way up
             {5000, "3300", "2.00", "2.00", "3300", 0x88},   // the peak is memorised
             {6000, "3300", "2.00", "2.00", "3300", 0x88}})
        check(m);

    // The next "AP" comes while the engine is still at the top: the pedal goes
    // down again 4 s after the engine is back at idle (8.5 s).
    ASSERT_TRUE(ask(opa, "AP"));
    for (const Moment& m : std::initializer_list<Moment>{
             {7750, "2050", "1.05", "0.00", "0", 0x90},   // no peak before it is idle
             {9000, "800", "0.10", "0.10", "800", 0x90},
             {12400, "800", "0.10", "0.10", "800", 0x90},
             {13500, "3300", "2.50", "2.50", "3300", 0x88},
             {20000, "800", "0.10", "2.50", "3300", 0x88}})
        check(m);
    EXPECT_EQ(engine->accelerations(), 2);
    EXPECT_EQ(counter.values().MISURA, "800");
}

TEST_F(WholeTest, AutozeroDropsAnAccelerationNotYetBegunAndKeepsItsPeakForTheNext)
{
    SimEngine::Script s = engine->script();
    s.peaks = {2.0, 2.5};
    engine->setScript(s);
    ASSERT_TRUE(ask(opa, "AP"));
    engine->setTimeMs(3000);
    ASSERT_TRUE(ask(opa, "AZ"));
    EXPECT_EQ(ask(opa, "ST", "STATO1"), status(0x84));
    EXPECT_EQ(ask(opa, "ST", "STATO1"), status(0x90));
    engine->setTimeMs(8000);
    EXPECT_EQ(ask(rpm, "VA", "MISURA"), "800");
    EXPECT_EQ(engine->accelerations(), 0);

    ASSERT_TRUE(ask(opa, "AP"));
    engine->setTimeMs(13000);
    EXPECT_EQ(ask(opa, "VA", "MISURA"), "2.00");
}

TEST_F(WholeTest, OilTemperatureInEachCommandsFormat)
{
    engine->setOilTemperature(85.3);
    EXPECT_EQ(ask(opa, "VA", "TOLIO"), "85.30");
    EXPECT_EQ(ask(rpm, "VE", "TOLIO"), "85.3");
    EXPECT_EQ(ask(rpm, "TO", "TOLIO"), "85");
    // Some devices give tenths in four digits, outside the tables.
    InstrumentSim::Script tenths;
    tenths.oilInTenths = true;
    counter.setScript(tenths);
    rpm.setVerificaComando(false);
    EXPECT_EQ(ask(rpm, "TP", "TOLIO"), "0853");

    // Warming up from 60 °C at time 0 to 90 °C at 30 s.
    SimEngine::Script s = engine->script();
    s.oilColdTemperature = 60;
    s.oilTemperature = 90;
    s.oilWarmMs = 30000;
    engine->setScript(s);
    engine->setTimeMs(10000);
    EXPECT_EQ(ask(rpm, "VE", "TOLIO"), "70.0");
    engine->setTimeMs(40000);
    EXPECT_EQ(ask(opa, "VA", "TOLIO"), "90.00");
}

TEST_F(WholeTest, AnInstrumentGoesSilentOrBabblesFromItsScriptedPoint)
{
    opa.setMilliSecTimeOut(200);
    QByteArray received;
    opa.OnComReceiveData = [&received](TCONNECTAPPA*, const QByteArray& data) { received += data; };
    using Babble = InstrumentSim::Babble;
    // What the link makes of each request from the fault on: the error it
    // reports, or (a frame it cannot tell from a sound one) the value read.
    struct Case {
        const char* name;
        bool noise;
        Babble babble;
        QByteArray error;
        QByteArray misura;
    } cases[] = {
        {"line noise", true, Babble::LineNoise, "Nessuna risposta dal comando", {}},
        {"silent", false, Babble::LineNoise, "Nessuna risposta dal comando", {}},
        {"bad checksum", true, Babble::BadChecksum, "OPA-(VA): CRC ERRATO", {}},
        {"another command's frame", true, Babble::OtherCommand, "OPA-(VA): Comando sconosciuto (ID)", {}},
        {"garbled values", true, Babble::GarbledValues, {}, "?#x!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // From the second "VA" to the opacimeter after the second "AP" on.
        InstrumentSim::Script fault;
        fault.faultAcceleration = 2;
        fault.faultCommand = "VA";
        fault.faultCount = 2;
        fault.faultNoise = c.noise;
        fault.faultBabble = c.babble;
        opacimeter.setScript(fault);
        if (engine->armCount() == 0) {
            ASSERT_TRUE(ask(opa, "AP"));
            ASSERT_TRUE(ask(opa, "VA")) << "before the second AP: not counted";
            ASSERT_TRUE(ask(opa, "AP"));
        }
        ASSERT_TRUE(ask(opa, "VA"));
        received.clear();
        const std::optional<QByteArray> misura = ask(opa, "VA", "MISURA");
        if (c.error.isEmpty()) {
            EXPECT_EQ(misura, c.misura);
        } else {
            EXPECT_FALSE(misura);
            EXPECT_EQ(opa.MessageError().isEmpty() ? opa.MsgErrore.DESCRIZIONE : opa.MessageError(), c.error);
            EXPECT_FALSE(ask(opa, "ST")) << "it stays so";
        }
        EXPECT_EQ(!received.isEmpty(), c.noise);
        EXPECT_TRUE(ask(rpm, "VA")) << "the counter still answers";
        opacimeter.setScript({});   // and counts afresh under a new script
    }
}

// A whole positive cleaning run as the test screen drives it: each request
// moves the clock 250 ms, and the driver below keeps its time by that clock.
TEST_F(WholeTest, ScriptedPositiveRunGivesEachAccelerationItsPeak)
{
    SimEngine::Script s = engine->script();
    s.peaks = {2.0, 2.5, 2.4};
    engine->setScript(s);
    engine->setStepPerRequestMs(250);
    statusScript.warmupPolls = 3;
    statusScript.standby = true;
    opacimeter.followEngine(engine, statusScript);
    const auto now = [this] { return engine->timeMs(); };

    // Status polling up to ready, the oil wait, the autozero, ready again.
    QByteArrayList messages;
    bool autozeroSent = false;
    for (int pass = 0; pass < 20; ++pass) {
        ASSERT_TRUE(ask(opa, "@RD"));
        EXPECT_EQ(opa.LEGGICAMPO(8, false), "12500");
        const auto stato = ask(opa, "ST", "STATO1");
        ASSERT_TRUE(stato);
        const quint8 byte = quint8(stato->at(0));
        if (byte == 0x81) {
            ask(opa, "@VA");
            messages << "warm-up " + opa.LEGGICAMPO(8, false);
        } else if (byte == 0x82) {
            messages << "stand-by";
            ASSERT_TRUE(ask(opa, "SB"));
        } else if (byte == 0x84) {
            messages << "autozero";
        } else if (byte == 0x90 && !autozeroSent) {
            ASSERT_TRUE(ask(opa, "VA"));
            EXPECT_EQ(ask(rpm, "TO", "TOLIO"), "85");
            ASSERT_TRUE(ask(opa, "AZ"));
            autozeroSent = true;
            messages << "oil and autozero";
        } else if (byte == 0x90) {
            messages << "ready";
            break;
        }
    }
    EXPECT_EQ(messages, QByteArrayList({"warm-up 19", "warm-up 38", "warm-up 57", "stand-by", "oil and autozero",
                                        "autozero", "ready"}));

    QList<double> peaks;
    QList<int> peakSpeeds;
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        ASSERT_TRUE(ask(opa, "@RD"));
        ASSERT_TRUE(ask(opa, "AP"));
        // Idle phase: below 1000 rpm for 3 s.
        qint64 idleSince = now();
        while (now() - idleSince < 3000) {
            const auto speed = ask(rpm, "VA", "MISURA");
            ASSERT_TRUE(speed);
            if (speed->toInt() >= 1000)
                idleSince = now();
        }
        // Measurement: valid more than 500 ms after the last reading below the threshold.
        double peak = 0;
        int peakSpeed = 0;
        bool reached = false;
        qint64 climbMark = now();
        const qint64 start = now();
        while (!(reached && now() - climbMark > 500)) {
            ASSERT_LT(now() - start, 120000);
            const int speed = ask(rpm, "VA", "MISURA").value_or("0").toInt();
            const auto opacity = ask(opa, "VA", "MISURA");
            ASSERT_TRUE(opacity);
            peak = std::max(peak, opacity->toDouble());
            peakSpeed = std::max(peakSpeed, speed);
            if (speed >= 3200)
                reached = true;
            else if (speed >= 1200)
                climbMark = now();
        }
        EXPECT_EQ(ask(opa, "ST", "STATO1"), status(0x88)) << "Picco memorizzato";
        ASSERT_TRUE(ask(opa, "VA"));
        EXPECT_EQ(opa.LEGGIVALORE("PICCOMISURA").toDouble(), peak);
        peaks << peak;
        peakSpeeds << peakSpeed;
    }
    EXPECT_EQ(peaks, QList<double>({2.0, 2.5, 2.4}));
    EXPECT_EQ(peakSpeeds, QList<int>({3300, 3300, 3300}));

    // End steps: not in stand-by, so "SB".
    EXPECT_EQ(ask(opa, "ST", "STATO1"), status(0x88));
    ASSERT_TRUE(ask(opa, "SB"));
    EXPECT_EQ(ask(opa, "ST", "STATO1"), status(0x82));
}

} // namespace
