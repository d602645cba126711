#pragma once

// A test whose precondition this machine lacks (a pseudo-terminal, a locale, a
// tool, a mount of its own, an installed station) skips where a developer runs
// it, and fails where KESTROVA_REQUIRE_ALL=1 says that every precondition is
// there (scripts/test sets it): a machine that cannot run a test then fails
// loudly instead of passing on nothing.
//
// Used as a statement: GTEST_SKIP_UNLESS_REQUIRED(why) in a GoogleTest test or
// its SetUp, QSKIP_UNLESS_REQUIRED(why) in a Qt Test function; `why` is a
// const char*.

#include <QtGlobal>

namespace kestrova_test {

inline bool everyPreconditionRequired()
{
    return qEnvironmentVariableIntValue("KESTROVA_REQUIRE_ALL") == 1;
}

inline constexpr char kRequiredHere[] = " (KESTROVA_REQUIRE_ALL=1: this machine should have it)";
inline constexpr char kNoPseudoTerminal[] = "no pseudo-terminal can be made here";

} // namespace kestrova_test

#define GTEST_SKIP_UNLESS_REQUIRED(why)                                         \
    do {                                                                        \
        if (::kestrova_test::everyPreconditionRequired())                       \
            GTEST_FAIL() << (why) << ::kestrova_test::kRequiredHere;            \
        else                                                                    \
            GTEST_SKIP() << (why);                                              \
    } while (false)

#define QSKIP_UNLESS_REQUIRED(why)                                              \
    do {                                                                        \
        if (::kestrova_test::everyPreconditionRequired())                       \
            QFAIL(qPrintable(QString::fromLocal8Bit(why)                        \
                             + QLatin1String(::kestrova_test::kRequiredHere))); \
        else                                                                    \
            QSKIP(why);                                                         \
    } while (false)
