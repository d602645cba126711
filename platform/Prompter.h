#pragma once

#include <QMessageBox>
#include <QString>
#include <functional>

// Every message box of the program is shown through here, so that tests can
// answer them. Returns the button pressed; the window that had the keyboard
// before the box has it again.
struct PromptRequest {
    QString text;
    QString caption;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QWidget* parent = nullptr;
};

using PromptHandler = std::function<QMessageBox::StandardButton(const PromptRequest&)>;

QMessageBox::StandardButton prompt(const PromptRequest& request);
// Shorthand: text with an OK button, empty caption.
void showMessage(const QString& text, QWidget* parent = nullptr);

// Replaces the real message box for the current scope (tests).
class ScopedPromptHandler {
public:
    explicit ScopedPromptHandler(PromptHandler handler);
    ~ScopedPromptHandler();
    ScopedPromptHandler(const ScopedPromptHandler&) = delete;
    ScopedPromptHandler& operator=(const ScopedPromptHandler&) = delete;

private:
    PromptHandler m_previous;
};
