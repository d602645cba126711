/*
 * Defines both test logging categories, enabled by default for warnings and above.
 */
#include "TestLogCategories.h"

Q_LOGGING_CATEGORY(lcTest, "kestrova.test", QtWarningMsg)
Q_LOGGING_CATEGORY(lcResult, "kestrova.result", QtWarningMsg)
