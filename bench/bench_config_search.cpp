// "Ricerca Apparecchiatura" of the opacimeter on the configuration screen,
// over 48 listed ports that do not exist and the simulator's port, listed last.
#include "DataModule.h"
#include "FormConfigurazione.h"
#include "FormRicercaSeriale.h"
#include "InstrumentSim.h"
#include "Prompter.h"
#include "SerialPortList.h"
#include "StationState.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>

namespace {

void BM_ConfigSearchOpacimeter(benchmark::State& state)
{
    InstrumentSim opacimeter("OPA");
    if (!opacimeter.start()) {
        state.SkipWithError("no pseudo-terminal can be made here");
        return;
    }
    QTemporaryDir dir;
    // The link's logs go to the current folder.
    const QString previousDir = QDir::currentPath();
    // This is set before the form and its link are built, so their logs land in the temporary
    // folder.
    QDir::setCurrent(dir.path());

    QStringList ports;
    for (int i = 1; i <= 48; ++i)
        ports << dir.filePath(QStringLiteral("absent-port%1").arg(i));
    const QString simPort = dir.filePath(QStringLiteral("sim-port49"));
    // The simulator's port hides behind a link named like the absent ones, so a search that walks
    // the list in order meets all 48 absent ports first.
    QFile::link(opacimeter.portPath(), simPort);
    ports << simPort;
    ScopedPortSource source([ports]() -> std::optional<QStringList> { return ports; });

    int received = 0;
    ScopedPromptHandler prompts([&received](const PromptRequest& r) {
        // Only a "Dati Ricevuti" prompt is counted; every prompt is answered Ok, so the search
        // never waits on a dialog.
        received += r.text == QLatin1String("Dati Ricevuti");
        return QMessageBox::Ok;
    });
    TDM dm;
    TStationState station;
    TFORMRICERCASERIALE window;
    TFORMCONFIGURAZIONE form(station, dm, window);
    auto* marca = form.findChild<QLineEdit*>(QStringLiteral("MARCAGAS"));

    for (auto _ : state) {
        // The field is cleared each time, so a brand found by an earlier search cannot pass this
        // one's check.
        marca->clear();
        received = 0;
        form.LbButton6Click();
        // A pass needs exactly one "Dati Ricevuti" and the field holding the simulator's MARCA.
        if (received != 1 || marca->text().toLatin1() != opacimeter.values().MARCA) {
            state.SkipWithError("the opacimeter was not found");
            break;
        }
    }
    // This is reached after a normal run and after the failing iteration's break alike, so later
    // benchmarks start in the original folder.
    QDir::setCurrent(previousDir);
}

BENCHMARK(BM_ConfigSearchOpacimeter)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

} // namespace
