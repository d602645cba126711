#pragma once

#include <QLoggingCategory>

// Our own diagnostics (not the protocol's log files). Warnings and above are
// shown by default; QT_LOGGING_RULES turns on the rest, e.g.
// "kestrova.serial.info=true".
Q_DECLARE_LOGGING_CATEGORY(lcLink)      // "kestrova.link": the instrument link; at debug, its frames
Q_DECLARE_LOGGING_CATEGORY(lcSerial)    // "kestrova.serial": the serial driver
Q_DECLARE_LOGGING_CATEGORY(lcSearch)    // "kestrova.search": the port search
Q_DECLARE_LOGGING_CATEGORY(lcStation)   // "kestrova.station": the station and its screens
Q_DECLARE_LOGGING_CATEGORY(lcLayout)    // "kestrova.layout": the proportional re-layout
Q_DECLARE_LOGGING_CATEGORY(lcTest)      // "kestrova.test": the test screen and its sequence
Q_DECLARE_LOGGING_CATEGORY(lcResult)    // "kestrova.result": the result file, hand-over and report
