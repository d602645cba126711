/*
 * Simulates the engine a test is measured on: a clock, a list of scheduled accelerations, and
 * speed, opacity and oil temperature worked out from them at a given time. The clock is manual,
 * set, advanced or stepped on each request, until useRealTime switches it to the steady clock for
 * good. arm, pressPedal and disarm edit the list under m_lock, and reading interpolates the latest
 * acceleration and the peaks since the last arm. The helpers that take no lock themselves,
 * nowLocked, schedule, readingAt, oilAt and endOf, expect their caller to hold m_lock.
 */
#include "SimEngine.h"

#include <algorithm>

SimEngine::SimEngine()
    : SimEngine(Script())
{
}

SimEngine::SimEngine(const Script& script)
    : m_script(script)
{
}

SimEngine::Script SimEngine::script() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_script;
}

void SimEngine::setScript(const Script& script)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_script = script;
}

void SimEngine::setOilTemperature(double celsius)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Equal cold and warm values with no warming time make oilAt return this value at every
    // instant.
    m_script.oilTemperature = celsius;
    m_script.oilColdTemperature = celsius;
    m_script.oilWarmMs = 0;
}

void SimEngine::useRealTime()
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Only the first call counts. The real clock continues from the manual time, so a manual 5000
    // reads 5000 plus the time elapsed since the switch.
    if (m_realTime)
        return;
    m_realOffset = m_manualMs;
    m_realStart = std::chrono::steady_clock::now();
    m_realTime = true;
}

void SimEngine::setTimeMs(qint64 ms)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // The manual clock never moves back: setting 3000 after 5000 keeps 5000. Under real time
    // nowLocked no longer reads it.
    m_manualMs = std::max(m_manualMs, ms);
}

void SimEngine::advanceMs(qint64 ms)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_manualMs += std::max<qint64>(ms, 0);
}

void SimEngine::setStepPerRequestMs(qint64 ms)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_stepMs = std::max<qint64>(ms, 0);
}

qint64 SimEngine::timeMs() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return nowLocked();
}

void SimEngine::requestReceived()
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Only the manual clock steps; under real time a request changes nothing.
    if (!m_realTime)
        m_manualMs += m_stepMs;
}

qint64 SimEngine::nowLocked() const
{
    if (!m_realTime)
        return m_manualMs;
    const auto elapsed = std::chrono::steady_clock::now() - m_realStart;
    return m_realOffset + std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count();
}

qint64 SimEngine::endOf(const Acceleration& a) const
{
    return a.start + m_script.climbMs + m_script.holdMs + m_script.fallMs;
}

void SimEngine::schedule(qint64 start)
{
    const qint64 now = nowLocked();
    // An acceleration not yet begun is moved rather than doubled.
    if (!m_accelerations.empty() && m_accelerations.back().start > now)
        m_accelerations.pop_back();
    // A new acceleration never overlaps the last one. It starts no earlier than the last one's
    // end, plus the pedal delay when it was asked for a later time. With climb 1000, hold 2000,
    // fall 1500 and delay 4000, an arm at 5000, after one begun at 4000, asks for 9000 and gets
    // max(9000, 8500 + 4000) = 12500.
    if (!m_accelerations.empty())
        start = std::max(start, endOf(m_accelerations.back()) + (start > now ? m_script.pedalDelayMs : 0));
    const int index = int(m_accelerations.size());
    // The index counts the accelerations before this one, so peaks {1.2, 0.8} give 1.2, 0.8, 0.8
    // and so on; with no peaks the opacity stays at idle.
    const double peak = m_script.peaks.isEmpty()
        ? m_script.idleOpacity
        : m_script.peaks.at(std::min<qsizetype>(index, m_script.peaks.size() - 1));
    m_accelerations.push_back({start, peak});
}

void SimEngine::arm()
{
    std::lock_guard<std::mutex> guard(m_lock);
    const qint64 now = nowLocked();
    ++m_armCount;
    m_armTime = now;
    schedule(now + m_script.pedalDelayMs);
    // Remembers which acceleration this arm asked for, for peakMemorised.
    m_armed = int(m_accelerations.size()) - 1;
}

void SimEngine::disarm()
{
    std::lock_guard<std::mutex> guard(m_lock);
    const qint64 now = nowLocked();
    // An acceleration asked for but not yet begun is dropped; one already under way runs its
    // course.
    if (!m_accelerations.empty() && m_accelerations.back().start > now)
        m_accelerations.pop_back();
    m_armTime = now;
    m_armed = -1;
}

void SimEngine::pressPedal()
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Asked for now, so no pedal delay applies: it starts at once, or right at the end of one
    // still running.
    schedule(nowLocked());
}

int SimEngine::armCount() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_armCount;
}

int SimEngine::accelerations() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return int(m_accelerations.size());
}

SimEngine::Reading SimEngine::readingAt(qint64 t) const
{
    const Script& s = m_script;
    Reading r;
    r.rpm = s.idleRpm;
    r.opacity = s.idleOpacity;
    r.oilTemperature = oilAt(t);
    // Starts only ascend, so the last acceleration begun by t is the only one that shapes the
    // curve.
    auto last = std::find_if(m_accelerations.rbegin(), m_accelerations.rend(),
                             [t](const Acceleration& a) { return a.start <= t; });
    if (last == m_accelerations.rend())
        return r;
    const qint64 into = t - last->start;
    double share = 0;   // of the way from idle to the peak
    // 500 ms into a 1000 ms climb from 800 to 3300 rpm gives share 0.5 and 2050 rpm; once the fall
    // is over share stays 0, which is idle.
    if (into < s.climbMs)
        share = double(into) / double(s.climbMs);
    else if (into < s.climbMs + s.holdMs)
        share = 1;
    else if (into < s.climbMs + s.holdMs + s.fallMs)
        share = 1 - double(into - s.climbMs - s.holdMs) / double(s.fallMs);
    r.rpm = qRound(s.idleRpm + (s.peakRpm - s.idleRpm) * share);
    r.opacity = s.idleOpacity + (last->peakOpacity - s.idleOpacity) * share;
    return r;
}

double SimEngine::oilAt(qint64 t) const
{
    const Script& s = m_script;
    // Warms linearly from the cold value at time 0: cold 20 and warm 80 over 60000 ms give 50 at
    // 30000.
    if (s.oilWarmMs <= 0 || t >= s.oilWarmMs)
        return s.oilTemperature;
    return s.oilColdTemperature + (s.oilTemperature - s.oilColdTemperature) * double(t) / double(s.oilWarmMs);
}

SimEngine::Reading SimEngine::reading() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    const qint64 now = nowLocked();
    Reading r = readingAt(now);
    // Before the first arm there is no window, so the peak fields stay as Reading starts them.
    if (m_armTime < 0)
        return r;
    // Peaks count from the last "AP" or "AZ", once the acceleration then under
    // way is over. The curves are straight between their corners: the highest
    // values lie at the window's start, at a corner since, or now.
    qint64 from = m_armTime;
    // An arm at 5000, while an acceleration begun at 4000 runs until 8500, opens the window at
    // 8500, so that acceleration's peak is not counted.
    for (const Acceleration& a : m_accelerations) {
        if (a.start <= m_armTime)
            from = std::max(from, endOf(a));
    }
    if (now >= from) {
        std::vector<qint64> instants = {from, now};
        for (const Acceleration& a : m_accelerations) {
            // The end of a fall is back at idle, so the three corners up to the end of the hold,
            // the window's start and now are enough to hold the maximum.
            for (qint64 corner : {a.start, a.start + m_script.climbMs, a.start + m_script.climbMs + m_script.holdMs}) {
                if (corner > from && corner < now)
                    instants.push_back(corner);
            }
        }
        for (qint64 t : instants) {
            const Reading at = readingAt(t);
            r.peakRpm = std::max(r.peakRpm, at.rpm);
            r.peakOpacity = std::max(r.peakOpacity, at.opacity);
        }
    }
    // The peak counts as memorised once the armed acceleration has reached the top of its climb;
    // the bounds check covers m_armed set to -1 by disarm.
    r.peakMemorised = m_armed >= 0 && m_armed < int(m_accelerations.size())
        && now >= m_accelerations[size_t(m_armed)].start + m_script.climbMs;
    return r;
}
