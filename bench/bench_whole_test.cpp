// One whole free-acceleration test through the real test screen, from F5 to
// the summary: warm-up, autozero, three cleaning accelerations that pass,
// against the simulated opacimeter and counter on pseudo-terminals, on the
// lockstep clock (the 2 s, 4 s and 3 s waits take no wall time).
#include "../tests/opacity_test/WholeTestStation.h"

#include <benchmark/benchmark.h>

namespace {

void BM_WholePositiveTest(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        auto t = std::make_unique<WholeTestStation>();
        if (!t->ready()) {
            state.SkipWithError("no pseudo-terminal");
            return;
        }
        t->setPeaks({2.0, 2.5, 2.4});
        if (!t->open()) {
            state.SkipWithError("the test screen did not become active");
            return;
        }
        state.ResumeTiming();

        t->press(Qt::Key_F5);

        state.PauseTiming();
        if (!t->screen->ESITOPOSITIVO || t->screen->numAccelerate != 3 || t->gaveUp) {
            state.SkipWithError("the test did not end positive after three accelerations");
            return;
        }
        t.reset();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_WholePositiveTest)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(7)
    ->ReportAggregatesOnly(true);

} // namespace
