#pragma once

#include <QApplication>

// The application. Handlers guard themselves (ErrorGuard.h); notify() is the
// last resort for an error that still reaches the event loop: it goes to the
// general error report, and the program goes on.
class StationApplication : public QApplication {
    Q_OBJECT
public:
    StationApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;
};
