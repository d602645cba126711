/*
 * Checks the key hook chain against a real, shown window with a focused line edit. Hooks run
 * newest first, and each key down reaches each hook once. EndDispatch hides the event from older
 * hooks but not from the target widget. A key taken by a shortcut is still seen, while keys sent
 * to a message box are not. The tests rely on ScopedEventHook ending its hook when destroyed, so
 * scope alone decides which hooks are live, even when a hook is removed while a dispatch is
 * running.
 */
#include "EventHookHub.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QShortcut>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

struct Seen {
    QList<int> keys;
};

// Records the key of both ShortcutOverride and KeyPress events and answers with the given result.
// Two clicks are expected to record exactly two keys, so each key down reaches a hook as only one
// of the two event types.
EventHookHub::Hook keyRecorder(Seen& seen, EventHookHub::Result result = EventHookHub::Continue)
{
    return [&seen, result](QObject*, QEvent* event) {
        if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)
            seen.keys << static_cast<QKeyEvent*>(event)->key();
        return result;
    };
}

class HookHubTest : public ::testing::Test {
protected:
    // Showing and activating the window, focusing the edit and processing pending events lets the
    // QTest key clicks go through normal focus handling.
    void SetUp() override
    {
        m_window.resize(200, 100);
        m_edit = new QLineEdit(&m_window);
        m_window.show();
        m_window.activateWindow();
        m_edit->setFocus();
        QApplication::processEvents();
    }
    QWidget m_window;
    QLineEdit* m_edit = nullptr;
};

} // namespace

TEST_F(HookHubTest, NewestHookFirstAndEachKeyDownOnce)
{
    Seen older, newer;
    QList<int> order;
    ScopedEventHook a([&](QObject* o, QEvent* e) {
        if (e->type() == QEvent::KeyPress || e->type() == QEvent::ShortcutOverride)
            order << 1;
        return keyRecorder(older)(o, e);
    });
    ScopedEventHook b([&](QObject* o, QEvent* e) {
        if (e->type() == QEvent::KeyPress || e->type() == QEvent::ShortcutOverride)
            order << 2;
        return keyRecorder(newer)(o, e);
    });
    QTest::keyClick(m_edit, Qt::Key_A);
    QTest::keyClick(m_edit, Qt::Key_A);
    EXPECT_EQ(newer.keys, (QList<int>{Qt::Key_A, Qt::Key_A}));
    EXPECT_EQ(older.keys, newer.keys);
    // Each click reaches hook b, the newer one, before hook a, so two clicks give 2, 1, 2, 1.
    EXPECT_EQ(order, (QList<int>{2, 1, 2, 1}));
}

TEST_F(HookHubTest, EndingTheDispatchHidesTheEventFromOlderHooksOnly)
{
    Seen older, newer;
    ScopedEventHook a(keyRecorder(older));
    ScopedEventHook b(keyRecorder(newer, EventHookHub::EndDispatch));
    QTest::keyClicks(m_edit, "12");
    EXPECT_EQ(newer.keys, (QList<int>{Qt::Key_1, Qt::Key_2}));
    EXPECT_TRUE(older.keys.isEmpty());
    EXPECT_EQ(m_edit->text(), "12");   // the target still gets it
}

TEST_F(HookHubTest, AKeyTakenByAShortcutIsStillSeen)
{
    Seen seen;
    ScopedEventHook a(keyRecorder(seen));
    int fired = 0;
    QShortcut shortcut(QKeySequence(Qt::Key_F3), &m_window);
    QObject::connect(&shortcut, &QShortcut::activated, [&] { ++fired; });
    // F3 fires the shortcut once, and the hook still records it once.
    QTest::keyClick(m_edit, Qt::Key_F3);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(seen.keys, QList<int>{Qt::Key_F3});
}

TEST_F(HookHubTest, MessageBoxesAreNotShownToHooks)
{
    Seen seen;
    ScopedEventHook a(keyRecorder(seen));
    QMessageBox box(QMessageBox::NoIcon, "", "Impossibile determinare le porte", QMessageBox::Ok);
    box.show();
    QApplication::processEvents();
    // Escape goes to the message box, whose events are kept from the hooks.
    QTest::keyClick(&box, Qt::Key_Escape);
    EXPECT_TRUE(seen.keys.isEmpty());
}

TEST_F(HookHubTest, RemovedHooksSeeNothing)
{
    Seen seen;
    {
        ScopedEventHook a(keyRecorder(seen));
        // Other hooks may already be registered in the application, so only a lower bound is
        // checked.
        EXPECT_GE(EventHookHub::instance().count(), 1);
    }
    QTest::keyClick(m_edit, Qt::Key_B);
    EXPECT_TRUE(seen.keys.isEmpty());
}

TEST_F(HookHubTest, AHookRemovedDuringTheDispatchIsNotCalled)
{
    // A newer screen's hook closes an older screen, whose hook goes with it.
    Seen seen;
    auto older = std::make_unique<ScopedEventHook>(keyRecorder(seen));
    ScopedEventHook newer([&older](QObject*, QEvent* event) {
        if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress)
            older.reset();
        return EventHookHub::Continue;
    });
    QTest::keyClick(m_edit, Qt::Key_C);
    EXPECT_FALSE(older);
    EXPECT_TRUE(seen.keys.isEmpty());
}
