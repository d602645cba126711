#include "LogLine.h"

#include <QByteArray>
#include <QLoggingCategory>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

Q_LOGGING_CATEGORY(lcProbe, "kestrova.probe", QtWarningMsg)

// What the program does at its start, then one warning on standard error.
void startAndWarn()
{
    setDefaultMessagePattern();
    qCWarning(lcProbe) << "one warning";
    std::_Exit(0);
}

} // namespace

// Each line carries the time to the millisecond, unless QT_MESSAGE_PATTERN says otherwise.
TEST(MessagePattern, TimeToTheMillisecondUnlessTheEnvironmentSetsAPattern)
{
    // Each case in a fresh process, which reads QT_MESSAGE_PATTERN at its first message.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case { const char* environment; const char* line; };
    const Case cases[] = {
        {nullptr, "(^|\n)[0-2][0-9]:[0-5][0-9]:[0-5][0-9]\\.[0-9]{3} kestrova\\.probe: one warning\n"},
        {"%{category}|%{message}", "(^|\n)kestrova\\.probe\\|one warning\n"},
    };
    const bool wasSet = qEnvironmentVariableIsSet("QT_MESSAGE_PATTERN");
    const QByteArray was = qgetenv("QT_MESSAGE_PATTERN");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.environment ? c.environment : "(unset)");
        if (c.environment)
            qputenv("QT_MESSAGE_PATTERN", c.environment);
        else
            qunsetenv("QT_MESSAGE_PATTERN");
        EXPECT_EXIT(startAndWarn(), testing::ExitedWithCode(0), c.line);
    }
    if (wasSet)
        qputenv("QT_MESSAGE_PATTERN", was);
    else
        qunsetenv("QT_MESSAGE_PATTERN");
}
