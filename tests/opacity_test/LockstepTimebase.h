#pragma once

#include "InstrumentSim.h"
#include "LibMctcNet.h"
#include "SimEngine.h"
#include "Timebase.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <memory>
#include <vector>

// A fake clock for whole tests against the simulators on pseudo-terminals.
// It moves by rules only: a fixed step for every request a watched link
// writes (the time an instrument takes to answer), and, once nothing is left
// to happen but what the clock brings, a jump to the end of the wait or to the
// next scheduled action. Before it lets time pass it waits, in real time, for
// the instruments to catch up: every request written taken by its simulator,
// every byte the simulator wrote read by the link. The simulated engine's
// clock is set to this one at every request, so the two never drift apart.
class LockstepTimebase : public FakeTimebase {
public:
    explicit LockstepTimebase(qint64 stepPerRequestMs = 250)
        : m_step(stepPerRequestMs)
    {
    }

    // The engine whose clock follows this one; its own steps are switched off.
    void follow(std::shared_ptr<SimEngine> engine)
    {
        m_engine = std::move(engine);
        m_engine->setStepPerRequestMs(0);
        m_engine->setTimeMs(nowMs());
    }

    // Watches a link and the simulator at the other end of its port. Call
    // before the link's first request, after the screen has bound its events.
    void watch(TCONNECTAPPA& link, InstrumentSim& sim)
    {
        auto line = std::make_shared<Line>();
        line->sim = &sim;
        line->sent = sim.handledCount();
        line->received = sim.bytesWritten();
        m_lines.push_back(line);

        auto sending = link.OnCommandSending;
        link.OnCommandSending = [this, sending](TCONNECTAPPA* l, QByteArrayList& packet) {
            sleepMs(m_step);
            if (m_engine)
                m_engine->setTimeMs(nowMs());
            if (sending)
                sending(l, packet);
        };
        auto sent = link.OnCommandSend;
        link.OnCommandSend = [line, sent](TCONNECTAPPA* l) {
            ++line->sent;
            if (sent)
                sent(l);
        };
        auto receive = link.OnComReceiveData;
        link.OnComReceiveData = [line, receive](TCONNECTAPPA* l, const QByteArray& data) {
            line->received += data.size();
            if (receive)
                receive(l, data);
        };
    }

    void waitForEvents(qint64 maxMs) override
    {
        if (catchUp()) {
            processEvents();
            return;
        }
        FakeTimebase::waitForEvents(maxMs);
        if (m_engine)
            m_engine->setTimeMs(nowMs());
    }

    // True when a simulator stopped answering in real time (a broken test, not a silent script).
    bool stalled() const { return m_stalled; }

private:
    struct Line {
        InstrumentSim* sim = nullptr;
        int sent = 0;          // requests written, as the simulator counts frames
        qint64 received = 0;   // bytes read, as the simulator counts bytes written
    };

    bool settled() const
    {
        for (const auto& line : m_lines) {
            if (line->sim->handledCount() < line->sent || line->received < line->sim->bytesWritten())
                return false;
        }
        return true;
    }

    // Lets the instruments answer in real time; true when anything was outstanding.
    bool catchUp()
    {
        if (m_stalled || settled())
            return false;
        QElapsedTimer bound;
        bound.start();
        QTimer tick;
        tick.start(1);
        while (!settled()) {
            if (bound.elapsed() > kRealBoundMs) {
                m_stalled = true;
                qWarning("LockstepTimebase: an instrument did not catch up within %lld ms", kRealBoundMs);
                break;
            }
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        return true;
    }

    static constexpr qint64 kRealBoundMs = 5000;
    qint64 m_step;
    std::shared_ptr<SimEngine> m_engine;
    std::vector<std::shared_ptr<Line>> m_lines;
    bool m_stalled = false;
};
