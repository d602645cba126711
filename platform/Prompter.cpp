#include "Prompter.h"

#include <QApplication>
#include <QPointer>

namespace {

PromptHandler& currentHandler()
{
    static PromptHandler handler;
    return handler;
}

} // namespace

QMessageBox::StandardButton prompt(const PromptRequest& request)
{
    if (const PromptHandler& handler = currentHandler())
        return handler(request);
    // Without a window manager nothing hands the keyboard back when the box
    // goes: the window that had it takes it back.
    QPointer<QWidget> back = QApplication::activeWindow();
    if (!back && request.parent)
        back = request.parent->window();
    QMessageBox box(request.icon, request.caption, request.text, request.buttons, request.parent);
    const auto answer = QMessageBox::StandardButton(box.exec());
    if (back && back->isVisible())
        back->activateWindow();
    return answer;
}

void showMessage(const QString& text, QWidget* parent)
{
    PromptRequest request;
    request.text = text;
    request.parent = parent;
    prompt(request);
}

ScopedPromptHandler::ScopedPromptHandler(PromptHandler handler)
    : m_previous(std::move(currentHandler()))
{
    currentHandler() = std::move(handler);
}

ScopedPromptHandler::~ScopedPromptHandler()
{
    currentHandler() = std::move(m_previous);
}
