// The test's rules on plain values, with no screen: the verdict after each
// acceleration, the validity of one acceleration, and the numbers around them.
#include "TestRules.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

// The outcomes by name in the failure messages.
static void PrintTo(VerdictOutcome outcome, std::ostream* out)
{
    // Indexed by the enumerator's value, so the names must follow the enum's declaration order or
    // failure messages name the wrong outcome.
    const char* names[] = {"Open", "Positive", "Negative", "AskToGoOn", "CleaningDiscarded"};
    *out << names[int(outcome)];
}

static void PrintTo(AccelerationOutcome outcome, std::ostream* out)
{
    const char* names[] = {"Pending", "Valid", "Invalid"};
    *out << names[int(outcome)];
}

static void PrintTo(IdleHold::Prompt prompt, std::ostream* out)
{
    const char* names[] = {"None", "Decelerate", "Countdown"};
    *out << names[int(prompt)];
}

namespace {

// The opacity limit K used by every verdict case; 1.5 K is 3.75.
constexpr double kK = 2.5;

// ---- the verdict --------------------------------------------------------

TEST(Verdict, OnTheRunsValuesForALimitOf2_5)
{
    using O = VerdictOutcome;
    using L = QList<double>;
    // Seven values where no window ends within the limit, a base for the eighth-acceleration
    // cases.
    const L sevenOpen = {3.0, 3.0, 3.6, 2.0, 2.0, 3.6, 2.0};
    const struct Case {
        const char* name;
        L values;
        bool cleaning;
        O outcome;
        std::optional<double> mean;   // none: the earlier mean stands
    } cases[] = {
        {"first", {9.0}, false, O::Open, std::nullopt},
        {"second", {9.0, 9.0}, false, O::Open, std::nullopt},
        {"second of the cleaning run", {1.0, 1.0}, true, O::Open, std::nullopt},
        {"cleaning run within the limit", {2.0, 2.5, 2.4}, true, O::Positive, 2.3},
        {"cleaning run, each equal to the limit", {2.5, 2.5, 2.5}, true, O::Positive, 2.5},
        {"cleaning run, one above: discarded with no mean", {2.0, 2.6, 1.0}, true, O::CleaningDiscarded, 0.0},
        {"third at 1.5 K and above", {3.9, 3.8, 3.7}, false, O::Negative, 3.8},
        {"third at exactly 1.5 K", {3.75, 3.75, 3.75}, false, O::Open, 3.75},
        {"third summing to 1.5 K", {3.45, 4.58, 3.22}, false, O::Open, 3.75},
        {"third summing to K", {2.06, 2.24, 3.20}, false, O::Positive, 2.5},
        {"mean equal to K", {2.4, 2.5, 2.6}, false, O::Positive, 2.5},
        {"fourth within", {9, 2.5, 2.5, 2.4}, false, O::Positive, (2.5 + 2.5 + 2.4) / 3},
        {"fourth above", {9, 2.0, 2.6, 3.0}, false, O::Open, (2.0 + 2.6 + 3.0) / 3},
        {"fourth far above 1.5 K: only the third is negative there", {9, 9, 9, 9}, false, O::Open, 9.0},
        {"fifth above", {9, 9, 9, 9, 9}, false, O::Open, 9.0},
        {"sixth within: no question", {9, 9, 9, 2, 2, 2}, false, O::Positive, 2.0},
        {"sixth above: the question", {9, 9, 9, 3, 3, 3}, false, O::AskToGoOn, 3.0},
        {"seventh above", {9, 9, 9, 9, 3, 3, 3}, false, O::Open, 3.0},
        {"eighth, the last three", sevenOpen.mid(0, 5) << 2.0 << 2.0 << 2.0, false, O::Positive, 2.0},
        {"eighth, the last four", L(sevenOpen) << 2.0, false, O::Positive, 2.4},
        {"eighth, none of them", L(sevenOpen) << 3.0, false, O::Negative, 2.52},
    };
    // As the cases show: a cleaning run is judged at the third value on each value at most K,
    // otherwise CleaningDiscarded with mean 0.0; a normal run's third value is Negative only when
    // the mean of three is above 1.5 K and Positive when at most K; later values judge the mean of
    // the last three, with AskToGoOn at the sixth; the eighth also tries the last four and five,
    // so "none of them" is Negative with (2.0+2.0+3.6+2.0+3.0)/5 = 2.52.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Verdict verdict = judgeAccelerations(c.values, c.cleaning, kK);
        EXPECT_EQ(verdict.outcome, c.outcome);
        // No mean before the third value, which the nullopt cases check.
        ASSERT_EQ(verdict.mean.has_value(), c.mean.has_value());
        if (c.mean) {
            EXPECT_NEAR(*verdict.mean, *c.mean, 1e-9);
        }
    }
}

TEST(Verdict, TheLimitComparesWithinATolerance)
{
    // The sum of 2.4, 2.5 and 2.6 over 3 may land a rounding step away from 2.5; atMostLimit
    // accepts that, yet 2.5000001 is outside its tolerance, and belowLimit is strict.
    EXPECT_TRUE(atMostLimit((2.4 + 2.5 + 2.6) / 3, 2.5));
    EXPECT_FALSE(atMostLimit(2.5000001, 2.5));
    EXPECT_FALSE(belowLimit(2.5, 2.5));
    EXPECT_TRUE(belowLimit(2.4999, 2.5));
}

// ---- one acceleration ---------------------------------------------------

TEST(Acceleration, TargetSpeedByVehicle)
{
    // PESANTE targets 1600 whatever the flag; any other vehicle, the empty name included, targets
    // 3500, or 2500 with the flag set.
    EXPECT_EQ(targetEngineSpeed(QStringLiteral("PESANTE"), false), 1600);
    EXPECT_EQ(targetEngineSpeed(QStringLiteral("PESANTE"), true), 1600);
    EXPECT_EQ(targetEngineSpeed(QStringLiteral("LEGGERO"), true), 2500);
    EXPECT_EQ(targetEngineSpeed(QStringLiteral("LEGGERO"), false), 3500);
    EXPECT_EQ(targetEngineSpeed(QString(), false), 3500);
}

TEST(Acceleration, IdleBandByTheLowestIdleSpeed)
{
    const struct {
        int lowest;
        int limit;
        int rpm;
        SpeedBand band;
    } cases[] = {
        {800, 1200, 1199, SpeedBand::Idle},
        {800, 1200, 1200, SpeedBand::Climbing},
        {900, 1350, 1200, SpeedBand::Idle},
        {900, 1350, 1201, SpeedBand::Climbing},   // never above 1200
        {600, 900, 899, SpeedBand::Idle},
        {600, 900, 900, SpeedBand::Climbing},
        {1000, 1500, 0, SpeedBand::Idle},
        {800, 1200, 3199, SpeedBand::Climbing},
        {800, 1200, 3200, SpeedBand::AtTarget},
    };
    // idleBandLimit is 1.5 times the lowest idle speed (800 gives 1200); speedBand treats readings
    // below that limit, capped at 1200, as Idle, those from the 3200 threshold up as AtTarget, and
    // the rest as Climbing.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rpm);
        EXPECT_EQ(idleBandLimit(c.lowest), c.limit);
        EXPECT_EQ(speedBand(c.rpm, c.limit, 3200), c.band);
    }
}

// Defaults: opacity 0.1 is below the 0.5 truck limit, and smoke does not count.
struct Reading {
    qint64 ms;
    int rpm;
    double opacity = 0.1;
    bool smokeCounts = false;
};

// Target 3500 (threshold 3200), lowest idle speed 800, truck limit 0.5 1/m;
// the outcome after each reading.
std::vector<AccelerationOutcome> feedAll(const std::vector<Reading>& readings)
{
    // The check is started at 0 ms, the start for its 120 s limit.
    AccelerationCheck check({3200, idleBandLimit(800), 0.5}, 0);
    std::vector<AccelerationOutcome> outcomes;
    for (const Reading& r : readings)
        outcomes.push_back(check.feed(r.ms, r.rpm, r.opacity, r.smokeCounts));
    return outcomes;
}

// Idle at 0, climbing every second up to 20 s, then at the threshold at ms.
std::vector<Reading> climbingThenAtTheThresholdAt(qint64 ms)
{
    // 2000 rpm is above the 1200 idle band and below 3200, so the last idle reading is at 0 and
    // the last climbing one at 20000.
    std::vector<Reading> readings{{0, 800}};
    for (qint64 s = 1; s <= 20; ++s)
        readings.push_back({s * 1000, 2000});
    readings.push_back({ms, 3300});
    return readings;
}

std::vector<Reading> followedBy(std::vector<Reading> readings, std::initializer_list<Reading> more)
{
    readings.insert(readings.end(), more);
    return readings;
}

std::vector<AccelerationOutcome> pendingThen(std::size_t pending, AccelerationOutcome last)
{
    std::vector<AccelerationOutcome> outcomes(pending, AccelerationOutcome::Pending);
    outcomes.push_back(last);
    return outcomes;
}

TEST(Acceleration, ValidityOverTime)
{
    using A = AccelerationOutcome;
    const A p = A::Pending;
    const struct Case {
        const char* name;
        std::vector<Reading> readings;
        std::vector<A> outcomes;
    } cases[] = {
        {"valid more than 500 ms after the last climbing reading",
         {{0, 800}, {300, 2500}, {600, 3300}, {900, 3300}}, {p, p, p, A::Valid}},
        {"500 ms is not more than 500 ms", {{0, 800}, {300, 2500}, {800, 3300}, {801, 3300}}, {p, p, p, A::Valid}},
        {"a fall back below the threshold keeps it reached, and the climb is waited out anew",
         {{0, 800}, {300, 3300}, {400, 2500}, {800, 3300}, {901, 3300}}, {p, p, p, p, A::Valid}},
        {"at the threshold 20 s after the last idle reading: still valid", climbingThenAtTheThresholdAt(20999),
         pendingThen(21, A::Valid)},
        {"at the threshold 21 s after the last idle reading: invalid", climbingThenAtTheThresholdAt(21000),
         pendingThen(21, A::Invalid)},
        {"at the threshold within 500 ms of the climb renews the idle mark: valid past 21 s",
         followedBy(climbingThenAtTheThresholdAt(20500), {{21000, 2500}, {21600, 3300}}),
         pendingThen(23, A::Valid)},
        {"an idle reading does not renew the climb mark",
         {{0, 800}, {300, 2500}, {400, 3300}, {500, 800}, {801, 3300}}, {p, p, p, p, A::Valid}},
        {"never at the threshold: invalid at 120 s", {{0, 800}, {60000, 2000}, {119999, 2000}, {120000, 2000}},
         {p, p, p, A::Invalid}},
        {"valid on the reading that reaches 120 s: valid", {{119000, 800}, {119500, 2500}, {120100, 3300}},
         {p, p, A::Valid}},
        {"a truck whose smoke counts: valid at idle speed",
         {{0, 800, 0.1, true}, {300, 800, 0.6, true}, {600, 800, 0.55, true}}, {p, p, A::Valid}},
        {"a truck on the counter's speed: its smoke does not count",
         {{0, 800, 0.1}, {300, 800, 0.6}, {600, 800, 0.55}, {5000, 800, 0.6}}, {p, p, p, p}},
        {"smoke at the truck limit is not above it", {{0, 800, 0.5, true}, {600, 800, 0.5, true}}, {p, p}},
    };
    // Valid on a threshold reading more than 500 ms after the last climbing reading; Invalid when
    // that reading is 21 s or more after the last idle one, or at 120 s with no valid reading; for
    // example 20999 is 999 ms past the climb at 20000 and only 20999 ms past idle, so Valid, while
    // 21000 is Invalid; with counting smoke, the first reading above 0.5 stays Pending and the
    // next one above it is Valid.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(feedAll(c.readings), c.outcomes);
    }
}

TEST(Acceleration, KeepsThePeaksAndTheLastBand)
{
    AccelerationCheck check({3200, 1200, 0.5}, 0);
    check.feed(0, 800, 0.1, false);
    EXPECT_EQ(check.band(), SpeedBand::Idle);
    EXPECT_FALSE(check.atTarget());
    // atTarget stays true once reached, band() follows only the last reading, and the peaks are
    // the maxima over all readings.
    check.feed(300, 3400, 1.8, false);
    EXPECT_EQ(check.band(), SpeedBand::AtTarget);
    check.feed(600, 3300, 2.4, false);
    check.feed(900, 2900, 1.2, false);
    EXPECT_EQ(check.band(), SpeedBand::Climbing);
    EXPECT_TRUE(check.atTarget());
    EXPECT_EQ(check.peakRpm(), 3400);
    EXPECT_DOUBLE_EQ(check.peakOpacity(), 2.4);
}

// ---- the idle hold -------------------------------------------------------

struct IdleReading {
    qint64 ms;
    int rpm;
    bool typed = false;
};

struct IdleSeen {
    IdleHold::Prompt prompt;
    bool cleared = false;
    int secondsLeft = 0;   // looked at for a countdown only

    // secondsLeft counts only for a countdown, so the other expected values need not give it.
    bool operator==(const IdleSeen& o) const
    {
        return prompt == o.prompt && cleared == o.cleared
            && (prompt != IdleHold::Prompt::Countdown || secondsLeft == o.secondsLeft);
    }
    friend void PrintTo(const IdleSeen& s, std::ostream* out)
    {
        PrintTo(s.prompt, out);
        *out << (s.cleared ? " cleared" : "") << " left " << s.secondsLeft;
    }
};

// Started at 0; what each reading brings, and the first instant the hold is over.
TEST(IdleHoldRule, BelowAThousandForThreeSeconds)
{
    using P = IdleHold::Prompt;
    const IdleSeen none{P::None};
    const IdleSeen decelerate{P::Decelerate};
    const IdleSeen cleared{P::Decelerate, true};
    const auto left = [](int s) { return IdleSeen{P::Countdown, false, s}; };
    const struct Case {
        const char* name;
        std::vector<IdleReading> readings;
        std::vector<IdleSeen> seen;
        qint64 overAt;
    } cases[] = {
        {"no reading: 3 s from the start", {{0, 0}, {2000, 0}}, {none, none}, 3000},
        {"idle from the first reading below 1000", {{0, 1200}, {1000, 900}, {2500, 900}, {3999, 900}},
         {decelerate, left(3), left(2), left(1)}, 4000},
        {"1000 is not idle", {{0, 900}, {500, 1000}}, {left(3), decelerate}, 3500},
        {"at or above 1000 again restarts the count", {{0, 900}, {1500, 1100}, {2000, 900}},
         {left(3), decelerate, left(3)}, 5000},
        {"a 0 in between keeps the count", {{0, 900}, {1000, 0}, {2000, 900}}, {left(3), none, left(1)}, 3000},
        {"a typed speed is cleared, and the count runs from there", {{500, 1500, true}}, {cleared}, 3500},
        {"a typed speed after a measured one at 1000 or above is cleared too", {{0, 1200}, {1000, 1500, true}},
         {decelerate, cleared}, 4000},
        {"a typed speed once idle is counted down, not cleared", {{0, 900}, {1000, 800, true}},
         {left(3), left(2)}, 3000},
        {"typed again once cleared: counted down, not cleared again",
         {{500, 1500, true}, {1500, 0, true}, {2500, 1200, true}}, {cleared, none, left(1)}, 3500},
        {"a typed 0 clears nothing", {{0, 0, true}, {1000, 0, true}}, {none, none}, 3000},
    };
    // As the cases show: idle is 1 to 999 rpm, a 3 s count starts at the first idle reading,
    // secondsLeft rounds up (idle at 1000, reading at 2500 gives 1.5 s, shown as 2), a measured
    // 1000 or more restarts it with Decelerate, 0 is no reading and keeps the count, and a typed
    // speed of 1000 or more is cleared once with the count run from the clear.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IdleHold hold(0);
        std::vector<IdleSeen> seen;
        for (const IdleReading& r : c.readings) {
            const IdleHold::Step step = hold.feed(r.ms, r.rpm, r.typed);
            seen.push_back({step.prompt, step.clearTypedSpeed, hold.secondsLeft(r.ms)});
        }
        EXPECT_EQ(seen, c.seen);
        // overAt is the exact first instant, checked from both sides.
        EXPECT_FALSE(hold.over(c.overAt - 1));
        EXPECT_TRUE(hold.over(c.overAt));
    }
}

TEST(IdleHoldRule, IdlingSpeeds)
{
    // Zero means no reading and negatives are not speeds, so neither counts as idling.
    EXPECT_FALSE(idling(0));
    EXPECT_TRUE(idling(1));
    EXPECT_TRUE(idling(999));
    EXPECT_FALSE(idling(1000));
    EXPECT_FALSE(idling(-5));
}

// ---- the instrument's numbers --------------------------------------------

TEST(Status, BitAndTopBitBothSet)
{
    const struct {
        int status;
        int bit;
        bool active;
    } cases[] = {
        {0x81, 1, true}, {0x01, 1, false}, {0x82, 2, true}, {0x84, 3, true}, {0x88, 4, true},
        {0x90, 5, true}, {0x10, 5, false}, {0x90, 1, false}, {0x91, 1, true}, {0x91, 5, true},
        {0xFF, 3, true}, {0x80, 2, false}, {0x00, 4, false},
    };
    // Bit n means mask 1 << (n-1), and 0x80 must be set as well: 0x84 with bit 3 is active, while
    // 0x10 with bit 5 lacks 0x80 and is not.
    for (const auto& c : cases)
        EXPECT_EQ(statusBitActive(quint8(c.status), quint8(c.bit)), c.active) << c.status << " bit " << c.bit;
}

TEST(Battery, PercentByVoltage)
{
    const struct {
        double volts;
        int percent;
    } cases[] = {
        {10.0, -25},  {10.5, 0},    {10.75, 12},  // halves to even
        {11.5, 50},   {11.75, 62},  {12.0, 75},
        {12.49, 100}, {12.5, 100},  {12.51, 100}, {13.0, 100},
    };
    // The expected values run linearly at 50 percent per volt from 10.5 V, so 11.75 V gives 62.5
    // shown as 62; they are capped at 100 but not floored at 0.
    for (const auto& c : cases)
        EXPECT_EQ(batteryPercent(c.volts), c.percent) << c.volts;
}

} // namespace
