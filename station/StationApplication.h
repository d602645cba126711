#pragma once

#include <QApplication>

// The application with its general error report: an error that no handler
// catches is shown in a message box with its text, and the program goes on.
class StationApplication : public QApplication {
    Q_OBJECT
public:
    StationApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // The general error report itself: a message box with the error's text.
    static void reportError(const QString& text);
};
