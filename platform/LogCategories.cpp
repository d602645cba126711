/*
 * Defines the categories the header declares, all under one prefix, each showing warnings and
 * above until logging rules enable lower levels.
 */
#include "LogCategories.h"

Q_LOGGING_CATEGORY(lcLink, "kestrova.link", QtWarningMsg)
Q_LOGGING_CATEGORY(lcSerial, "kestrova.serial", QtWarningMsg)
Q_LOGGING_CATEGORY(lcSearch, "kestrova.search", QtWarningMsg)
Q_LOGGING_CATEGORY(lcStation, "kestrova.station", QtWarningMsg)
Q_LOGGING_CATEGORY(lcLayout, "kestrova.layout", QtWarningMsg)
Q_LOGGING_CATEGORY(lcTest, "kestrova.test", QtWarningMsg)
Q_LOGGING_CATEGORY(lcResult, "kestrova.result", QtWarningMsg)
