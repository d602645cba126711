#include "ErrorGuard.h"

#include "LogCapture.h"

#include <gtest/gtest.h>

#include <stdexcept>

// An error whose report cannot be shown is not lost: it goes to the station's diagnostics.
TEST(ErrorGuard, ErrorWhoseReportFailsGoesToTheDiagnostics)
{
    const GeneralErrorReport previous =
        setGeneralErrorReport([](const QString&) { throw std::runtime_error("no screen"); });
    LogCapture log;
    EXPECT_FALSE(guarded([] { throw std::runtime_error("Tabella \"LIMITI\" non aperta"); }));
    setGeneralErrorReport(previous);
    EXPECT_EQ(log.warnings("kestrova.station"), QStringList{QStringLiteral("Tabella \"LIMITI\" non aperta")});
}
