/*
 * Supplies the clock and event pump behind the program's waits: a real timebase built on a
 * monotonic elapsed timer and Qt's event loop, and a fake one whose clock moves only when waited
 * on, slept or advanced. timebase() returns the timebase installed on this thread, or else a
 * thread-local real one. ScopedTimebase restores the previous one on destruction, so scopes must
 * nest. waitUntil polls its condition through whichever timebase is current.
 */
#include "Timebase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <algorithm>

namespace {

class SystemTimebase : public Timebase {
public:
    SystemTimebase() { m_clock.start(); }

    qint64 nowMs() const override { return m_clock.elapsed(); }
    QDateTime localNow() const override { return QDateTime::currentDateTime(); }

    void processEvents() override { QCoreApplication::processEvents(QEventLoop::AllEvents); }

    void waitForEvents(qint64 maxMs) override
    {
        if (maxMs <= 0) {
            processEvents();
            return;
        }
        // A precise timer bounds the sleep; any other event ends it earlier.
        QTimer deadline;
        deadline.setSingleShot(true);
        deadline.setTimerType(Qt::PreciseTimer);
        // The cap keeps the int conversion from overflowing: a maxMs of 100,000,000,000 becomes
        // 86,400,000.
        deadline.start(int(std::min<qint64>(maxMs, 24 * 3600 * 1000)));
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        deadline.stop();
    }

private:
    QElapsedTimer m_clock;
};

Timebase* systemTimebase()
{
    // Each thread gets its own instance, whose clock starts on that thread's first call.
    static thread_local SystemTimebase tb;
    return &tb;
}

thread_local Timebase* t_current = nullptr;

} // namespace

void Timebase::sleepMs(qint64 ms)
{
    if (ms > 0)
        QThread::msleep(ulong(ms));
}

Timebase& timebase()
{
    return t_current ? *t_current : *systemTimebase();
}

ScopedTimebase::ScopedTimebase(Timebase& tb)
    : m_previous(t_current)
{
    t_current = &tb;
}

ScopedTimebase::~ScopedTimebase()
{
    t_current = m_previous;
}

bool waitUntil(const std::function<bool()>& done, qint64 timeoutMs)
{
    Timebase& tb = timebase();
    // A negative timeout clamps to zero, so the deadline is now, yet events are still processed
    // once before done() is checked.
    const qint64 deadline = tb.nowMs() + std::max<qint64>(timeoutMs, 0);
    tb.processEvents();
    while (!done()) {
        const qint64 left = deadline - tb.nowMs();
        if (left <= 0)
            return false;
        tb.waitForEvents(left);
    }
    return true;
}

FakeTimebase::FakeTimebase(const QDateTime& start)
    : m_start(start)
{
}

void FakeTimebase::processEvents()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    runDue();
}

void FakeTimebase::waitForEvents(qint64 maxMs)
{
    ++m_waits;
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    qint64 target = m_now + std::max<qint64>(maxMs, 0);
    for (const Scheduled& s : m_scheduled)
        target = std::min(target, std::max(s.at, m_now));
    m_now = target;
    runDue();
}

void FakeTimebase::sleepMs(qint64 ms)
{
    m_now += std::max<qint64>(ms, 0);
}

void FakeTimebase::advance(qint64 ms)
{
    const qint64 target = m_now + ms;
    while (true) {
        qint64 next = target;
        // Stepping to each earlier scheduled time in turn lets actions scheduled by other actions
        // run at their own times.
        for (const Scheduled& s : m_scheduled)
            next = std::min(next, std::max(s.at, m_now));
        m_now = next;
        runDue();
        if (m_now >= target)
            break;
    }
}

void FakeTimebase::at(qint64 atMs, std::function<void()> action)
{
    m_scheduled.push_back({atMs, std::move(action)});
}

void FakeTimebase::runDue()
{
    // Actions may schedule further ones: take the due ones out first.
    while (true) {
        auto it = std::find_if(m_scheduled.begin(), m_scheduled.end(),
                               [this](const Scheduled& s) { return s.at <= m_now; });
        if (it == m_scheduled.end())
            return;
        // The action is moved out and erased before it runs, because an action that schedules more
        // would invalidate the iterator.
        auto action = std::move(it->action);
        m_scheduled.erase(it);
        action();
    }
}
