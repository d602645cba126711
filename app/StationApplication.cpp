/*
 * An application object whose only addition is an event dispatch that catches any exception
 * escaping a handler, logs the receiver's class and the event type, and reports it.
 */
#include "StationApplication.h"

#include "ErrorGuard.h"
#include "LogCategories.h"

StationApplication::StationApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
}

bool StationApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        // A handler without its guard: the error has already crossed Qt's frames.
        qCWarning(lcStation).nospace() << "an error escaped its handler (" << receiver->metaObject()->className()
                                       << ", event " << event->type() << ")";
        reportGeneralError(errorText(std::current_exception()));
        // The event counts as handled, and the event loop goes on.
        return true;
    }
}
