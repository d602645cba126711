// kestrova-sim [OPA|RPM] [address]: plays the instrument on a new
// pseudo-terminal, prints its path, and runs until interrupted.
#include "InstrumentSim.h"

#include <csignal>
#include <cstdio>

int main(int argc, char** argv)
{
    const QByteArray kind = argc > 1 ? QByteArray(argv[1]) : QByteArray("OPA");
    const QByteArray address = argc > 2 ? QByteArray(argv[2]) : QByteArray("1");
    if (kind != "OPA" && kind != "RPM") {
        std::fprintf(stderr, "usage: kestrova-sim [OPA|RPM] [address]\n");
        return 2;
    }
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    InstrumentSim sim(kind, address);
    if (!sim.start()) {
        std::fprintf(stderr, "kestrova-sim: no pseudo-terminal available\n");
        return 1;
    }
    std::printf("%s\n", sim.portPath().toLocal8Bit().constData());
    std::fflush(stdout);
    int signal = 0;
    sigwait(&stopSignals, &signal);
    sim.stop();
    return 0;
}
