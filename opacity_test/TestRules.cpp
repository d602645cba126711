/*
 * Applies the test's rules to plain numbers and millisecond timestamps. judgeAccelerations turns
 * the peak opacities so far into a verdict. AccelerationCheck and IdleHold are fed readings in
 * time order, and each decides from marks left by earlier readings and the new one.
 */
#include "TestRules.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr qint64 kSteadyMs = 500;           // at speed this long after the climb: valid
constexpr qint64 kMaxClimbSeconds = 20;     // from idle to speed at the most
constexpr qint64 kMaxMeasureSeconds = 120;

double meanOfLast(const QList<double>& opacities, int count)
{
    double sum = 0;
    for (qsizetype i = opacities.size() - count; i < opacities.size(); ++i)
        sum += opacities[i];
    return sum / count;
}

qint64 wholeSeconds(qint64 ms) { return ms / 1000; }

} // namespace

Verdict judgeAccelerations(const QList<double>& opacities, bool cleaningRun, double limitK)
{
    const auto n = int(opacities.size());
    if (cleaningRun && n == kCleaningAccelerations) {
        bool passed = true;
        for (double v : opacities)
            passed = passed && atMostLimit(v, limitK);
        // Discarded, nothing of it stays as the measuring run's, its mean neither.
        if (!passed)
            return {VerdictOutcome::CleaningDiscarded, 0.0};
        return {VerdictOutcome::Positive, meanOfLast(opacities, kCleaningAccelerations)};
    }
    // From the third to the seventh measuring value, the last three decide. With k = 2.5, a mean
    // of 2.4 is positive. At n = 3, a mean of 4.0 exceeds 3.75 and is negative, while 3.5 stays
    // open.
    if (!cleaningRun && n >= 3 && n < kMaxAccelerations) {
        const double mean = meanOfLast(opacities, 3);
        if (atMostLimit(mean, limitK))
            return {VerdictOutcome::Positive, mean};
        if (n == 3 && !atMostLimit(mean, limitK * 0.5 + limitK))
            return {VerdictOutcome::Negative, mean};
        if (n == kAskToGoOnAt)
            return {VerdictOutcome::AskToGoOn, mean};
        return {VerdictOutcome::Open, mean};
    }
    // This holds whether or not cleaningRun is set. If no mean of the last three, four or five is
    // within k, the five-value mean is returned.
    if (n == kMaxAccelerations) {
        double mean = 0;
        for (int count = 3; count <= 5; ++count) {
            mean = meanOfLast(opacities, count);
            if (atMostLimit(mean, limitK))
                return {VerdictOutcome::Positive, mean};
        }
        return {VerdictOutcome::Negative, mean};
    }
    return {VerdictOutcome::Open, std::nullopt};
}

int targetEngineSpeed(const QString& weightClass, bool limiter)
{
    if (weightClass == QLatin1String("PESANTE"))
        return 1600;
    return limiter ? 2500 : 3500;
}

int idleBandLimit(int lowestIdleRpm)
{
    // Halves go to even: 651 gives 976.5, returned as 976.
    return int(std::nearbyint(lowestIdleRpm + lowestIdleRpm * 0.5));
}

SpeedBand speedBand(int rpm, int idleLimit, int threshold)
{
    // Both must hold: with an idle limit of 1350, 1250 rpm is above 1200 and counts as Climbing.
    if (rpm < idleLimit && rpm <= kIdleBandCeiling)
        return SpeedBand::Idle;
    return rpm >= threshold ? SpeedBand::AtTarget : SpeedBand::Climbing;
}

AccelerationCheck::AccelerationCheck(const Limits& limits, qint64 startMs)
    : m_limits(limits)
    , m_start(startMs)
    , m_idleMark(startMs)
    , m_climbMark(startMs)
{
}

AccelerationOutcome AccelerationCheck::feed(qint64 nowMs, int rpm, double opacity, bool smokeCounts)
{
    m_peakOpacity = std::max(m_peakOpacity, opacity);
    m_peakRpm = std::max(m_peakRpm, rpm);
    m_band = speedBand(rpm, m_limits.idleLimit, m_limits.threshold);
    switch (m_band) {
    case SpeedBand::Idle:
        m_idleMark = nowMs;
        break;
    case SpeedBand::AtTarget:
        m_reached = true;
        break;
    // A climbing reading after the target was reached moves this mark too, which pushes back the
    // steady wait.
    case SpeedBand::Climbing:
        m_climbMark = nowMs;
        break;
    }
    if (smokeCounts)
        m_truckPeak = m_peakOpacity > m_limits.truckSmoke;

    bool valid = false;
    bool invalid = false;
    if (atTarget()) {
        // Example: the engine climbs until 3000 ms. A first at-target reading at 3100 is within
        // 500 ms and moves m_idleMark to 3100. One at 3600 is 600 ms past the climb and 0 whole
        // seconds past 3100, so it is valid.
        if (wholeSeconds(nowMs - m_idleMark) > kMaxClimbSeconds)
            invalid = true;
        else if (nowMs - m_climbMark > kSteadyMs)
            valid = true;
        else
            m_idleMark = nowMs;
    }
    if (wholeSeconds(nowMs - m_start) >= kMaxMeasureSeconds)
        invalid = true;
    // Valid and out of time on the same reading: it became valid.
    if (valid)
        return AccelerationOutcome::Valid;
    return invalid ? AccelerationOutcome::Invalid : AccelerationOutcome::Pending;
}

IdleHold::IdleHold(qint64 startMs)
    : m_countFrom(startMs)
{
}

IdleHold::Step IdleHold::feed(qint64 nowMs, int rpm, bool typedSpeed)
{
    // A speed of zero or less leaves the count and the flag untouched and gives no prompt.
    if (rpm <= 0)
        return {};
    if (typedSpeed) {
        if (m_idleSeen)
            return {Prompt::Countdown, false};
        m_idleSeen = true;
        m_countFrom = nowMs;
        return {Prompt::Decelerate, true};
    }
    if (rpm >= kIdleRpm) {
        m_countFrom = nowMs;
        m_idleSeen = false;
        return {Prompt::Decelerate, false};
    }
    if (!m_idleSeen)
        m_countFrom = nowMs;
    m_idleSeen = true;
    return {Prompt::Countdown, false};
}

int IdleHold::secondsLeft(qint64 nowMs) const
{
    return kIdleSeconds - int(wholeSeconds(nowMs - m_countFrom));
}

bool IdleHold::over(qint64 nowMs) const
{
    return wholeSeconds(nowMs - m_countFrom) >= kIdleSeconds;
}

bool statusBitActive(quint8 status, quint8 n)
{
    // n = 3 gives mask 0x84, so status 0x85 is active and 0x05 is not. n = 8 gives 0x80 alone.
    const int mask = (1 << (n - 1)) | 0x80;
    return (status & mask) == mask;
}

int batteryPercent(double volts)
{
    // 11.5 V gives 50. Exactly 12.5 V is not above 2 yet still computes 100. Below 10.5 V the
    // result is negative.
    const double above = volts - 10.5;
    if (above > 2)
        return 100;
    return int(std::nearbyint(above / 2 * 100));
}
