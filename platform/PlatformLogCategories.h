#pragma once

#include <QLoggingCategory>

// The diagnostics of the platform's port and widgets (see LogCategories.h).
Q_DECLARE_LOGGING_CATEGORY(lcSerial)    // "kestrova.serial": the serial driver
Q_DECLARE_LOGGING_CATEGORY(lcLayout)    // "kestrova.layout": the proportional re-layout
