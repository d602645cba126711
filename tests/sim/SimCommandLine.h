#pragma once

#include "InstrumentSim.h"
#include "SimEngine.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <optional>

// The simulator program's command line: which instruments, and the whole
// test they play.
struct SimCommandLine {
    QByteArray kind = "OPA";
    QByteArray address = "1";
    QByteArray counterAddress;                 // with an opacimeter: a counter on the same engine
    InstrumentSim::StatusScript status;
    SimEngine::Script engine;
    InstrumentSim::Script opacimeter;          // faults of each instrument
    InstrumentSim::Script counter;             // also: the counter's oil in tenths
};

// The command line without the program name; nullopt with error set when it is wrong.
std::optional<SimCommandLine> parseSimCommandLine(const QStringList& args, QString& error);
QString simUsage();

// The instruments of a command line on their pseudo-terminals, on one engine.
class SimRig {
public:
    explicit SimRig(const SimCommandLine& line);
    bool start();     // false when no pseudo-terminal can be made here
    void stop();
    // One line per instrument: its path alone for a single instrument,
    // "OPA <path>" and "RPM <path>" for two.
    QStringList describe() const;

    SimEngine& engine() { return *m_engine; }
    InstrumentSim* opacimeter() { return m_opacimeter.get(); }   // null when not played
    InstrumentSim* counter() { return m_counter.get(); }         // null when not played

private:
    std::shared_ptr<SimEngine> m_engine;
    std::unique_ptr<InstrumentSim> m_opacimeter;
    std::unique_ptr<InstrumentSim> m_counter;
};
