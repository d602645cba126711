#pragma once

#include "Timebase.h"

// The real clock running faster: every wait of the program takes 1/scale of
// its time, so time-outs of seconds pass in a fraction of one while real
// instruments (the simulators on pseudo-terminals) still answer in real time.
// Built on the timebase in use when it is made.
class ScaledTimebase : public Timebase {
public:
    explicit ScaledTimebase(int scale)
        : m_real(timebase())
        , m_scale(scale)
    {
    }

    qint64 nowMs() const override { return m_real.nowMs() * m_scale; }
    QDateTime localNow() const override { return m_real.localNow(); }
    void processEvents() override { m_real.processEvents(); }
    void waitForEvents(qint64 maxMs) override { m_real.waitForEvents(shorter(maxMs)); }
    void sleepMs(qint64 ms) override { m_real.sleepMs(shorter(ms)); }

private:
    // At least a millisecond, so that a wait still sleeps.
    qint64 shorter(qint64 ms) const { return ms <= 0 ? ms : (ms + m_scale - 1) / m_scale; }

    Timebase& m_real;
    int m_scale;
};
