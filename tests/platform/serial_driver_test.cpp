// Which descriptor is a pseudo-terminal, and how loudly a refused line setting is told.
#include "LogCapture.h"
#include "Preconditions.h"
#include "SerialDriver.h"

#include <gtest/gtest.h>

#include <QTemporaryFile>
#include <fcntl.h>
#include <pty.h>
#include <unistd.h>

namespace {

// Closes its descriptor when the test ends.
struct OwnedFd {
    int fd = -1;
    // Only a valid descriptor is closed, so -1 and failed opens are left alone.
    ~OwnedFd()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

TEST(PseudoTerminal, OnlyThePortSideOfAPseudoTerminalIsOne)
{
    OwnedFd master, slave;
    // openpty gives a pair of ends: the slave is the end a program opens as its port, and the
    // master plays the device.
    if (::openpty(&master.fd, &slave.fd, nullptr, nullptr, nullptr) != 0)
        GTEST_SKIP_UNLESS_REQUIRED(kestrova_test::kNoPseudoTerminal);
    int ends[2] = {-1, -1};
    ASSERT_EQ(::pipe(ends), 0);
    // Each pipe end gets its own owner, so both are closed at the end.
    const OwnedFd readEnd{ends[0]}, writeEnd{ends[1]};
    const OwnedFd null{::open("/dev/null", O_RDWR)};
    ASSERT_GE(null.fd, 0);
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    const struct {
        const char* what;
        int fd;
        bool pseudoTerminal;
    } cases[] = {
        {"the side a program opens as its port", slave.fd, true},
        {"the side that plays the device", master.fd, false},
        {"a character device, /dev/null", null.fd, false},
        {"a pipe", readEnd.fd, false},
        {"a file", file.handle(), false},
        {"no descriptor", -1, false},
    };
    // Only the slave end counts, and -1 is expected to give false rather than an error.
    for (const auto& c : cases)
        EXPECT_EQ(isPseudoTerminal(c.fd), c.pseudoTerminal) << c.what;
}

// The shared rule of the drivers, on its own.
class RuleOnly : public SerialDriver {
public:
    using SerialDriver::applyLineConfig;
    // The overrides do nothing. The class only makes applyLineConfig reachable, and here it is
    // called without any object.
    bool Connect() override { return false; }
    void Disconnect() override {}
    bool Connected() const override { return false; }
    bool SendByte(char) override { return false; }
};

TEST(LineSettingRefused, AModemLineRefusedByAPseudoTerminalIsExpectedElseAWarning)
{
    const struct {
        const char* what;
        LineSetting refused;
        bool pseudoTerminal;
        bool applied;
        QtMsgType level;
    } cases[] = {
        {"DTR, pseudo-terminal", LineSetting::DataTerminalReady, true, true, QtDebugMsg},
        {"RTS, pseudo-terminal", LineSetting::RequestToSend, true, true, QtDebugMsg},
        {"DTR, serial port", LineSetting::DataTerminalReady, false, true, QtWarningMsg},
        {"RTS, serial port", LineSetting::RequestToSend, false, true, QtWarningMsg},
        {"speed, pseudo-terminal", LineSetting::BaudRate, true, false, QtWarningMsg},
        {"parity, serial port", LineSetting::Parity, false, false, QtWarningMsg},
    };
    SerialLineConfig config;
    config.device = QStringLiteral("ttyS0");
    config.requestToSend = true;
    // Debug messages of kestrova.serial are turned on; without them the debug-level refusals on a
    // pseudo-terminal could not be counted.
    const ScopedLogRules rules(QStringLiteral("kestrova.serial.debug=true"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        const bool applied = RuleOnly::applyLineConfig(
            config,
            [&](LineSetting setting, QString& reason) {
                reason = QStringLiteral("refused by the test");
                return setting != c.refused;
            },
            c.pseudoTerminal);
        // A refused DTR or RTS does not make applyLineConfig fail, but a refused speed or parity
        // does.
        EXPECT_EQ(applied, c.applied);
        EXPECT_EQ(log.messages("kestrova.serial").size(), 1);
        // Each case logs exactly one message: at debug level for a modem line refused by a
        // pseudo-terminal, at warning level for any other refusal.
        EXPECT_EQ(log.lines("kestrova.serial", c.level).size(), 1);
    }
}

} // namespace
