// kestrova-sim [OPA|RPM] [address] [options]: plays the instruments of a
// whole test on new pseudo-terminals, on real time, prints their paths, and
// runs until interrupted. --help lists the options.
#include "SimCommandLine.h"

#include <csignal>
#include <cstdio>

int main(int argc, char** argv)
{
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (args.contains(QStringLiteral("--help"))) {
        std::printf("%s", simUsage().toLocal8Bit().constData());
        return 0;
    }
    QString error;
    const std::optional<SimCommandLine> line = parseSimCommandLine(args, error);
    if (!line) {
        std::fprintf(stderr, "kestrova-sim: %s\n%s", error.toLocal8Bit().constData(),
                     simUsage().toLocal8Bit().constData());
        return 2;
    }

    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    SimRig rig(*line);
    if (!rig.start()) {
        std::fprintf(stderr, "kestrova-sim: no pseudo-terminal available\n");
        return 1;
    }
    for (const QString& path : rig.describe())
        std::printf("%s\n", path.toLocal8Bit().constData());
    std::fflush(stdout);
    int signal = 0;
    sigwait(&stopSignals, &signal);
    rig.stop();
    return 0;
}
