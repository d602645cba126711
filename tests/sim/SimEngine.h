#pragma once

#include <QList>
#include <QtGlobal>
#include <chrono>
#include <mutex>
#include <vector>

// The engine of the vehicle under test, shared by the simulated opacimeter and
// engine-speed counter. It idles, and after each "AP" the operator floors the
// pedal: the speed climbs to its peak, holds and falls back to idle, while the
// smoke climbs to the acceleration's scripted peak opacity and falls with it.
//
// Its clock is its own: real time (the program run by hand), or a manual clock
// that moves only when a test moves it or when a request arrives (a fixed step
// per request). With the manual clock everything is deterministic.
// Every member may be called from any thread.
class SimEngine {
public:
    struct Script {
        int idleRpm = 800;
        int peakRpm = 3300;
        // Peak opacity of each acceleration in turn, 1/m; the last one repeats.
        QList<double> peaks = {1.20};
        double idleOpacity = 0.10;        // smoke at idle, 1/m
        double oilTemperature = 85.3;     // °C
        double oilColdTemperature = 85.3; // °C at time 0, rising to oilTemperature over oilWarmMs
        qint64 oilWarmMs = 0;
        qint64 pedalDelayMs = 4000;       // from "AP" (or from idle again) to the pedal going down
        qint64 climbMs = 1000;            // idle to peak speed
        qint64 holdMs = 2000;             // at peak speed
        qint64 fallMs = 1500;             // back to idle
    };

    // What the instruments read at one instant.
    struct Reading {
        int rpm = 0;
        double opacity = 0;
        double oilTemperature = 0;
        // Highest speed and opacity since the last "AP" or "AZ", once the
        // acceleration then under way has ended (0 until then).
        int peakRpm = 0;
        double peakOpacity = 0;
        // The acceleration asked for by the last "AP" has reached its peak.
        bool peakMemorised = false;
    };

    SimEngine();
    explicit SimEngine(const Script& script);

    Script script() const;
    void setScript(const Script& script);   // accelerations already scheduled keep their times and peaks
    void setOilTemperature(double celsius); // from now on, steady

    // Clock. The manual clock starts at 0 and steps 250 ms per request.
    void useRealTime();                     // from now on, milliseconds of the steady clock
    void setTimeMs(qint64 ms);              // manual clock; never goes back
    void advanceMs(qint64 ms);              // manual clock
    void setStepPerRequestMs(qint64 ms);    // manual clock; 0 moves only when told
    qint64 timeMs() const;
    void requestReceived();                 // one step of the manual clock

    // "AP": the pedal goes down pedalDelayMs from now, or from the end of the
    // acceleration still under way. A later "AP" before it re-times it.
    void arm();
    // "AZ": an acceleration not yet begun is dropped; nothing is memorised.
    void disarm();
    // The pedal goes down now (or as soon as the engine is back at idle), with the next peak.
    void pressPedal();

    int armCount() const;                   // "AP" received so far
    int accelerations() const;              // accelerations begun or scheduled so far
    Reading reading() const;                // now

private:
    struct Acceleration {
        qint64 start;                       // pedal down
        double peakOpacity;
    };
    qint64 nowLocked() const;
    qint64 endOf(const Acceleration& a) const;
    void schedule(qint64 start);
    Reading readingAt(qint64 t) const;      // instantaneous speed and opacity only
    double oilAt(qint64 t) const;

    mutable std::mutex m_lock;
    Script m_script;
    bool m_realTime = false;
    std::chrono::steady_clock::time_point m_realStart;
    qint64 m_realOffset = 0;
    qint64 m_manualMs = 0;
    qint64 m_stepMs = 250;
    std::vector<Acceleration> m_accelerations;   // in time order, never overlapping
    int m_armCount = 0;
    qint64 m_armTime = -1;                  // time of the last "AP"; -1 none
    int m_armed = -1;                       // the acceleration the last "AP" asked for
};
