/*
 * These tests check waitUntil, which processes events until a condition holds or a timeout in
 * milliseconds passes. It is checked against the real clock and against a FakeTimebase installed
 * through ScopedTimebase. The fake's clock moves only when it waits or sleeps, and it runs its
 * scheduled actions only when events are processed.
 */
#include "Timebase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <ctime>
#include <gtest/gtest.h>

namespace {

// std::clock counts processor time used, not wall time, so a wait that sleeps adds little to it.
double processorSeconds()
{
    return double(std::clock()) / CLOCKS_PER_SEC;
}

} // namespace

TEST(Timebase, WaitUntilEndsOnTheEventThatMakesItDone)
{
    bool done = false;
    // The timer can fire only while waitUntil processes events, and the condition turns true only
    // through that event.
    QTimer::singleShot(20, [&] { done = true; });
    QElapsedTimer elapsed;
    elapsed.start();
    EXPECT_TRUE(waitUntil([&] { return done; }, 60000));
    // Far from the deadline, however loaded the machine: it did not sleep it out.
    EXPECT_LT(elapsed.elapsed(), 30000);
}

TEST(Timebase, WaitUntilTimesOutAndProcessesEventsAtLeastOnce)
{
    int posted = 0;
    QMetaObject::invokeMethod(qApp, [&] { ++posted; }, Qt::QueuedConnection);
    // Even with a timeout of 0, the queued call runs once before waitUntil returns false.
    EXPECT_FALSE(waitUntil([] { return false; }, 0));
    EXPECT_EQ(posted, 1);
}

TEST(Timebase, AWaitSleepsInsteadOfSpinning)
{
    const double before = processorSeconds();
    QElapsedTimer elapsed;
    elapsed.start();
    EXPECT_FALSE(waitUntil([] { return false; }, 600));
    EXPECT_GE(elapsed.elapsed(), 600);
    // Under 0.1 s of processor time across at least 600 ms of waiting shows that the wait slept.
    EXPECT_LT(processorSeconds() - before, 0.1);
}

TEST(FakeTimebase, WaitJumpsToTheNextActionOrTheDeadline)
{
    FakeTimebase fake;
    ScopedTimebase use(fake);
    bool done = false;
    fake.after(2500, [&] { done = true; });
    EXPECT_TRUE(waitUntil([&] { return done; }, 10000));
    EXPECT_EQ(fake.nowMs(), 2500);
    // The first wait jumped straight to the action at 2500. This one finds nothing scheduled and
    // jumps the full 3000 ms, ending at 5500.
    EXPECT_FALSE(waitUntil([] { return false; }, 3000));
    EXPECT_EQ(fake.nowMs(), 5500);
    EXPECT_EQ(fake.localNow(), QDateTime(QDate(2013, 3, 5), QTime(14, 7, 14, 505)));
}

TEST(FakeTimebase, SleepMovesTheClockAndRunsNothingUntilEventsAreProcessed)
{
    FakeTimebase tb;
    bool ran = false;
    tb.after(100, [&] { ran = true; });
    tb.sleepMs(250);
    EXPECT_EQ(tb.nowMs(), 250);
    EXPECT_FALSE(ran);
    tb.processEvents();
    EXPECT_TRUE(ran);
}
