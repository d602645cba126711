// The result file written from a filled outcome, then handed over: the copy
// into the output folder and the removal of the booking.
#include "ResultFile.h"
#include "StationState.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// A positive outcome with eight opacity values, numAccelerate 8 and a start and end three minutes
// and 32 seconds apart.
OpaResult fullRun()
{
    OpaResult r;
    r.DATIOPACIMENTRO = {"ACME", "OP1", "SN456", "OM123", dateValue(QDate(2030, 12, 31))};
    r.DATICONTAGIRI = {"ACME", "RC1", "SN012", "OM789", dateValue(QDate(2031, 6, 30))};
    r.LABELVERSIONE = "Versione:1.0.0.1";
    r.LIMITEK = 2.5;
    r.NumGiriMotoreMinMis = 800;
    r.maxPiccoGiri = 3300;
    r.TEMPERATURAOLIO = 85.3;
    r.LIMITETOLIO = "80";
    r.valoriopa = {3.0, 3.0, 3.6, 2.0, 2.0, 3.6, 2.0, 2.0};
    r.numAccelerate = 8;
    r.OPACITAMEDIA = 2.4;
    r.DATIAMBIENTALIINS = {"21", "55", "#101.3", ""};
    r.numeroGiriMax = 3500;
    r.ESITOPOSITIVO = true;
    r.inizioMisura = QDateTime(QDate(2024, 3, 5), QTime(10, 31, 40));
    r.fineMisura = QDateTime(QDate(2024, 3, 5), QTime(10, 35, 12));
    r.OPERATORE = "MARIO";
    return r;
}

void BM_ResultFileAndHandOver(benchmark::State& state)
{
    QTemporaryDir dir;
    TStationState station;
    // Three separate folders, all made before timing starts.
    station.EXE_DIR = dir.filePath("exe");
    station.MCTC_DIR_IN_OPA = dir.filePath("in");
    station.MCTC_DIR_OUT_OPA = dir.filePath("out");
    for (const QString& folder : {station.EXE_DIR, station.MCTC_DIR_IN_OPA, station.MCTC_DIR_OUT_OPA})
        QDir().mkpath(folder);
    // The hand-over removes the booking, so it is written again on every iteration.
    const QString booking = QDir(station.MCTC_DIR_IN_OPA).filePath("12345678.ACC");
    const OpaResult result = fullRun();
    for (auto _ : state) {
        // The booking's rewrite is left out of the time, so only the result file, the copy and the
        // removal are measured.
        state.PauseTiming();
        QFile file(booking);
        file.open(QIODevice::WriteOnly);
        file.write("[DatiLibrettoVeicolo]\r\nTarga=AB123CD\r\n");
        file.close();
        state.ResumeTiming();
        // The protocol matches the booking's file name.
        if (!handOverResult(station, "12345678", station.MCTC_DIR_IN_OPA, "A", result)) {
            state.SkipWithError("hand-over failed");
            return;
        }
    }
}

BENCHMARK(BM_ResultFileAndHandOver)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(200)
    ->Repetitions(10)
    ->ReportAggregatesOnly(true);

} // namespace
