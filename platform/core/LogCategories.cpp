/*
 * Defines the shared diagnostics category, off below warnings by default.
 */
#include "LogCategories.h"

Q_LOGGING_CATEGORY(lcStation, "kestrova.station", QtWarningMsg)
