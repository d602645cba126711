/*
 * Warnings and above are logged by default; lower levels must be enabled.
 */
#include "PlatformLogCategories.h"

Q_LOGGING_CATEGORY(lcSerial, "kestrova.serial", QtWarningMsg)
Q_LOGGING_CATEGORY(lcLayout, "kestrova.layout", QtWarningMsg)
