// The link against the simulated instruments over pseudo-terminals, with the
// real serial driver and the real clock.
#include "InstrumentSim.h"
#include "LibMctcNet.h"
#include "LogCapture.h"
#include "Preconditions.h"
#include "Timebase.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

// A pseudo-terminal of the test's own: the link opens its line, the test
// holds the other end and may close it, as an adapter pulled out.
class PtyPair {
public:
    // openpty opens both ends. The slave is closed at once, so only the link holds that side. If
    // openpty fails, m_master stays -1 and made() reports false.
    PtyPair()
    {
        int slave = -1;
        char name[256] = {};
        if (::openpty(&m_master, &slave, name, nullptr, nullptr) != 0)
            return;
        ::close(slave);
        m_path = QString::fromLocal8Bit(name);
    }
    ~PtyPair() { closeOtherEnd(); }
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    bool made() const { return m_master >= 0; }
    const QString& path() const { return m_path; }
    // m_master is reset to -1, so a second call, including the destructor's, closes nothing.
    void closeOtherEnd()
    {
        if (m_master >= 0)
            ::close(m_master);
        m_master = -1;
    }
    // The bytes that reach this end within a second, up to n of them; no
    // event is processed meanwhile.
    QByteArray read(int n) const
    {
        // Each poll waits up to 1000 ms. The loop ends once n bytes are in, at a poll time-out, or
        // when read returns 0 or fails, so fewer than n bytes may come back. One read asks for up
        // to 256 bytes, so it may also overshoot n.
        QByteArray got;
        pollfd line{m_master, POLLIN, 0};
        char buffer[256];
        while (got.size() < n && ::poll(&line, 1, 1000) > 0) {
            const ssize_t count = ::read(m_master, buffer, sizeof buffer);
            if (count <= 0)
                break;
            got.append(buffer, count);
        }
        return got;
    }
    // The line's settings as the system holds them.
    bool lineSettings(termios& tio) const
    {
        // A separate non-blocking descriptor on the slave path, opened without becoming the
        // controlling terminal, reads the settings the link applied. It is closed straight away.
        const int fd = ::open(m_path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd < 0)
            return false;
        const bool read = ::tcgetattr(fd, &tio) == 0;
        ::close(fd);
        return read;
    }

private:
    int m_master = -1;
    QString m_path;
};

// Processor time of the whole process, not wall time, so a blocked wait adds almost nothing.
double processorSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

// Processes events for ms of real time and returns the processor time spent.
double processorTimeOver(qint64 ms)
{
    // The predicate never holds, so waitUntil runs for the full ms. The difference shows whether
    // idle event processing spins.
    const double start = processorSeconds();
    waitUntil([] { return false; }, ms);
    return processorSeconds() - start;
}

class LinkOverPty : public testing::Test {
protected:
    // When the simulator cannot start, the test goes through GTEST_SKIP_UNLESS_REQUIRED with
    // kNoPseudoTerminal. The error handlers are attached after Open, so an error raised by that
    // first opening is not recorded.
    void SetUp() override
    {
        if (!sim.start())
            GTEST_SKIP_UNLESS_REQUIRED(kestrova_test::kNoPseudoTerminal);
        link.setStrumento("OPA");
        link.setMilliSecTimeOut(300);
        link.Setta_porta(sim.portPath(), 9600);
        ASSERT_TRUE(link.Open()) << "cannot open " << sim.portPath().toStdString();
        link.onErrore = [this](TCONNECTAPPA*, const QByteArray& text, quint8 type) {
            errors << text;
            types.push_back(type);
        };
        link.onCodErrore = [this](TCONNECTAPPA*, const QByteArray& code) { codes << code; };
    }

    // The current script is copied, changed and set back, so settings the change leaves alone are
    // kept.
    void setScript(void (*change)(InstrumentSim::Script&))
    {
        InstrumentSim::Script s = sim.script();
        change(s);
        sim.setScript(s);
    }

    InstrumentSim sim{"OPA"};
    TCONNECTAPPA link;
    QByteArrayList errors;
    std::vector<int> types;
    QByteArrayList codes;
};

TEST_F(LinkOverPty, IdentityIsReadByName)
{
    link.setMilliSecTimeOut(2000);
    const InstrumentSim::Values v = sim.values();
    ASSERT_TRUE(link.Crea_Invia_Domanda({"ID"}));
    EXPECT_EQ(link.LEGGIVALORE("MARCA"), v.MARCA);
    EXPECT_EQ(link.LEGGIVALORE("MODELLO"), v.MODELLO);
    EXPECT_EQ(link.LEGGIVALORE("NUMOMOLOG"), v.NUMOMOLOG);
    EXPECT_EQ(link.LEGGIVALORE("NUMSERIE"), v.NUMSERIE);
    EXPECT_EQ(link.LEGGIVALORE("DATASCAD"), v.DATASCAD);
    EXPECT_EQ(link.LEGGIVALORE("VERMCTCNET"), v.VERMCTCNET);
    // Exactly one framed ID request reached the simulator, so the answer came without any resend.
    EXPECT_EQ(sim.requests(), QByteArrayList({mctc::frame({"OPA", "1", "ID"})}));

    ASSERT_TRUE(link.Crea_Invia_Domanda({"VA"}));
    EXPECT_EQ(link.LEGGIVALORE("MISURA"), v.MISURA);
    EXPECT_EQ(link.LEGGIVALORE("TOLIO"), v.TOLIO);
    ASSERT_TRUE(link.Crea_Invia_Domanda({"ST"}));
    EXPECT_EQ(link.LEGGIVALORE("STATO1"), QByteArray(1, char(v.STATO)));
    EXPECT_TRUE(link.Crea_Invia_Domanda({"AZ"}));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
}

// With MaxTentativi 3, a silent instrument gets the first write plus three resends: 1 + 3 = 4
// requests.
TEST_F(LinkOverPty, SilentInstrumentGetsFourWritesThenNoAnswer)
{
    setScript([](InstrumentSim::Script& s) { s.silent = true; });
    link.setMaxTentativi(3);
    EXPECT_FALSE(link.Crea_Invia_Domanda({"ID"}));
    EXPECT_EQ(sim.requestCount(), 4);
    EXPECT_EQ(link.MessageError(), "Nessuna risposta dal comando");
    EXPECT_EQ(errors, QByteArrayList({"OPA-(ID): Nessuna risposta dal comando"}));
}

TEST_F(LinkOverPty, AnswerToTheSecondWriteOnly)
{
    // The first write goes unanswered and the second is answered, so NTentativi reports one
    // resend.
    setScript([](InstrumentSim::Script& s) { s.answerOnlyWrite = 2; });
    EXPECT_TRUE(link.Crea_Invia_Domanda({"ID"}));
    EXPECT_EQ(link.NTentativi(), 1);
    EXPECT_EQ(sim.requestCount(), 2);
}

TEST_F(LinkOverPty, FaultyAnswersEndTheWaitWithoutResend)
{
    // A bad checksum and a NAK each reach onErrore, with type and LastError 4 and 21. A COD answer
    // raises no onErrore, goes to onCodErrore as "7" and leaves LastError 2. In every case only
    // one request is sent and MessageError stays empty.
    struct Case {
        const char* name;
        void (*script)(InstrumentSim::Script&);
        QByteArrayList errors;
        std::vector<int> types;
        quint8 lastError;
    } cases[] = {
        {"bad checksum", [](InstrumentSim::Script& s) { s.badChecksum = true; }, {"OPA-(ST): CRC ERRATO"}, {4}, 4},
        {"NAK", [](InstrumentSim::Script& s) { s.nak = true; }, {"OPA-(ST): NAK"}, {21}, 21},
        {"COD", [](InstrumentSim::Script& s) { s.cod = "7"; }, {}, {}, 2},
    };
    link.setMilliSecTimeOut(2000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a default Script, so no setting carries over from the case before.
        InstrumentSim::Script s;
        c.script(s);
        sim.setScript(s);
        errors.clear();
        types.clear();
        const int before = sim.requestCount();
        EXPECT_FALSE(link.Crea_Invia_Domanda({"ST"}));
        EXPECT_EQ(sim.requestCount() - before, 1);
        EXPECT_EQ(errors, c.errors);
        EXPECT_EQ(types, c.types);
        EXPECT_EQ(link.LastError(), c.lastError);
        EXPECT_EQ(link.MessageError(), "");
    }
    EXPECT_EQ(codes, QByteArrayList({"7"}));
}

TEST_F(LinkOverPty, ChunkedAnswerAfterGarbage)
{
    // The answer comes 3 bytes at a time after a run of garbage bytes, so the link must skip the
    // garbage and rebuild the frame from several reads.
    setScript([](InstrumentSim::Script& s) {
        s.chunkSize = 3;
        s.garbage = QByteArray("\x01zz\x03\x17", 5);
    });
    int chunks = 0;
    link.OnComReceiveData = [&](TCONNECTAPPA*, const QByteArray&) { ++chunks; };
    link.setMilliSecTimeOut(2000);
    ASSERT_TRUE(link.Crea_Invia_Domanda({"ID"}));
    EXPECT_EQ(link.LEGGIVALORE("MARCA"), sim.values().MARCA);
    // OnComReceiveData runs once per received chunk, so more than one call shows the answer did
    // arrive in pieces.
    EXPECT_GT(chunks, 1);
}

TEST_F(LinkOverPty, WaitingForASilentInstrumentSleeps)
{
    setScript([](InstrumentSim::Script& s) { s.silent = true; });
    // With no resends and a 3000 ms time-out, the wait must last the full time yet use under 0.1 s
    // of processor time, so it blocks and does not poll.
    link.setMaxTentativi(0);
    link.setMilliSecTimeOut(3000);
    const double cpuStart = processorSeconds();
    QElapsedTimer wall;
    wall.start();
    EXPECT_FALSE(link.Crea_Invia_Domanda({"ID"}));
    EXPECT_GE(wall.elapsed(), 3000);
    EXPECT_LT(processorSeconds() - cpuStart, 0.1);
}

TEST_F(LinkOverPty, VanishedInstrumentIsAFailedWrite)
{
    // A first good exchange shows the line works before the simulator is stopped.
    ASSERT_TRUE(link.Crea_Invia_Domanda({"ST"}));
    sim.stop();   // the other end of the line is gone, as with an unplugged adapter
    link.setMaxTentativi(3);
    EXPECT_FALSE(link.Crea_Invia_Domanda({"ST"}));
    const QByteArray text = "Errore durante l'invio sulla porta \\\\.\\" + sim.portPath().toLocal8Bit();
    EXPECT_EQ(link.MessageError(), text);
    EXPECT_EQ(errors, QByteArrayList({"OPA-(ST): " + text}));
    EXPECT_EQ(types, std::vector<int>({1}));
}

// A line its other end has stopped reading, filled by a second writer: the
// write fails as a write and the port stays open; nothing of the refused
// request goes once the line reads again, and the next exchange goes through.
TEST_F(LinkOverPty, FullLineFailsTheWriteAndTheNextExchangeGoesThrough)
{
    ASSERT_TRUE(link.Crea_Invia_Domanda({"ST"}));
    ASSERT_TRUE(sim.fillLine());
    EXPECT_FALSE(link.Crea_Invia_Domanda({"AZ"}));
    const QByteArray text = "Errore durante l'invio sulla porta \\\\.\\" + sim.portPath().toLocal8Bit();
    EXPECT_EQ(link.MessageError(), text);
    EXPECT_EQ(errors, QByteArrayList({"OPA-(AZ): " + text}));
    EXPECT_EQ(types, std::vector<int>({1}));
    // A refused write is type 1 but leaves the port connected, unlike a hang-up.
    EXPECT_TRUE(link.Comport().Connected());

    sim.releaseLine();
    link.setMilliSecTimeOut(2000);
    EXPECT_TRUE(link.Crea_Invia_Domanda({"VA"}));
    EXPECT_EQ(link.LEGGIVALORE("MISURA"), sim.values().MISURA);
    // Only ST and VA reached the simulator: nothing of the refused AZ went out once the line was
    // released.
    EXPECT_EQ(sim.requests(), QByteArrayList({mctc::frame({"OPA", "1", "ST"}), mctc::frame({"OPA", "1", "VA"})}));
    EXPECT_EQ(errors.size(), 1) << errors.join('|').toStdString();
}

// A write refused for want of room, then a hang-up: Qt reads the end of the
// hung-up line as a resource error with the text the refused write left, that
// of a full line. It is a hang-up all the same: the port closes, the log says so.
TEST_F(LinkOverPty, HangUpAfterAFullLineClosesThePort)
{
    ASSERT_TRUE(link.Crea_Invia_Domanda({"ST"}));
    ASSERT_TRUE(sim.fillLine());
    LogCapture log;
    EXPECT_FALSE(link.Crea_Invia_Domanda({"AZ"}));
    ASSERT_TRUE(link.Comport().Connected());
    sim.stop();   // the other end goes: the line hangs up
    errno = EAGAIN;   // as the refused write left it, whatever ran since
    // The hang-up is found by event processing within 2000 ms, with no further write.
    EXPECT_TRUE(waitUntil([this] { return !link.Comport().Connected(); }, 2000));

    const QString device = sim.portPath();
    const QStringList expected = {device + " has no room for a write (" + qt_error_string(EAGAIN) + "); it is dropped",
                                  device + " has gone (hang-up); the port is closed"};
    // Exactly two serial warnings in this order: first the dropped write, then the hang-up that
    // closed the port.
    EXPECT_EQ(log.warnings("kestrova.serial").join('\n').toStdString(), expected.join('\n').toStdString());
    errors.clear();
    EXPECT_FALSE(link.Crea_Invia_Domanda({"VA"}));
    // The port is closed, so the next exchange fails to open it. That failure reaches MessageError
    // but not onErrore.
    EXPECT_EQ(link.MessageError(), "Impossibile aprire la porta \\\\.\\" + device.toLocal8Bit());
    EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
}

class LinkOverOwnPty : public testing::Test {
protected:
    // The link is not opened here. Each test opens it itself, after choosing its settings.
    void SetUp() override
    {
        if (!pty.made())
            GTEST_SKIP_UNLESS_REQUIRED(kestrova_test::kNoPseudoTerminal);
        link.setStrumento("OPA");
        link.Setta_porta(pty.path(), 9600);
        link.onErrore = [this](TCONNECTAPPA*, const QByteArray& text, quint8 type) {
            errors << text;
            types.push_back(type);
        };
    }

    QByteArray portName() const { return "\\\\.\\" + pty.path().toLocal8Bit(); }

    PtyPair pty;
    TCONNECTAPPA link;
    QByteArrayList errors;
    std::vector<int> types;
};

TEST_F(LinkOverOwnPty, SpeedAndStopBitsReachTheLine)
{
    const struct {
        int baud;
        int stopBits;
        speed_t speed;
    } cases[] = {{9600, 0, B9600}, {19200, 2, B19200}, {1200, 0, B1200}, {38400, 2, B38400}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.baud);
        // The port is closed before each opening so the new settings reach the line.
        link.ClosePorta();
        link.setSettaggioPorta({pty.path(), c.baud, 3, 0, c.stopBits, 1, 0, true, false});
        ASSERT_TRUE(link.Open());
        termios tio{};
        ASSERT_TRUE(pty.lineSettings(tio));
        EXPECT_EQ(cfgetospeed(&tio), c.speed);
        EXPECT_EQ(cfgetispeed(&tio), c.speed);
        EXPECT_EQ((tio.c_cflag & CSTOPB) != 0, c.stopBits == 2);
        EXPECT_EQ(tio.c_cflag & CSIZE, tcflag_t(CS8));
        EXPECT_EQ(tio.c_cflag & PARENB, tcflag_t(0));
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
}

TEST_F(LinkOverOwnPty, ASettingTheLineCannotTakeFailsTheOpening)
{
    const struct {
        const char* name;
        int baud;
        int stopBits;
    } cases[] = {{"no speed", 0, 0}, {"one and a half stop bits", 9600, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        errors.clear();
        LogCapture log;
        link.setSettaggioPorta({pty.path(), c.baud, 3, 0, c.stopBits, 1, 0, true, false});
        EXPECT_FALSE(link.Open());
        EXPECT_FALSE(link.Comport().Connected());
        EXPECT_EQ(errors, QByteArrayList({"OPA-(): Impossibile aprire la porta " + portName()}));
        const QStringList warnings = log.warnings("kestrova.serial");
        ASSERT_FALSE(warnings.isEmpty());
        EXPECT_TRUE(warnings.last().endsWith("the port is not opened")) << warnings.last().toStdString();
    }
    // The same line opens with settings it takes.
    link.Setta_porta(pty.path(), 9600);
    EXPECT_TRUE(link.Open());
}

TEST_F(LinkOverOwnPty, LineGoneDuringAWaitEndsItAtOnceAndCostsNothingAfter)
{
    ASSERT_TRUE(link.Open());
    link.setMaxTentativi(3);
    link.setMilliSecTimeOut(5000);
    // The other end closes 300 ms into a 5000 ms wait, and the wait must end well before the first
    // resend would go.
    QTimer::singleShot(300, [this] { pty.closeOtherEnd(); });
    QElapsedTimer wall;
    wall.start();
    EXPECT_FALSE(link.Crea_Invia_Domanda({"ID"}));
    // Well before the first resend was due.
    EXPECT_LT(wall.elapsed(), 5000);
    const QByteArray text = "Errore durante l'invio sulla porta " + portName();
    EXPECT_EQ(link.MessageError(), text);
    EXPECT_EQ(errors, QByteArrayList({"OPA-(ID): " + text}));
    EXPECT_EQ(types, std::vector<int>({1}));
    EXPECT_FALSE(link.Comport().Connected());
    // Once the port has closed, 2 s of event processing must cost under 0.05 s of processor time,
    // so nothing spins on the hung-up descriptor.
    EXPECT_LT(processorTimeOver(2000), 0.05);
}

TEST_F(LinkOverOwnPty, LineGoneWhileIdleClosesThePortAndCostsNothing)
{
    ASSERT_TRUE(link.Open());
    // The hang-up happens with no exchange running, and only event processing can find it.
    pty.closeOtherEnd();
    EXPECT_LT(processorTimeOver(2000), 0.05);
    EXPECT_FALSE(link.Comport().Connected());
    EXPECT_FALSE(link.Crea_Invia_Domanda({"ID"}));
    EXPECT_EQ(link.MessageError(), "Impossibile aprire la porta " + portName());
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(LinkOverOwnPty, ByteWrittenAfterTheLineWentIsNotCountedAsSent)
{
    ASSERT_TRUE(link.Open());
    pty.closeOtherEnd();
    // No event has run since: the driver learns of it from the write itself.
    EXPECT_FALSE(link.Comport().SendByte('x'));
}

TEST(LinkOverPtyFreed, LinkFreedByItsOwnAnswerHandler)
{
    InstrumentSim sim("OPA");
    if (!sim.start())
        GTEST_SKIP_UNLESS_REQUIRED(kestrova_test::kNoPseudoTerminal);
    // Allocated on the heap because its own answer handler deletes it.
    auto* link = new TCONNECTAPPA;
    link->setStrumento("OPA");
    link->setMilliSecTimeOut(2000);
    link->Setta_porta(sim.portPath(), 9600);
    ASSERT_TRUE(link->Open());
    bool freed = false;
    QByteArray seenAfterFree;
    // The note is captured by value in the handler. Copying it after delete l shows the captures
    // stay readable for the rest of the call.
    const QByteArray note(200, 'x');
    // Frees the link, its driver and port inside the port's own read notification,
    // then goes on with its own captures, which the link's handler member held.
    link->OnCommandReceive = [&freed, &seenAfterFree, note](TCONNECTAPPA* l, const QByteArrayList&) {
        freed = true;
        delete l;
        seenAfterFree = note;
    };
    // The exchange reports failure, and the test runs on without touching the freed link.
    EXPECT_FALSE(link->Crea_Invia_Domanda({"ID"}));
    EXPECT_TRUE(freed);
    EXPECT_EQ(seenAfterFree, note);
    // Whatever the port left for later runs now.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

TEST(LinkOverPtyValidated, TheSimulatorsAnswersPassValidation)
{
    // Two instrument kinds, each with the commands it answers beyond ID and VA. Validation is on,
    // so any field the link rejects fails the test.
    const std::pair<QByteArray, QByteArrayList> kinds[] = {
        {"OPA", {"ST", "AZ"}},
        {"RPM", {"VE", "TO", "TP", "ST"}},
    };
    for (const auto& [kind, others] : kinds) {
        SCOPED_TRACE(kind.constData());
        InstrumentSim sim(kind);
        if (!sim.start())
            GTEST_SKIP_UNLESS_REQUIRED(kestrova_test::kNoPseudoTerminal);
        TCONNECTAPPA link;
        link.setStrumento(kind);
        link.setVerificaComando(true);
        link.setMilliSecTimeOut(2000);
        link.Setta_porta(sim.portPath(), 9600);
        ASSERT_TRUE(link.Open());
        QByteArrayList errors;
        link.onErrore = [&errors](TCONNECTAPPA*, const QByteArray& text, quint8) { errors << text; };
        EXPECT_TRUE(link.Crea_Invia_Domanda({"ID"}));
        EXPECT_EQ(link.LEGGIVALORE("DATASCAD"), sim.values().DATASCAD);
        EXPECT_TRUE(link.Crea_Invia_Domanda({"VA"}));
        EXPECT_EQ(link.LEGGIVALORE("MISURA"), sim.values().MISURA);
        for (const QByteArray& command : others)
            EXPECT_TRUE(link.Crea_Invia_Domanda({command})) << command.constData();
        EXPECT_TRUE(errors.isEmpty()) << errors.join('|').toStdString();
    }
}

TEST(InstrumentSimTest, StopsWhileNobodyReadsItsAnswer)
{
    InstrumentSim sim("OPA");
    if (!sim.start())
        GTEST_SKIP_UNLESS_REQUIRED(kestrova_test::kNoPseudoTerminal);
    InstrumentSim::Script s;
    s.garbage = QByteArray(1 << 20, 'x');   // far more than the line holds
    sim.setScript(s);
    // The test writes a raw ID request and closes its end at once, so nobody reads the oversized
    // answer.
    const int fd = ::open(sim.portPath().toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    const QByteArray request = mctc::frame({"OPA", "1", "ID"});
    ASSERT_EQ(::write(fd, request.constData(), size_t(request.size())), request.size());
    ::close(fd);
    // Polls for up to 200 × 10 ms = 2 s until the simulator has taken the request.
    for (int i = 0; i < 200 && sim.requestCount() == 0; ++i)
        QThread::msleep(10);
    ASSERT_EQ(sim.requestCount(), 1);
    // A stop that blocked on the full line would hang here until the test's own time-out.
    sim.stop();
}

TEST(SerialDriverOverPty, BytesSentReachTheLineAtFlush)
{
    PtyPair pty;
    if (!pty.made())
        GTEST_SKIP_UNLESS_REQUIRED(kestrova_test::kNoPseudoTerminal);
    // The driver is used alone, without a link. Bytes queued by SendByte must come out at Flush in
    // the order they were sent.
    auto driver = createSerialDriver();
    driver->setPortName(prefixedPortName(pty.path()));
    ASSERT_TRUE(driver->Connect());
    const QByteArray request = mctc::frame({"OPA", "1", "ID"});
    for (const char b : request)
        ASSERT_TRUE(driver->SendByte(b));
    ASSERT_TRUE(driver->Flush());
    // Both sides are compared as spaced hex, so a mismatch prints readable bytes.
    EXPECT_EQ(pty.read(int(request.size())).toHex(' '), request.toHex(' '));
}

// A pseudo-terminal has no modem lines: that is expected, and no warning.
TEST(SerialDriverOverPty, APseudoTerminalsRefusedModemLinesAreNoWarning)
{
    PtyPair pty;
    if (!pty.made())
        GTEST_SKIP_UNLESS_REQUIRED(kestrova_test::kNoPseudoTerminal);
    // Debug output is turned on so the refused modem lines show as debug lines. There must be
    // exactly two, DTR then RTS, and no warning.
    const ScopedLogRules rules(QStringLiteral("kestrova.serial.debug=true"));
    LogCapture log;
    auto driver = createSerialDriver();
    driver->setPortName(prefixedPortName(pty.path()));
    driver->setHwFlow(1);   // RTS held on
    ASSERT_TRUE(driver->Connect());
    const QStringList warnings = log.warnings("kestrova.serial");
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join('|').toStdString();
    const QStringList debug = log.lines("kestrova.serial", QtDebugMsg);
    ASSERT_EQ(debug.size(), 2) << debug.join('|').toStdString();
    EXPECT_TRUE(debug[0].contains(QLatin1String("refused DTR on"))) << debug[0].toStdString();
    EXPECT_TRUE(debug[1].contains(QLatin1String("refused RTS on"))) << debug[1].toStdString();
}

TEST(SerialDriverOverPty, OpensAPseudoTerminalWhateverItRefuses)
{
    InstrumentSim sim("RPM");
    if (!sim.start())
        GTEST_SKIP_UNLESS_REQUIRED(kestrova_test::kNoPseudoTerminal);
    auto driver = createSerialDriver();
    driver->setPortName("\\\\.\\" + sim.portPath());
    // A pseudo-terminal has no modem lines: setting DTR and RTS fails there.
    for (const bool dtr : {true, false}) {
        for (const int hwFlow : {0, 1, 2}) {
            SCOPED_TRACE(testing::Message() << "DTR " << dtr << ", hardware flow " << hwFlow);
            driver->setHwFlow(hwFlow);
            driver->EnableDTROnOpen = dtr;
            EXPECT_TRUE(driver->Connect());
            EXPECT_TRUE(driver->Connected());
            EXPECT_TRUE(driver->Connect());
            driver->Disconnect();
            EXPECT_FALSE(driver->Connected());
        }
    }

    // A path that does not exist fails Connect, and SendByte then fails as well, since no port is
    // open.
    driver->setPortName("\\\\.\\/dev/kestrova-no-such-port");
    EXPECT_FALSE(driver->Connect());
    EXPECT_FALSE(driver->Connected());
    EXPECT_FALSE(driver->SendByte('x'));
}

} // namespace
