#include "EventHookHub.h"

#include "ErrorGuard.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QWidget>
#include <algorithm>

namespace {

bool insideMessageBox(QObject* target)
{
    auto* widget = qobject_cast<QWidget*>(target);
    if (!widget)
        return false;
    return qobject_cast<QMessageBox*>(widget->window()) != nullptr;
}

} // namespace

EventHookHub& EventHookHub::instance()
{
    static EventHookHub* hub = new EventHookHub;
    return *hub;
}

EventHookHub::EventHookHub()
{
    if (QCoreApplication::instance())
        QCoreApplication::instance()->installEventFilter(this);
}

int EventHookHub::add(Hook hook)
{
    m_hooks.push_back({m_nextId, std::move(hook)});
    return m_nextId++;
}

void EventHookHub::remove(int id)
{
    m_hooks.erase(std::remove_if(m_hooks.begin(), m_hooks.end(),
                                 [id](const Entry& e) { return e.id == id; }),
                  m_hooks.end());
}

bool EventHookHub::eventFilter(QObject* watched, QEvent* event)
{
    if (m_hooks.empty() || insideMessageBox(watched))
        return false;

    if ((event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)
        && !firstSightOfKey(watched, event))
        return false;

    // Hooks may add or remove hooks: walk a copy, newest first, and skip a hook
    // removed meanwhile (its screen is gone).
    const std::vector<Entry> hooks = m_hooks;
    for (auto it = hooks.rbegin(); it != hooks.rend(); ++it) {
        if (!contains(it->id))
            continue;
        Result result = Continue;
        guarded([&] { result = it->hook(watched, event); });
        if (result == EndDispatch)
            break;
    }
    return false;
}

bool EventHookHub::contains(int id) const
{
    return std::any_of(m_hooks.begin(), m_hooks.end(), [id](const Entry& e) { return e.id == id; });
}

// A key press reaches the application first as a shortcut override, then
// (unless a shortcut took it) as a key press, each time once per object it
// climbs through. Only the first sight at the focus object counts.
bool EventHookHub::firstSightOfKey(QObject* watched, QEvent* event)
{
    QObject* focus = QGuiApplication::focusObject();
    if (focus ? watched != focus : !(watched->isWidgetType() && static_cast<QWidget*>(watched)->isWindow()))
        return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (event->type() == QEvent::ShortcutOverride) {
        m_overriddenKey = key;
        return true;
    }
    if (m_overriddenKey == key) {
        m_overriddenKey = 0;
        return false;
    }
    return true;
}

ScopedEventHook::ScopedEventHook(EventHookHub::Hook hook)
    : m_id(EventHookHub::instance().add(std::move(hook)))
{
}

ScopedEventHook::~ScopedEventHook()
{
    EventHookHub::instance().remove(m_id);
}

bool isKeyDown(const QEvent* event)
{
    return event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride;
}

bool isEscapeForScreen(const QEvent* event)
{
    return isKeyDown(event) && static_cast<const QKeyEvent*>(event)->key() == Qt::Key_Escape
        && !QApplication::activePopupWidget();
}
