// The data entry opened as the main menu opens it (shown with its lists and
// painted) on a station whose lists file holds the installation's entries,
// and on one where a vehicle description or an emission directive is a
// single 10 MB line. It must open in under half a second either way.
#include "DataModule.h"
#include "FormInserimento.h"
#include "ModalForm.h"
#include "StationState.h"
#include "intake_support.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTimer>

namespace {

constexpr int kHugeItem = 10 * 1024 * 1024;

enum HugeItem { None, Description, Directive };

bool writeLists(const QString& path, HugeItem huge)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray hugeLine = QByteArray(kHugeItem, 'A');
    file.write("[DescrizioneVeicolo_Leg]\r\nNumeroCostanti=4\r\nC1=AUTOVETTURA\r\nC2=AUTOCARRO\r\nC3=");
    file.write(huge == Description ? hugeLine : QByteArray("MOTOCICLO"));
    file.write("\r\nC4=QUADRICICLO\r\n\r\n[DescrizioneVeicolo_Pes]\r\nNumeroCostanti=2\r\nC1=AUTOCARRO\r\n"
               "C2=AUTOBUS\r\n\r\n[DirettiveEmissioniGasDiesel]\r\nNumeroCostanti=4\r\nC1=72/306/CEE\r\n"
               "C2=91/441/CEE\r\nC3=");
    file.write(huge == Directive ? hugeLine : QByteArray("91/542/CEE"));
    file.write("\r\nC4=98/69/CEE\r\n");
    return file.error() == QFileDevice::NoError;
}

// state.range(0): which list holds the 10 MB item (HugeItem).
void BM_DataEntryOpens(benchmark::State& state)
{
    TestStation station;
    seedStationDatabase(station);
    station.exec(QStringLiteral("INSERT INTO Configurazione (STAMPANTE) VALUES ('PDF')"));
    if (!writeLists(station.programDir() + QLatin1String("/MCTC.INI"), HugeItem(state.range(0)))) {
        state.SkipWithError("the lists file could not be written");
        return;
    }
    const ScopedCurrentDir cwd(station.programDir());
    TDM dm;
    for (TdbTable* table : {dm.CONFIGURAZIONE, dm.LIMITI, dm.APPARECCHIATURE}) {
        table->setDatabaseName(station.databaseDir());
        table->open();
    }
    TStationState shared;
    shared.EXE_DIR = station.programDir();

    for (auto _ : state) {
        TFORMINSERIMENTO form(shared, dm);
        form.setPrinterNames([] { return QStringList{QStringLiteral("PDF")}; });
        // Closed as soon as its loop runs: shown and painted by then.
        QTimer::singleShot(0, &form, [&form] { form.setModalResult(mrCancel); });
        form.showModal();
    }
}

BENCHMARK(BM_DataEntryOpens)
    ->ArgName("hugeItem")
    ->Arg(None)
    ->Arg(Description)
    ->Arg(Directive)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
