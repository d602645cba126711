/*
 * Defines the two link logging categories, both showing only warnings and above by default.
 */
#include "LinkLogCategories.h"

Q_LOGGING_CATEGORY(lcLink, "kestrova.link", QtWarningMsg)
Q_LOGGING_CATEGORY(lcSearch, "kestrova.search", QtWarningMsg)
