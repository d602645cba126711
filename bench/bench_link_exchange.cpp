// One "ID" exchange through Crea_Invia_Domanda against the simulated
// opacimeter over a pseudo-terminal, beside its floor: the same bytes going
// round a bare pseudo-terminal (write the request, read it on the other
// side, answer, read the answer) with no link in between.
#include "BenchSummary.h"
#include "InstrumentSim.h"
#include "LibMctcNet.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

void BM_LinkIdExchange(benchmark::State& state)
{
    InstrumentSim sim("OPA");
    if (!sim.start()) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    TCONNECTAPPA link;
    link.setStrumento("OPA");
    link.setMilliSecTimeOut(1000);
    link.Setta_porta(sim.portPath(), 9600);
    if (!link.Open()) {
        state.SkipWithError("cannot open the pseudo-terminal");
        return;
    }
    for (auto _ : state) {
        if (!link.Crea_Invia_Domanda({"ID"})) {
            state.SkipWithError("exchange failed");
            return;
        }
        benchmark::DoNotOptimize(link.LEGGIVALORE("MARCA"));
    }
    link.ClosePorta();
}

// Reads from fd until a byte ETX has come; false when the line fails.
bool readFrame(int fd)
{
    char buffer[512];
    pollfd line{fd, POLLIN, 0};
    while (true) {
        if (::poll(&line, 1, 1000) <= 0)
            return false;
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (n <= 0)
            return false;
        for (ssize_t i = 0; i < n; ++i) {
            if (buffer[i] == mctc::ETX)
                return true;
        }
    }
}

bool writeAll(int fd, const QByteArray& bytes)
{
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

// The floor of an exchange: the request and the simulator's answer to it
// going round a raw pseudo-terminal, the answering side on its own thread as
// the simulator's is.
void BM_PtyRoundTrip(benchmark::State& state)
{
    const QByteArray request = mctc::frame({"OPA", "1", "ID"});
    QByteArrayList answerFields{"OPA", "1", "ID"};
    answerFields << InstrumentSim("OPA").answerFields("ID");
    const QByteArray answer = mctc::frame(answerFields);

    int master = -1;
    int slave = -1;
    termios raw{};
    cfmakeraw(&raw);
    if (::openpty(&master, &slave, nullptr, &raw, nullptr) != 0) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    std::atomic<bool> failed{false};
    // Answers every request until the line is closed under it.
    std::thread instrument([&] {
        while (readFrame(master)) {
            if (!writeAll(master, answer)) {
                failed = true;
                return;
            }
        }
    });
    for (auto _ : state) {
        if (!writeAll(slave, request) || !readFrame(slave) || failed) {
            state.SkipWithError("round trip failed");
            break;
        }
    }
    ::close(slave);
    instrument.join();
    ::close(master);
}

BENCHMARK(BM_LinkIdExchange)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(200)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

BENCHMARK(BM_PtyRoundTrip)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(200)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

// The exchange against its floor, median against median.
const bool summary = addBenchSummary([](const BenchMedians& medians) {
    const auto exchange = medians.find("BM_LinkIdExchange");
    const auto floor = medians.find("BM_PtyRoundTrip");
    if (exchange == medians.end() || floor == medians.end() || floor->second <= 0)
        return;
    std::printf("\"ID\" exchange %.3f ms, raw pseudo-terminal round trip %.3f ms: %.2f times the floor\n",
                exchange->second * 1e3, floor->second * 1e3, exchange->second / floor->second);
});

} // namespace
