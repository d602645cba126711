#include "ModalForm.h"

#include "Timebase.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPointer>
#include <QScopeGuard>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <stdexcept>
#include <vector>

namespace {

// Bound of one sleep of the modal loop; any event wakes it earlier.
constexpr qint64 kLoopWakeMs = 500;

bool isInputEvent(QEvent::Type type)
{
    switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
        return true;
    default:
        return false;
    }
}

// True when w is form or lies below it, across window boundaries (popups, dialogs it owns).
bool heldBy(const QWidget* w, const QWidget* form)
{
    for (; w; w = w->parentWidget()) {
        if (w == form)
            return true;
    }
    return false;
}

} // namespace

// While a form is modal, the windows that were visible when it opened take no
// input, and activating one of them brings the form back to the front.
class ModalForm::InputBlocker : public QObject {
public:
    explicit InputBlocker(ModalForm* form)
        : m_form(form)
    {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && w != form->window() && !heldBy(w, form))
                m_blocked.emplace_back(w);
        }
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (!watched->isWidgetType())
            return false;
        QWidget* window = static_cast<QWidget*>(watched)->window();
        if (!isBlocked(window))
            return false;
        // Every widget of an activated window sees the activation: act once, on the window.
        if (event->type() == QEvent::WindowActivate && watched == window && m_form) {
            QTimer::singleShot(0, m_form, [form = m_form] {
                if (form && form->inModalLoop()) {
                    form->raise();
                    form->activateWindow();
                }
            });
            return false;
        }
        // A key typed ahead can still reach the window active before: taken as
        // a plain key, it fires none of that window's shortcuts, and is dropped.
        if (event->type() == QEvent::ShortcutOverride)
            event->accept();
        return isInputEvent(event->type());
    }

private:
    bool isBlocked(const QWidget* window) const
    {
        return std::any_of(m_blocked.begin(), m_blocked.end(),
                           [window](const QPointer<QWidget>& w) { return w == window; });
    }

    QPointer<ModalForm> m_form;
    std::vector<QPointer<QWidget>> m_blocked;
};

ModalForm::ModalForm(QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
}

int ModalForm::showModal()
{
    if (m_inModalLoop)
        throw std::logic_error("showModal: the form is already shown modally");

    QPointer<ModalForm> self(this);
    InputBlocker blocker(this);

    // However the loop ends: out of the loop, hidden, and the window that was
    // active before is active again.
    const auto leaveLoop = qScopeGuard([self, previouslyActive = QPointer<QWidget>(QApplication::activeWindow())] {
        if (!self)
            return;
        self->m_inModalLoop = false;
        self->hide();
        if (previouslyActive && previouslyActive->isVisible())
            previouslyActive->activateWindow();
    });

    m_modalResult = mrNone;
    m_inModalLoop = true;
    onShow();
    fillScreenWhenMaximised(this);
    show();
    activateWindow();
    repaint();
    onActivate();
    // A result set while showing or activating does not count.
    if (self)
        m_modalResult = mrNone;

    while (self && self->m_modalResult == mrNone)
        timebase().waitForEvents(kLoopWakeMs);
    return self ? self->m_modalResult : int(mrCancel);
}

ModalForm* ModalForm::formOf(QWidget* w)
{
    // Within w's own window only: a window owned by a form is not that form.
    for (; w; w = w->parentWidget()) {
        if (auto* form = qobject_cast<ModalForm*>(w))
            return form;
        if (w->isWindow())
            break;
    }
    return nullptr;
}

void ModalForm::closeEvent(QCloseEvent* event)
{
    if (m_inModalLoop) {
        m_modalResult = mrCancel;
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void fillScreenWhenMaximised(QWidget* window)
{
    if (!(window->windowState() & Qt::WindowMaximized))
        return;
    QScreen* screen = window->screen();
    if (!screen)
        return;
    window->setGeometry(screen->availableGeometry());
    // The window stays maximised, whatever setting its geometry did to the state.
    window->setWindowState(window->windowState() | Qt::WindowMaximized);
}
