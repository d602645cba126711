#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// The serial ports the station knows: each name once, at most 50, sorted by
// the number written after their first three characters (modulo 256), each
// followed by CR LF. When the ports cannot be determined, a message box says
// so and the list is empty.
void Elenco_Porte_Seriali(QString& list);

// Waits the given milliseconds on a monotonic clock while the user interface
// keeps processing its events (at least once, also for 0 or less).
void Attendi_ms(int milliseconds);

// Where the port names come from, in the system's order; nullopt when they
// cannot be read. By default: the machine's serial ports, then the paths
// listed in KESTROVA_SERIAL_PORTS (separated by ":").
using PortSource = std::function<std::optional<QStringList>()>;
std::optional<QStringList> systemPortNames();

// Replaces the source for the current scope (tests).
class ScopedPortSource {
public:
    explicit ScopedPortSource(PortSource source);
    ~ScopedPortSource();
    ScopedPortSource(const ScopedPortSource&) = delete;
    ScopedPortSource& operator=(const ScopedPortSource&) = delete;

private:
    PortSource m_previous;
};

// The sort key of a port name.
int numeroPorta(const QString& name);
