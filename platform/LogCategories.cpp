#include "LogCategories.h"

Q_LOGGING_CATEGORY(lcLink, "kestrova.link", QtWarningMsg)
Q_LOGGING_CATEGORY(lcSerial, "kestrova.serial", QtWarningMsg)
Q_LOGGING_CATEGORY(lcSearch, "kestrova.search", QtWarningMsg)
Q_LOGGING_CATEGORY(lcStation, "kestrova.station", QtWarningMsg)
