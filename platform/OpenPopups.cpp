/*
 * True while Qt reports an active popup widget, such as an open drop-down list.
 */
#include "OpenPopups.h"

#include <QApplication>

bool listOpen()
{
    return QApplication::activePopupWidget() != nullptr;
}
