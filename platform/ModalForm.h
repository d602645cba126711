#pragma once

#include <QWidget>

// Modal results of the forms.
enum ModalResult : int { mrNone = 0, mrOk = 1, mrCancel = 2 };

// A window that can be shown modally with our own loop: showModal() runs
// onShow(), fills the screen when the window is maximised, shows it, runs onActivate() once, processes events until the
// modal result is set, hides it and returns the result. No Qt modality: the
// windows visible when it opens take no input while it runs; windows shown
// later stay usable. What onShow() or onActivate() throws leaves showModal()
// (the window hidden again), so the opener handles it; a modal result they set
// is cleared before the loop starts.
class ModalForm : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int modalResult READ modalResult WRITE setModalResult)
public:
    explicit ModalForm(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::Window);

    int showModal();
    bool inModalLoop() const { return m_inModalLoop; }

    int modalResult() const { return m_modalResult; }
    // Only records the result; the modal loop ends when control is back in it.
    void setModalResult(int result) { m_modalResult = result; }

    // The nearest form holding w (w itself included) within w's window, or null.
    static ModalForm* formOf(QWidget* w);

protected:
    // The screen's show and activation handlers, called directly by showModal().
    virtual void onShow() {}
    virtual void onActivate() {}
    // Closing by the window frame while modal cancels the form.
    void closeEvent(QCloseEvent* event) override;

private:
    class InputBlocker;
    int m_modalResult = mrNone;
    bool m_inModalLoop = false;
};

// Gives a maximised window the whole available area of its screen at once, as
// a window manager would; without one (a station's bare X server) nothing else
// does. Called after the window's show handler, before it is on screen, so the
// window's first re-layout follows what that handler set up.
void fillScreenWhenMaximised(QWidget* window);
