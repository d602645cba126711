#include "FormDisplayGasAuto.h"

#include "Cp1252.h"
#include "DialGauge.h"
#include "LibMctcNet.h"
#include "LibUnit.h"
#include "NumDisplay.h"
#include "NumberText.h"
#include "Prompter.h"
#include "SerialPortList.h"
#include "StationState.h"
#include "TestLooks.h"
#include "Timebase.h"

#include "ui_FormDisplayGasAuto.h"

#include <cmath>

// One free acceleration: the opacity is polled while the engine speed is
// followed against the target; a valid acceleration stores its peak opacity
// and engine speed as its pair and paints its live row.

namespace {

constexpr int kBelowTarget = 300;        // an acceleration reaches the target from this far below
constexpr int kIdleBandCeiling = 1200;   // rpm; the idle band never reaches above
constexpr qint64 kSteadyMs = 500;        // at speed this long after the climb: valid
constexpr qint64 kMaxClimbSeconds = 20;  // from idle to speed at the most
constexpr qint64 kMaxMeasureSeconds = 120;
constexpr qint64 kManualSpeedSeconds = 10;     // a typed speed is taken this often
constexpr qint64 kAutomaticGiveUpSeconds = 6;  // with no speed source at all
constexpr qint64 kPeakPauseMs = 500;
constexpr qint64 kTypedSpeedPollMs = 100;
constexpr int kGaugeFullScale = 6000;
constexpr int kBandOpacity = 230;
constexpr int kBandMargin = 250;

} // namespace

int TFORMDISPLAYGASAUTO::idleBandLimit() const
{
    return int(std::nearbyint(NumGiriMotoreMinMis + NumGiriMotoreMinMis * 0.5));
}

// One band of the speed gauge drawn, the other hidden: section 0 the idle
// band, section 1 the band from the threshold to full scale.
void TFORMDISPLAYGASAUTO::showSpeedBand(int section, int from, int to)
{
    for (int i : {0, 1}) {
        DialGauge::Section band = ui->COMPASSRPMOPA->section(i);
        band.innerMargin = kBandMargin;
        band.opacity = i == section ? kBandOpacity : 0;
        if (i == section) {
            band.startValue = from;
            band.endValue = to;
        }
        ui->COMPASSRPMOPA->setSection(i, band);
    }
}

std::array<LbStaticText*, 8> TFORMDISPLAYGASAUTO::liveRows() const
{
    return {ui->LbAccelerata1, ui->LbAccelerata2, ui->LbAccelerata3, ui->LbAccelerata4,
            ui->LbAccelerata5, ui->LbAccelerata6, ui->LbAccelerata7, ui->LbAccelerata8};
}

void TFORMDISPLAYGASAUTO::resetLiveRows()
{
    for (LbStaticText* row : liveRows()) {
        row->setCaption(QStringLiteral("0.00"));
        looks::paintBlank(*row);
    }
}

// Compared as displayed, with two decimals: 2.496 shows 2.50, red at a limit of 2.5.
void TFORMDISPLAYGASAUTO::paintLiveRow(double peak)
{
    LbStaticText* row = liveRows().at(std::size_t(numAccelerate - 1));
    row->setCaption(FormatFloat(QStringLiteral("#0.00"), peak));
    if (belowLimit(VALORE_NUMERICO(row->caption()), LIMITEK))
        looks::paintPass(*row);
    else
        looks::paintFail(*row);
}

bool TFORMDISPLAYGASAUTO::askInMeasurement(const QByteArray& command)
{
    if (CONNECTOPA->Crea_Invia_Domanda({command}))
        return true;
    showMessage(linkError(*CONNECTOPA), this);
    inizioprovaopa = false;
    return false;
}

int TFORMDISPLAYGASAUTO::DIAGRAMMA_OPA_F_D(bool contagiriINTERNO)
{
    const int threshold = numeroGiriMax - kBelowTarget;
    VISUALIZZA_MESSAGGIO(ui->MESSAGGIOOPERATOREOPA,
                         QStringLiteral("Accelerare oltre ") + QString::number(threshold) + QStringLiteral(" giri"));
    showSpeedBand(1, threshold, kGaugeFullScale);

    const qint64 start = timebase().nowMs();
    qint64 idleMark = start;    // last reading in the idle band
    qint64 climbMark = start;   // last reading between the idle band and the threshold
    bool reached = false;
    bool truckPeak = false;
    bool valid = false;
    bool invalid = false;
    double peakOpacity = 0;
    int peakRpm = 0;
    ui->PANELPICCOOPACITA->setValoreCaption(FormatFloat(QStringLiteral("#0.00"), 0));
    ui->PANELPICCOGIRI->setValoreCaption(FormatFloat(QStringLiteral("#0"), 0));
    const int idleBand = idleBandLimit();
    const bool truck = veicoloinesame.CATEGORIA == QLatin1String("AUTOCARRO");

    do {
        if (!contagiriINTERNO)
            VALORI_CONTAGIRI(NUMGIRI);   // a silent counter gives "0000"
        if (!askInMeasurement("VA"))
            return 0;
        if (contagiriINTERNO && ui->PANELGIRIMOTOREOPA->tag() == 0)
            NUMGIRI = cp1252::toUnicode(CONNECTOPA->LEGGIVALORE("GIRIMOT"));
        const int rpm = engineSpeed();
        showEngineSpeed(rpm);

        const QString misura = cp1252::toUnicode(CONNECTOPA->LEGGIVALORE("MISURA"));
        ui->PANELOPACITA->setValoreCaption(misura);
        peakOpacity = std::max(peakOpacity, VALORE_NUMERICO(misura));
        peakRpm = std::max(peakRpm, rpm);

        if (rpm < idleBand && rpm <= kIdleBandCeiling) {
            ui->COMPASSRPMOPA->setArcColor(looks::clRed);
            idleMark = timebase().nowMs();
        } else if (rpm >= threshold) {
            reached = true;
            ui->COMPASSRPMOPA->setArcColor(looks::clGreen);
        } else {
            climbMark = timebase().nowMs();
            ui->COMPASSRPMOPA->setArcColor(looks::clRed);
        }
        // A truck whose speed the opacimeter gives, or the operator types, counts by its smoke.
        if (truck && (contagiriINTERNO || ui->PANELGIRIMOTOREOPA->tag() == 1))
            truckPeak = peakOpacity > m_state.SOGLIAOPACITA;

        if (reached || truckPeak) {
            VISUALIZZA_MESSAGGIO(ui->MESSAGGIOOPERATOREOPA, QStringLiteral("Mantenere costante numero giri"));
            if (wholeSecondsSince(idleMark) > kMaxClimbSeconds)
                invalid = true;
            else if (msSince(climbMark) > kSteadyMs)
                valid = true;
            else
                idleMark = timebase().nowMs();
        }
        if (wholeSecondsSince(start) >= kMaxMeasureSeconds)
            invalid = true;
        timebase().processEvents();
    } while (!valid && !invalid && inizioprovaopa);

    if (!valid) {
        VISUALIZZA_MESSAGGIO(ui->MESSAGGIOOPERATOREOPA, QStringLiteral("Accelerata non valida."));
        return 1;
    }
    if (!askInMeasurement("ST"))
        return 0;
    if (takeStatus() && BITATTIVO(quint8(statoopa), 4)) {
        VISUALIZZA_MESSAGGIO(ui->MESSAGGIOOPERATOREOPA, QStringLiteral("Picco memorizzato"));
        Attendi_ms(kPeakPauseMs);
    }
    if (!askInMeasurement("VA"))
        return 0;
    valoriopa[numAccelerate] = {peakOpacity, double(peakRpm)};
    accelerationStored = true;
    ui->PANELPICCOOPACITA->setValoreCaption(FormatFloat(QStringLiteral("#0.00"), peakOpacity));
    ui->PANELPICCOGIRI->setValoreCaption(FormatFloat(QStringLiteral("#0"), peakRpm));
    paintLiveRow(peakOpacity);
    VISUALIZZA_MESSAGGIO(ui->MESSAGGIOOPERATOREOPA, QStringLiteral("Portare il motore al minimo dei giri."));
    return 0;
}

int TFORMDISPLAYGASAUTO::DIAGRAMMA_OPA_E()
{
    const int threshold = numeroGiriMax - kBelowTarget;
    double peakOpacity = 0;
    int rpm = 0;
    ui->PANELPICCOOPACITA->setValoreCaption(FormatFloat(QStringLiteral("#0.00"), 0));
    ui->PANELPICCOGIRI->setValoreCaption(FormatFloat(QStringLiteral("#0"), 0));
    VISUALIZZA_MESSAGGIO(ui->MESSAGGIOOPERATOREOPA,
                         QStringLiteral("Accelerare oltre ") + QString::number(numeroGiriMax) + QStringLiteral(" giri"));
    qint64 speedTaken = timebase().nowMs();
    showSpeedBand(1, threshold, kGaugeFullScale);
    bool reached = false;
    bool truckPeak = false;
    bool stored = false;
    const int idleBand = idleBandLimit();
    const bool truck = veicoloinesame.CATEGORIA == QLatin1String("AUTOCARRO");

    do {
        if (!askInMeasurement("VA"))
            return 0;
        const bool manual = ui->PANELGIRIMOTOREOPA->tag() == 1;
        if (wholeSecondsSince(speedTaken) >= kManualSpeedSeconds && (contagiriinterno || manual)) {
            rpm = girimanuali;
            speedTaken = timebase().nowMs();
        } else if (wholeSecondsSince(speedTaken) >= kAutomaticGiveUpSeconds && !contagiriinterno && !manual) {
            // The operator switched back to the counter meanwhile.
            VISUALIZZA_MESSAGGIO(ui->MESSAGGIOOPERATOREOPA, QStringLiteral("Accelerata non valida"));
            return 1;
        }

        const QString misura = cp1252::toUnicode(CONNECTOPA->LEGGIVALORE("MISURA"));
        ui->PANELOPACITA->setValoreCaption(misura);
        peakOpacity = std::max(peakOpacity, VALORE_NUMERICO(misura));

        if (rpm < idleBand && rpm <= kIdleBandCeiling) {
            ui->COMPASSRPMOPA->setArcColor(looks::clRed);
        } else if (rpm >= threshold) {
            reached = true;
            ui->COMPASSRPMOPA->setArcColor(looks::clGreen);
        } else {
            ui->COMPASSRPMOPA->setArcColor(looks::clRed);
        }
        if (truck && (contagiriinterno || ui->PANELGIRIMOTOREOPA->tag() == 1))
            truckPeak = peakOpacity > m_state.SOGLIAOPACITA;

        if (reached || truckPeak) {
            if (!askInMeasurement("ST"))
                return 0;
            if (takeStatus() && BITATTIVO(quint8(statoopa), 4)) {
                VISUALIZZA_MESSAGGIO(ui->MESSAGGIOOPERATOREOPA, QStringLiteral("Picco memorizzato"));
                Attendi_ms(kPeakPauseMs);
            }
            stored = true;
        }
    } while (!stored && inizioprovaopa);

    if (!askInMeasurement("VA"))
        return 0;
    // The speed reached is typed by the operator.
    do {
        timebase().waitForEvents(kTypedSpeedPollMs);
        VISUALIZZA_MESSAGGIO(ui->MESSAGGIOOPERATOREOPA, QStringLiteral("Inserire manualmente il regime giri raggiunto"));
    } while (girimanuali < threshold && inizioprovaopa);
    ui->COMPASSRPMOPA->setThresholdEndValue(girimanuali);
    ui->COMPASSRPMOPA->setValue(girimanuali);
    if (girimanuali < threshold)
        return 0;   // stopped before a speed was typed: nothing stored

    valoriopa[numAccelerate] = {peakOpacity, double(girimanuali)};
    accelerationStored = true;
    ui->PANELPICCOOPACITA->setValoreCaption(FormatFloat(QStringLiteral("#0.00"), peakOpacity));
    ui->PANELPICCOGIRI->setValoreCaption(FormatFloat(QStringLiteral("#0"), girimanuali));
    if (ui->PANELGIRIMOTOREOPA->tag() == 1) {
        ui->PANELGIRIMOTOREOPA->setValoreCaption(QStringLiteral("0"));
        NUMGIRI = QStringLiteral("0");
    }
    paintLiveRow(peakOpacity);
    // The next manual acceleration waits for a speed typed for it.
    girimanuali = 0;
    return 0;
}
