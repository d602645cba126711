#pragma once

#include <QDateTime>
#include <functional>
#include <memory>

// The clock and the message pump behind every wait of the program.
// The program uses the real one; tests install a FakeTimebase.
class Timebase {
public:
    virtual ~Timebase() = default;

    // Monotonic milliseconds; only differences mean anything.
    virtual qint64 nowMs() const = 0;
    // Local date and time, for log stamps and file contents.
    virtual QDateTime localNow() const = 0;
    // Processes the events that are waiting, without blocking.
    virtual void processEvents() = 0;
    // Sleeps in the event loop until an event arrives or maxMs have passed,
    // then processes what is waiting. Uses no processor time while asleep.
    virtual void waitForEvents(qint64 maxMs) = 0;
    // Sleeps ms without processing any event.
    virtual void sleepMs(qint64 ms);
};

Timebase& timebase();   // the one in use on this thread

// Installs a timebase for the current scope (tests).
class ScopedTimebase {
public:
    explicit ScopedTimebase(Timebase& tb);
    ~ScopedTimebase();
    ScopedTimebase(const ScopedTimebase&) = delete;
    ScopedTimebase& operator=(const ScopedTimebase&) = delete;

private:
    Timebase* m_previous;
};

// Waits until done() is true or timeoutMs have passed, processing events all the
// while (at least once). Returns done() at the end. A negative timeout waits not at all.
bool waitUntil(const std::function<bool()>& done, qint64 timeoutMs);

// A clock that moves only when waited on. waitForEvents(ms) runs the real
// pending events, then jumps to the earliest scheduled action or to the
// deadline, whichever comes first, and runs the actions that are due.
class FakeTimebase : public Timebase {
public:
    explicit FakeTimebase(const QDateTime& start = QDateTime(QDate(2013, 3, 5), QTime(14, 7, 9, 5)));

    qint64 nowMs() const override { return m_now; }
    QDateTime localNow() const override { return m_start.addMSecs(m_now); }
    void processEvents() override;
    void waitForEvents(qint64 maxMs) override;
    // Moves the clock; what falls due runs at the next processing of events.
    void sleepMs(qint64 ms) override;

    void advance(qint64 ms);   // moves the clock, running the actions that fall due
    // Runs action when the clock reaches atMs (absolute fake milliseconds).
    void at(qint64 atMs, std::function<void()> action);
    // Runs action after afterMs from now.
    void after(qint64 afterMs, std::function<void()> action) { at(m_now + afterMs, std::move(action)); }

    int waits() const { return m_waits; }   // how many times waitForEvents ran

private:
    void runDue();
    QDateTime m_start;
    qint64 m_now = 0;
    int m_waits = 0;
    struct Scheduled { qint64 at; std::function<void()> action; };
    std::vector<Scheduled> m_scheduled;
};
