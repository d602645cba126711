#pragma once

#include <QLoggingCategory>

// The test's diagnostics (see LogCategories.h).
Q_DECLARE_LOGGING_CATEGORY(lcTest)      // "kestrova.test": the test screen and its sequence
Q_DECLARE_LOGGING_CATEGORY(lcResult)    // "kestrova.result": the result file, hand-over and report
