// The activation of the test screen against the simulated opacimeter and
// counter over pseudo-terminals: "ID" to both, then "@RD" for the battery.
#include "DataModule.h"
#include "FormDisplayGasAuto.h"
#include "InstrumentSim.h"
#include "LbButton.h"
#include "StationState.h"
#include "station_database.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

void BM_TestScreenActivation(benchmark::State& state)
{
    TestStation station;
    const ScopedCurrentDir cwd(station.programDir());   // the links' logs
    InstrumentSim opa("OPA");
    InstrumentSim rpm("RPM");
    if (!opa.start() || !rpm.start()) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    // The opacimeter's answer to "@RD", the battery request that follows "ID" on activation.
    opa.setAnswer("@RD", {"0", "0", "0", "0", "0", "12500"});
    // A Configurazione row with MODCONTAGIRI 0, then one Apparecchiature row per simulated
    // instrument, with its pseudo-terminal path as PORTA.
    station.exec(QStringLiteral("INSERT INTO Configurazione (MODCONTAGIRI) VALUES (0)"));
    const QString rows = QStringLiteral("INSERT INTO Apparecchiature (TIPOFILE, PORTA, NUMAPPA) VALUES (?, ?, '1')");
    station.exec(rows, {QStringLiteral("OPA"), opa.portPath()});
    station.exec(rows, {QStringLiteral("RPM"), rpm.portPath()});
    TDM dm;
    // dm's two tables point at the station's database and are opened once, before any screen takes
    // dm.
    for (TdbTable* t : {dm.CONFIGURAZIONE, dm.APPARECCHIATURE}) {
        t->setDatabaseName(station.databaseDir());
        t->open();
    }
    TStationState shared;

    for (auto _ : state) {
        // Making and showing the screen stay out of the timing; only FormActivate and its
        // exchanges are measured.
        state.PauseTiming();
        auto screen = std::make_unique<TFORMDISPLAYGASAUTO>(shared, dm);
        screen->FormShow();
        screen->show();
        state.ResumeTiming();

        screen->FormActivate();

        state.PauseTiming();
        auto* start = screen->findChild<LbButton*>(QStringLiteral("StartStopOPA"));
        // A disabled StartStopOPA or an empty DATICONTAGIRI.MARCA means an instrument did not
        // answer; timing such rounds would measure failures.
        if (!start->isEnabled() || screen->DATICONTAGIRI.MARCA.isEmpty()) {
            state.SkipWithError("the instruments did not connect");
            return;
        }
        // This is untimed, and it happens before the next round, whose screen opens the same two
        // ports.
        screen.reset();   // frees the links, closing the ports
        state.ResumeTiming();
    }
}

BENCHMARK(BM_TestScreenActivation)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(20)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

} // namespace
