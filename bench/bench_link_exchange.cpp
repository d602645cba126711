// One "ID" exchange through Crea_Invia_Domanda against the simulated
// opacimeter over a pseudo-terminal.
#include "InstrumentSim.h"
#include "LibMctcNet.h"

#include <benchmark/benchmark.h>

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

BENCHMARK(BM_LinkIdExchange)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(200)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

} // namespace
