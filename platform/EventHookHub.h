#pragma once

#include <QObject>
#include <functional>
#include <vector>

class QEvent;

// The application-event hooks of the screens: one event filter on the
// application with a stack of per-screen hooks, called newest first. A hook
// that returns EndDispatch hides the event from older hooks; the event still
// reaches its target. Events aimed at message boxes are not shown to hooks.
// A key-down is shown once, as ShortcutOverride or KeyPress, whichever comes first.
// A hook that throws is reported by the general error report; the dispatch goes on.
class EventHookHub : public QObject {
    Q_OBJECT
public:
    enum Result { Continue, EndDispatch };
    using Hook = std::function<Result(QObject* target, QEvent* event)>;

    static EventHookHub& instance();

    // Returns an id for remove(). The hook of the screen created last runs first.
    int add(Hook hook);
    void remove(int id);
    int count() const { return int(m_hooks.size()); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    EventHookHub();
    struct Entry { int id; Hook hook; };
    bool firstSightOfKey(QObject* watched, QEvent* event);
    bool contains(int id) const;
    std::vector<Entry> m_hooks;
    int m_overriddenKey = 0;   // key of the last shortcut override, until its key press
    int m_nextId = 1;
};

// Adds a hook for the lifetime of the object (a screen holds one).
class ScopedEventHook {
public:
    explicit ScopedEventHook(EventHookHub::Hook hook);
    ~ScopedEventHook();
    ScopedEventHook(const ScopedEventHook&) = delete;
    ScopedEventHook& operator=(const ScopedEventHook&) = delete;

private:
    int m_id;
};

// A key-down as the hooks see it: a shortcut override or a key press.
bool isKeyDown(const QEvent* event);
// A key-down of Esc that is the screen's: none while a list (a popup) is
// open, since Esc there only closes the list; the next Esc is the screen's.
bool isEscapeForScreen(const QEvent* event);
