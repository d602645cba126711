#pragma once

// A QVERIFY or QCOMPARE that fails inside a helper returns from the helper
// only, and the test would run on past the failure. After each call of such a
// helper the test returns as well:
//
//     CHECKED(checkSummary(t, "R"));            // a void helper
//     auto screen = s.connectedScreen();        // one that returns a value
//     RETURN_IF_FAILED();

#include <QTest>

#define RETURN_IF_FAILED()                      \
    do {                                        \
        if (QTest::currentTestFailed())         \
            return;                             \
    } while (false)

#define CHECKED(call)                           \
    do {                                        \
        call;                                   \
        RETURN_IF_FAILED();                     \
    } while (false)
