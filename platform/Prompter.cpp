#include "Prompter.h"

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
    QMessageBox box(request.icon, request.caption, request.text, request.buttons, request.parent);
    return QMessageBox::StandardButton(box.exec());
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
