#pragma once

#include <QLoggingCategory>

// Our own diagnostics (not the protocol's log files). Warnings and above are
// shown by default; QT_LOGGING_RULES turns on the rest, e.g.
// "kestrova.serial.info=true". Each module declares the categories it logs
// with; this one is shared by the station, which links no widget, and the
// layers above it.
Q_DECLARE_LOGGING_CATEGORY(lcStation)   // "kestrova.station": the station, its screens and the general error report
