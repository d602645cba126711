// A port search over 50 listed ports that do not exist.
#include "LibMctcNet.h"
#include "SerialPortList.h"

#include <benchmark/benchmark.h>

namespace {

void BM_SearchFiftyMissingPorts(benchmark::State& state)
{
    QStringList ports;
    for (int i = 1; i <= 50; ++i)
        ports << QStringLiteral("/nonexistent/kestrova-bench/port%1").arg(i);
    // Each search walks these 50 paths, none of which exists.
    ScopedPortSource source([ports]() -> std::optional<QStringList> { return ports; });
    TCONNECTAPPA link;
    link.setStrumento("OPA");
    // With one try per port, each path should bring exactly one not-opened report, so tried counts
    // up to 50.
    link.setMaxTentativi(1);
    link.Setta_porta("COM1", 9600);
    int tried = 0;
    link.OnRicercaSeriale = [&](TCONNECTAPPA*, int stato, const QString&, const QString&, const QString&) {
        tried += stato == int(SearchState::NotOpened);
    };
    for (auto _ : state) {
        tried = 0;
        // An answer that is not empty, or a count other than 50, means the search did not go
        // through every listed port, so the benchmark stops with an error.
        if (!link.cerca_seriale("", "").isEmpty() || tried != 50) {
            state.SkipWithError("unexpected search result");
            return;
        }
    }
}

BENCHMARK(BM_SearchFiftyMissingPorts)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace
