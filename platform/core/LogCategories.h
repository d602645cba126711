#pragma once

#include <QLoggingCategory>

// Our own diagnostics (not the protocol's log files). Warnings and above are
// shown by default; QT_LOGGING_RULES turns on the rest, e.g.
// "kestrova.serial.info=true". Each module declares the categories it logs
// with; these are the ones this layer logs with, and the layers above share.
Q_DECLARE_LOGGING_CATEGORY(lcSerial)    // "kestrova.serial": the serial driver
Q_DECLARE_LOGGING_CATEGORY(lcStation)   // "kestrova.station": the station, its screens and the general error report
Q_DECLARE_LOGGING_CATEGORY(lcLayout)    // "kestrova.layout": the proportional re-layout
