#include "StationApplication.h"

#include "Prompter.h"
#include "SerialDriver.h"

#include <QScopedValueRollback>

StationApplication::StationApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
    // Errors of the instruments' receive handlers come here too.
    SerialDriver::setErrorReport([](const std::exception& e) { reportError(QString::fromUtf8(e.what())); });
}

bool StationApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        reportError(QString::fromUtf8(e.what()));
    } catch (...) {
        reportError(QStringLiteral("Errore sconosciuto"));
    }
    return true;
}

void StationApplication::reportError(const QString& text)
{
    // An error raised while its own report is showing is not reported again,
    // so that a failing repaint cannot stack message boxes without end.
    static bool reporting = false;
    if (reporting) {
        qWarning("%s", qPrintable(text));
        return;
    }
    const QScopedValueRollback<bool> guard(reporting, true);
    PromptRequest request;
    request.text = text;
    request.caption = QCoreApplication::applicationName();
    request.icon = QMessageBox::Critical;
    prompt(request);
}
