#include "Prompter.h"

#include <QApplication>
#include <QPointer>

namespace {

PromptHandler& currentHandler()
{
    static PromptHandler handler;
    return handler;
}

// The window to give the keyboard back to once the box has gone: the one that
// has it, else the box's owner, else one of the program's windows on screen
// (a modal screen above it takes the keyboard back from there).
QWidget* keyboardOwner(const PromptRequest& request)
{
    if (QWidget* active = QApplication::activeWindow())
        return active;
    if (request.parent)
        return request.parent->window();
    for (QWidget* w : QApplication::topLevelWidgets()) {
        const Qt::WindowType type = w->windowType();
        if (w->isVisible() && (type == Qt::Window || type == Qt::Dialog) && !qobject_cast<QMessageBox*>(w))
            return w;
    }
    return nullptr;
}

} // namespace

QMessageBox::StandardButton prompt(const PromptRequest& request)
{
    if (const PromptHandler& handler = currentHandler())
        return handler(request);
    // Without a window manager nothing hands the keyboard back when the box goes.
    const QPointer<QWidget> back = keyboardOwner(request);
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
