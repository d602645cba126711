#include "ErrorGuard.h"

#include "LogCategories.h"
#include "Prompter.h"

#include <QCoreApplication>
#include <QScopedValueRollback>
#include <QStringList>

namespace {

// A message box with the error's text, captioned with the program's name.
void showErrorBox(const QString& text)
{
    // An error raised while its own report is showing is not reported again,
    // so that a failing repaint cannot stack message boxes without end.
    static bool reporting = false;
    if (reporting) {
        qCWarning(lcStation).noquote() << text;
        return;
    }
    const QScopedValueRollback<bool> busy(reporting, true);
    PromptRequest request;
    request.text = text;
    request.caption = QCoreApplication::applicationName();
    request.icon = QMessageBox::Critical;
    prompt(request);
}

GeneralErrorReport& currentReport()
{
    static GeneralErrorReport report = showErrorBox;
    return report;
}

} // namespace

void reportGeneralError(const QString& text)
{
    try {
        if (currentReport())
            currentReport()(text);
    } catch (...) {
        // The report itself failed: nothing may leave here.
        qCWarning(lcStation).noquote() << text;
    }
}

GeneralErrorReport setGeneralErrorReport(GeneralErrorReport report)
{
    return std::exchange(currentReport(), std::move(report));
}

QString errorText(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("Errore sconosciuto");
    }
}

bool guarded(const std::function<void()>& f) noexcept
{
    try {
        f();
        return true;
    } catch (...) {
        reportGeneralError(errorText(std::current_exception()));
        return false;
    }
}

ScopedGeneralErrorReport::ScopedGeneralErrorReport()
    : m_previous(setGeneralErrorReport([this](const QString& text) { reported << text; }))
{
}

ScopedGeneralErrorReport::~ScopedGeneralErrorReport()
{
    setGeneralErrorReport(std::move(m_previous));
}
