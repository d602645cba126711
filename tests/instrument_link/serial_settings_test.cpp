// What the device is given when the link opens its port, what it may refuse,
// and a device that goes away.
#include "FakeLink.h"
#include "LibMctcNet.h"
#include "LogCapture.h"
#include "Timebase.h"

#include <gtest/gtest.h>

// Found by the test macros, which look in the type's own namespace.
static std::ostream& operator<<(std::ostream& out, const SerialLineConfig& c)
{
    // Prints every field, so a failed comparison shows the whole configuration. An unset
    // requestToSend is printed as left to the device.
    return out << c.device.toStdString() << " " << c.baudRate << " bps, data " << int(c.dataBits) << ", parity "
               << int(c.parity) << ", stop " << int(c.stopBits) << ", flow " << int(c.flowControl) << ", DTR "
               << c.dataTerminalReady << ", RTS "
               << (c.requestToSend ? (*c.requestToSend ? "on" : "off") : "the device's");
}

namespace {

// Each test gets a link that owns a fake driver, while the fixture keeps a raw pointer to that
// driver. Through it the test can inspect what was applied and inject refusals or a vanish. Errors
// and their types from onErrore are collected in call order.
class SerialSettings : public testing::Test {
protected:
    SerialSettings()
    {
        // The raw pointer is taken before the unique_ptr is moved into the link. The link then
        // owns the driver, and `port` stays valid as long as `link` lives.
        auto driver = std::make_unique<FakeSerialDriver>();
        port = driver.get();
        link = std::make_unique<TCONNECTAPPA>(nullptr, std::move(driver));
        link->setStrumento("OPA");
        link->onErrore = [this](TCONNECTAPPA*, const QByteArray& text, quint8 type) {
            errors << text;
            types.push_back(type);
        };
    }

    // The fake timebase and its scope are declared before `link`. The fake clock is therefore in
    // use before anything can wait, and it is destroyed only after the link.
    FakeTimebase tb;
    ScopedTimebase scope{tb};
    FakeSerialDriver* port = nullptr;
    std::unique_ptr<TCONNECTAPPA> link;
    QByteArrayList errors;
    std::vector<int> types;
};

TEST_F(SerialSettings, SettaPortaGivesTheDeviceEachOfItsSettings)
{
    // Setta_porta takes only a name and a speed; every other setting shown below is the default it
    // fills in.
    link->Setta_porta("COM3", 9600);
    ASSERT_TRUE(link->Open());
    ASSERT_TRUE(port->applied);
    // `applied` holds the configuration the fake driver last received.
    const SerialLineConfig& got = *port->applied;
    const struct {
        const char* setting;
        bool holds;
    } rows[] = {
        {"device name without its prefix", got.device == "COM3"},
        {"9600 bits per second", got.baudRate == 9600},
        {"8 data bits", got.dataBits == QSerialPort::Data8},
        {"no parity", got.parity == QSerialPort::NoParity},
        {"one stop bit", got.stopBits == QSerialPort::OneStop},
        {"no flow control", got.flowControl == QSerialPort::NoFlowControl},
        {"RTS held on", got.requestToSend == std::optional<bool>(true)},
        {"DTR raised on opening", got.dataTerminalReady},
    };
    for (const auto& row : rows)
        EXPECT_TRUE(row.holds) << row.setting << "; the device got " << got;
    EXPECT_TRUE(errors.isEmpty());
}

// Checks each ordinal against its setting. DataBits n gives Data(5+n), and Parity 0 to 4 gives
// none, odd, even, mark and space. StopBits 2 gives two stop bits, and SwFlow 1 gives software
// flow control.
TEST_F(SerialSettings, EveryOrdinalReachesTheDeviceAsItsSetting)
{
    // The configuration the default settings below must produce. Each case then changes one
    // ordinal and the matching field.
    const SerialLineConfig base{"COM3", 9600, QSerialPort::Data8, QSerialPort::NoParity, QSerialPort::OneStop,
                                QSerialPort::NoFlowControl, true, true};
    struct Case {
        TPORTSETTINGS settings;
        SerialLineConfig expected;
    };
    std::vector<Case> cases;
    // Pairs a change to the default TPORTSETTINGS with the change it should cause in `base`. Every
    // case therefore differs from the default in one place only.
    auto add = [&](void (*change)(TPORTSETTINGS&), void (*expect)(SerialLineConfig&)) {
        TPORTSETTINGS s{"COM3", 9600, 3, 0, 0, 1, 0, true, false};
        change(s);
        SerialLineConfig e = base;
        expect(e);
        cases.push_back({s, e});
    };
    add([](TPORTSETTINGS& s) { s.BaudRateValue = 1200; }, [](SerialLineConfig& e) { e.baudRate = 1200; });
    add([](TPORTSETTINGS& s) { s.BaudRateValue = 115200; }, [](SerialLineConfig& e) { e.baudRate = 115200; });
    add([](TPORTSETTINGS& s) { s.DataBits = 0; }, [](SerialLineConfig& e) { e.dataBits = QSerialPort::Data5; });
    add([](TPORTSETTINGS& s) { s.DataBits = 1; }, [](SerialLineConfig& e) { e.dataBits = QSerialPort::Data6; });
    add([](TPORTSETTINGS& s) { s.DataBits = 2; }, [](SerialLineConfig& e) { e.dataBits = QSerialPort::Data7; });
    add([](TPORTSETTINGS& s) { s.Parity = 1; }, [](SerialLineConfig& e) { e.parity = QSerialPort::OddParity; });
    add([](TPORTSETTINGS& s) { s.Parity = 2; }, [](SerialLineConfig& e) { e.parity = QSerialPort::EvenParity; });
    add([](TPORTSETTINGS& s) { s.Parity = 3; }, [](SerialLineConfig& e) { e.parity = QSerialPort::MarkParity; });
    add([](TPORTSETTINGS& s) { s.Parity = 4; }, [](SerialLineConfig& e) { e.parity = QSerialPort::SpaceParity; });
    add([](TPORTSETTINGS& s) { s.StopBits = 2; }, [](SerialLineConfig& e) { e.stopBits = QSerialPort::TwoStop; });
    // HwFlow 0 holds RTS off and the default 1 holds it on. With 2, hardware flow control is used
    // and RTS is left unset for the driver.
    add([](TPORTSETTINGS& s) { s.HwFlow = 0; }, [](SerialLineConfig& e) { e.requestToSend = false; });
    add([](TPORTSETTINGS& s) { s.HwFlow = 2; },
        [](SerialLineConfig& e) {
            e.flowControl = QSerialPort::HardwareControl;
            e.requestToSend.reset();
        });
    add([](TPORTSETTINGS& s) { s.SwFlow = 1; },
        [](SerialLineConfig& e) { e.flowControl = QSerialPort::SoftwareControl; });
    add([](TPORTSETTINGS& s) { s.EnableDTROnOpen = false; },
        [](SerialLineConfig& e) { e.dataTerminalReady = false; });
    // The port is closed before each case so that Open applies the new settings. On the first pass
    // nothing is open yet, and the close must be harmless.
    for (const Case& c : cases) {
        link->ClosePorta();
        link->setSettaggioPorta(c.settings);
        ASSERT_TRUE(link->Open()) << c.expected;
        ASSERT_TRUE(port->applied);
        EXPECT_EQ(*port->applied, c.expected);
    }
    EXPECT_TRUE(errors.isEmpty());
}

// Ordinals past the valid range fail the opening, and so does a data-bits value below 0. StopBits
// 1 means one and a half stop bits; outside Windows it must fail, and on Windows it is not tested.
TEST_F(SerialSettings, SettingsWithoutMeaningFailTheOpening)
{
    struct Case {
        const char* name;
        void (*change)(TPORTSETTINGS&);
    } cases[] = {
        {"data bits 4", [](TPORTSETTINGS& s) { s.DataBits = 4; }},
        {"data bits -1", [](TPORTSETTINGS& s) { s.DataBits = -1; }},
        {"parity 5", [](TPORTSETTINGS& s) { s.Parity = 5; }},
        {"stop bits 3", [](TPORTSETTINGS& s) { s.StopBits = 3; }},
#ifndef Q_OS_WIN
        {"one and a half stop bits", [](TPORTSETTINGS& s) { s.StopBits = 1; }},
#endif
        {"hardware flow 3", [](TPORTSETTINGS& s) { s.HwFlow = 3; }},
        {"software flow 2", [](TPORTSETTINGS& s) { s.SwFlow = 2; }},
    };
    // State is reset for each case. LogCapture is scoped to the case, so only this opening's
    // warnings are counted.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        errors.clear();
        types.clear();
        link->ClosePorta();
        TPORTSETTINGS s{"COM3", 9600, 3, 0, 0, 1, 0, true, false};
        c.change(s);
        link->setSettaggioPorta(s);
        EXPECT_FALSE(link->Open());
        EXPECT_FALSE(link->Comport().Connected());
        EXPECT_EQ(errors, QByteArrayList({"OPA-(): Impossibile aprire la porta \\\\.\\COM3"}));
        EXPECT_EQ(types, std::vector<int>({0}));
        EXPECT_EQ(log.warnings("kestrova.serial").size(), 1);
    }
}

// A refused speed, framing or flow setting makes Open fail and report an error. A refused DTR or
// RTS leaves the port open, with only a warning. Either way exactly one warning names the refused
// setting.
TEST_F(SerialSettings, ARefusedLineSettingFailsTheOpeningAndARefusedModemLineDoesNot)
{
    struct Case {
        LineSetting refused;
        const char* named;
        bool opens;
    } cases[] = {
        {LineSetting::BaudRate, "baud rate", false},
        {LineSetting::DataBits, "data bits", false},
        {LineSetting::Parity, "parity", false},
        {LineSetting::StopBits, "stop bits", false},
        {LineSetting::FlowControl, "flow control", false},
        {LineSetting::DataTerminalReady, "DTR", true},
        {LineSetting::RequestToSend, "RTS", true},
    };
    link->Setta_porta("COM3", 9600);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        LogCapture log;
        errors.clear();
        link->ClosePorta();
        // Replaces the refusal set on every case, so only this one setting is refused.
        port->refuse = {c.refused};
        EXPECT_EQ(link->Open(), c.opens);
        EXPECT_EQ(link->Comport().Connected(), c.opens);
        EXPECT_EQ(errors.isEmpty(), c.opens);
        const QStringList warnings = log.warnings("kestrova.serial");
        ASSERT_EQ(warnings.size(), 1);
        EXPECT_TRUE(warnings[0].contains(QLatin1String(c.named))) << warnings[0].toStdString();
    }
}

// The device vanishes 300 ms into a 3000 ms timeout. For every resend count the request is written
// once and the wait ends at the vanish, not at the timeout. The error reaches MessageError and
// onErrore as type 1, prefixed with instrument and command, and LastError reads 1.
TEST_F(SerialSettings, AVanishedDeviceEndsTheWaitAtOnceWhateverTheResendsLeft)
{
    link->Setta_porta("COM3", 9600);
    ASSERT_TRUE(link->Open());
    const QByteArray text = "Errore durante l'invio sulla porta \\\\.\\COM3";
    for (const int resends : {0, 3, 255}) {
        SCOPED_TRACE(resends);
        errors.clear();
        types.clear();
        port->requests.clear();
        link->setMaxTentativi(quint8(resends));
        link->setMilliSecTimeOut(3000);
        // Elapsed time is taken on the fake clock, so the exact 300 ms can be checked.
        const qint64 start = tb.nowMs();
        tb.after(300, [this] { port->vanish(); });
        EXPECT_FALSE(link->Crea_Invia_Domanda({"ST"}));
        EXPECT_EQ(tb.nowMs() - start, 300);
        EXPECT_EQ(port->requests.size(), 1);
        EXPECT_EQ(link->MessageError(), text);
        EXPECT_EQ(errors, QByteArrayList({"OPA-(ST): " + text}));
        EXPECT_EQ(types, std::vector<int>({1}));
        EXPECT_EQ(link->LastError(), 1);
        // Reopening must succeed, so the next resend count starts from a connected port.
        ASSERT_TRUE(link->Open());
    }
}

TEST_F(SerialSettings, AnAnswerThatCameBeforeTheDeviceWentStillCounts)
{
    link->Setta_porta("COM3", 9600);
    ASSERT_TRUE(link->Open());
    // The answer frame is delivered just before the vanish, in the same callback. The link must
    // take the buffered answer as success, not the disconnect as failure.
    port->onRequest = [this](const QByteArray&) {
        tb.after(100, [this] {
            port->receive(mctc::frame({"OPA", "1", "ST", "\x81"}));
            port->vanish();
        });
    };
    EXPECT_TRUE(link->Crea_Invia_Domanda({"ST"}));
    EXPECT_TRUE(errors.isEmpty());
}

// Terminate stops the first request at 100 ms with its answer still owed. The second request, sent
// in two steps with Crea_Domanda and Invia_Domanda, waits behind it. The vanish at 200 ms must end
// that wait and set MsgErrore's description.
TEST_F(SerialSettings, ARequestWaitingForAnEarlierAnswerStopsWaitingWhenTheDeviceGoes)
{
    link->Setta_porta("COM3", 9600);
    ASSERT_TRUE(link->Open());
    // A wait ended by Terminate leaves its request pending.
    tb.after(100, [this] { link->setTerminate(true); });
    EXPECT_FALSE(link->Crea_Invia_Domanda({"ST"}));
    link->setTerminate(false);
    tb.after(200, [this] { port->vanish(); });
    const qint64 start = tb.nowMs();
    link->Crea_Domanda({"AZ"});
    EXPECT_FALSE(link->Invia_Domanda());
    EXPECT_EQ(tb.nowMs() - start, 200);
    EXPECT_EQ(link->MsgErrore.DESCRIZIONE, "Errore durante l'invio sulla porta \\\\.\\COM3");
}

// Closing the port during the wait ends it with false. Unlike a vanished device, this calls no
// onErrore and leaves MessageError empty.
TEST_F(SerialSettings, AClosedPortEndsTheWaitSilentlyAsBefore)
{
    link->Setta_porta("COM3", 9600);
    ASSERT_TRUE(link->Open());
    tb.after(300, [this] { link->ClosePorta(); });
    EXPECT_FALSE(link->Crea_Invia_Domanda({"ST"}));
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(link->MessageError(), "");
}

} // namespace
