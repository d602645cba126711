// The booking list opened as F2 opens it (listed, shown and painted) on 200
// waiting bookings, with and without one whose plate is a single 10 MB line
// (the first row, on screen).
// It must open in well under half a second either way.
#include "FormDirVeicoli.h"
#include "ModalForm.h"
#include "StationState.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

namespace {

constexpr int kBookings = 200;
constexpr int kHugeField = 10 * 1024 * 1024;

bool writeBooking(const QString& path, const QByteArray& plate, int n)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write("[Prenotazione]\r\nCognomeDenominazione=ROSSI\r\nNome=MARIO\r\n[DatiLibrettoVeicolo]\r\n"
               "TipoVeicolo=LEGGERO\r\nTarga=");
    file.write(plate);
    file.write("\r\nFabbrica=FIAT\r\nTipo=PUNTO " + QByteArray::number(n)
               + "\r\nDescrizioneVeicolo=AUTOVETTURA\r\nAnnoPrimaImm=2004\r\n");
    return file.error() == QFileDevice::NoError;
}

// state.range(0): 1 when one booking holds the 10 MB plate.
void BM_BookingListOpens(benchmark::State& state)
{
    QTemporaryDir dir;
    for (int n = 0; n < kBookings; ++n) {
        const QByteArray plate = state.range(0) && n == 0 ? QByteArray(kHugeField, 'A')
                                                                       : "AB" + QByteArray::number(100 + n) + "CD";
        if (!writeBooking(dir.filePath(QStringLiteral("%1.ACC").arg(10000000 + n)), plate, n)) {
            state.SkipWithError("the bookings could not be written");
            return;
        }
    }
    TStationState station;
    station.MCTC_DIR_IN_OPA = dir.path();
    station.MOTO_DIR_IN_OPA = dir.path();

    for (auto _ : state) {
        TFORMDIRVEICOLI form(station);
        // Closed as soon as its loop runs: shown and painted by then.
        QTimer::singleShot(0, &form, [&form] { form.setModalResult(mrCancel); });
        form.showModal();
    }
}

BENCHMARK(BM_BookingListOpens)->ArgName("hugePlate")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
