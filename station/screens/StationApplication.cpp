/*
 * Runs every event delivery under the error guard; a delivery that throws returns true.
 */
#include "StationApplication.h"

#include "ErrorGuard.h"

StationApplication::StationApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

bool StationApplication::notify(QObject* receiver, QEvent* event)
{
    bool handled = true;
    guarded([&] { handled = QApplication::notify(receiver, event); });
    return handled;
}
