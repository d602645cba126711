#pragma once

#include <QLoggingCategory>

// The instrument link's diagnostics (see LogCategories.h).
Q_DECLARE_LOGGING_CATEGORY(lcLink)      // "kestrova.link": the instrument link; at debug, its frames
Q_DECLARE_LOGGING_CATEGORY(lcSearch)    // "kestrova.search": the port search
