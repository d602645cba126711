#pragma once

// The rules of the free-acceleration test on plain values: the verdict after
// each acceleration, whether one acceleration is valid, and the small rules
// around them. No widget here: the test screen feeds these and shows what
// they answer.

#include <QList>
#include <QString>
#include <QtGlobal>
#include <optional>

// Opacities within this of the limit count as equal to it: a mean of
// (2.4 + 2.5 + 2.6) / 3 is the limit 2.5, whatever the last binary digit says.
constexpr double kLimitTolerance = 1e-9;

inline bool atMostLimit(double value, double limit) { return value <= limit + kLimitTolerance; }
inline bool belowLimit(double value, double limit) { return value < limit - kLimitTolerance; }

// ---- the verdict ----

constexpr int kCleaningAccelerations = 3;
constexpr int kMaxAccelerations = 8;
constexpr int kAskToGoOnAt = 6;   // a run still above the limit asks the operator here

enum class VerdictOutcome {
    Open,                // no verdict yet: a further acceleration
    Positive,
    Negative,
    AskToGoOn,           // above the limit at the sixth: negative if the operator says N, else open
    CleaningDiscarded,   // the cleaning run did not pass: the measuring accelerations count from 1
};

struct Verdict {
    VerdictOutcome outcome = VerdictOutcome::Open;
    std::optional<double> mean;   // the run's mean from now on; none: the last one stands
};

// The verdict on the peak opacities of accelerations 1 to n (n the list's
// size, at most 8), while the cleaning run is on or after it, for the limit k.
// The cleaning run passes when none of its three exceeds k. A measuring run
// judges the mean of its last three: within k positive; at the third, above
// one and a half k negative; at the sixth, above k, the operator's question.
// At the eighth the last three, four and five are tried in turn, else negative.
Verdict judgeAccelerations(const QList<double>& opacities, bool cleaningRun, double limitK);

// ---- one acceleration ----

constexpr int kBelowTarget = 300;       // an acceleration reaches the target from this far below
constexpr int kIdleBandCeiling = 1200;  // rpm; the idle band never reaches above

// The engine speed the accelerations must reach: 1600 for a heavy vehicle,
// 2500 with an engine-speed limiter, else 3500.
int targetEngineSpeed(const QString& weightClass, bool limiter);

// The idle band's limit: the lowest idle speed and a half, halves to even.
int idleBandLimit(int lowestIdleRpm);

enum class SpeedBand {
    Idle,       // below the idle band's limit, and never above 1200 rpm
    Climbing,   // between the idle band and the threshold (or falling back)
    AtTarget,   // at or above the threshold
};

SpeedBand speedBand(int rpm, int idleLimit, int threshold);

enum class AccelerationOutcome { Pending, Valid, Invalid };

// Whether one measured acceleration is valid, fed each reading in turn. Once
// the threshold has been reached (or, for a truck whose smoke may stand for
// its speed, once its peak opacity is above the truck limit) the acceleration
// is valid at the first reading more than 500 ms after the last climbing one;
// it is invalid when that first comes more than 20 whole seconds after the
// last idle reading, or once the measurement reaches 120 s.
class AccelerationCheck {
public:
    struct Limits {
        int threshold = 0;        // target speed less 300 rpm
        int idleLimit = 0;        // idleBandLimit() of the lowest idle speed
        double truckSmoke = 0;    // a truck's opacity limit, 1/m
    };

    AccelerationCheck(const Limits& limits, qint64 startMs);

    // One reading at nowMs. smokeCounts: a truck whose engine speed is not
    // the counter's; its smoke above the truck limit then stands for the speed.
    AccelerationOutcome feed(qint64 nowMs, int rpm, double opacity, bool smokeCounts);

    SpeedBand band() const { return m_band; }                 // of the last reading
    bool atTarget() const { return m_reached || m_truckPeak; } // hold the speed steady
    double peakOpacity() const { return m_peakOpacity; }
    int peakRpm() const { return m_peakRpm; }

private:
    Limits m_limits;
    qint64 m_start;
    qint64 m_idleMark;    // last reading in the idle band
    qint64 m_climbMark;   // last reading between the idle band and the threshold
    SpeedBand m_band = SpeedBand::Idle;
    bool m_reached = false;   // stays once reached, also when the speed falls back
    bool m_truckPeak = false;
    double m_peakOpacity = 0;
    int m_peakRpm = 0;
};

// How one acceleration ended.
enum class AccelerationEnd {
    Stored,    // its pair stored and shown
    Invalid,   // not valid: measured again after a new idle phase
    Stopped,   // the test was stopped: nothing stored
    Failed,    // an exchange failed, which stopped the test: nothing more stored
};

// ---- the idle hold before each acceleration ----

constexpr int kIdleRpm = 1000;    // the engine idles below this
constexpr int kIdleSeconds = 3;   // for this long before an acceleration

// Whether the engine has idled long enough, fed each reading in turn. A
// measured speed below 1000 rpm starts the count at its first such reading,
// and one at or above restarts it; a typed speed is cleared at its first
// reading, and the count runs from there. A reading of 0 changes nothing: with
// no speed at all the hold lasts 3 s from its start.
class IdleHold {
public:
    enum class Prompt {
        None,         // the message line keeps its text
        Decelerate,   // "Decelerare sotto i 1000 giri"
        Countdown,    // the seconds left
    };
    struct Step {
        Prompt prompt = Prompt::None;
        bool clearTypedSpeed = false;   // the typed speed is cleared: 0 from now on
    };

    explicit IdleHold(qint64 startMs);

    Step feed(qint64 nowMs, int rpm, bool typedSpeed);
    int secondsLeft(qint64 nowMs) const;   // 3 less the whole seconds counted
    bool over(qint64 nowMs) const;         // 3 whole seconds counted

private:
    qint64 m_countFrom;
    bool m_idleSeen = false;
};

// True for a speed read while idling: above 0 and below 1000 rpm.
inline bool idling(int rpm) { return rpm > 0 && rpm < kIdleRpm; }

// ---- the instrument's numbers ----

// True when bit n of status (n = 1 for the lowest) and the top bit are both set.
bool statusBitActive(quint8 status, quint8 n);

// The battery bar's position for a voltage, 0 at 10.5 V and 100 from 12.5 V,
// halves to even (the bar keeps it within 0 to 100).
int batteryPercent(double volts);
