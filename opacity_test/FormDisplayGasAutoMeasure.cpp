#include "FormDisplayGasAuto.h"

#include "Cp1252.h"
#include "DialGauge.h"
#include "LibMctcNet.h"
#include "LibUnit.h"
#include "TestLogCategories.h"
#include "Looks.h"
#include "NumDisplay.h"
#include "NumberText.h"
#include "Prompter.h"
#include "SerialPortList.h"
#include "StationState.h"
#include "TestRules.h"
#include "Timebase.h"

#include "ui_FormDisplayGasAuto.h"


// One free acceleration: the opacity is polled while the engine speed is
// followed against the target; a valid acceleration stores its peak opacity
// and engine speed as its pair and paints its live row.

namespace {

constexpr qint64 kManualSpeedSeconds = 10;     // a typed speed is taken this often
constexpr qint64 kAutomaticGiveUpSeconds = 6;  // with no speed source at all
constexpr qint64 kPeakPauseMs = 500;
constexpr int kGaugeFullScale = 6000;
constexpr int kBandOpacity = 230;
constexpr int kBandMargin = 250;

} // namespace

// One band of the speed gauge drawn, the other hidden: section 0 the idle
// band, section 1 the band from the threshold to full scale.
void TFORMDISPLAYGASAUTO::showSpeedBandSection(int section, int from, int to)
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

// Green at the target, red below it.
void TFORMDISPLAYGASAUTO::showSpeedBand(SpeedBand band)
{
    ui->COMPASSRPMOPA->setArcColor(band == SpeedBand::AtTarget ? looks::clGreen : looks::clRed);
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

void TFORMDISPLAYGASAUTO::showPeaks(double opacity, int rpm)
{
    ui->PANELPICCOOPACITA->setValoreCaption(FormatFloat(QStringLiteral("#0.00"), opacity));
    ui->PANELPICCOGIRI->setValoreCaption(FormatFloat(QStringLiteral("#0"), rpm));
}

void TFORMDISPLAYGASAUTO::storePair(double opacity, int rpm, bool speedTyped)
{
    valoriopa[numAccelerate] = {opacity, double(rpm)};
    m_pairSpeedTyped[numAccelerate] = speedTyped;
    qCInfo(lcTest).noquote() << QStringLiteral("acceleration %1 stored: peak %2 1/m at %3 rpm%4")
                                    .arg(numAccelerate)
                                    .arg(FormatFloat(QStringLiteral("#0.00"), opacity))
                                    .arg(rpm)
                                    .arg(speedTyped ? QStringLiteral(" (typed)") : QString());
    showPeaks(opacity, rpm);
}

double TFORMDISPLAYGASAUTO::showOpacity()
{
    const QString misura = cp1252::toUnicode(CONNECTOPA->LEGGIVALORE("MISURA"));
    ui->PANELOPACITA->setValoreCaption(misura);
    return VALORE_NUMERICO(misura);
}

void TFORMDISPLAYGASAUTO::askInMeasurement(const QByteArray& command)
{
    if (ask(*CONNECTOPA, command))
        return;
    showMessage(linkError(*CONNECTOPA), this);
    requestStop(QStringLiteral("failed request ") + QString::fromLatin1(command));
    throw MeasurementFailed{};
}

void TFORMDISPLAYGASAUTO::confirmPeak()
{
    askInMeasurement("ST");
    if (takeStatus() && BITATTIVO(quint8(statoopa), 4)) {
        VISUALIZZA_MESSAGGIO(ui->MESSAGGIOOPERATOREOPA, QStringLiteral("Picco memorizzato"));
        Attendi_ms(kPeakPauseMs);
    }
}

int TFORMDISPLAYGASAUTO::DIAGRAMMA_OPA_F_D(bool contagiriINTERNO)
{
    m_accelerationEnd = measureAcceleration(false, contagiriINTERNO);
    // Stopped before it was valid counts as not valid.
    return m_accelerationEnd == AccelerationEnd::Invalid || m_accelerationEnd == AccelerationEnd::Stopped ? 1 : 0;
}

int TFORMDISPLAYGASAUTO::DIAGRAMMA_OPA_E()
{
    m_accelerationEnd = measureAcceleration(true, contagiriinterno);
    return m_accelerationEnd == AccelerationEnd::Invalid ? 1 : 0;
}

AccelerationEnd TFORMDISPLAYGASAUTO::measureAcceleration(bool typedSpeed, bool opacimeterSpeed)
{
    try {
        return typedSpeed ? typedAcceleration() : followedAcceleration(opacimeterSpeed);
    } catch (const MeasurementFailed&) {
        // The error has been shown and the test stopped: it winds down as after Stop.
        return AccelerationEnd::Failed;
    }
}

// The engine speed measured at every pass, by the counter or by the opacimeter.
AccelerationEnd TFORMDISPLAYGASAUTO::followedAcceleration(bool opacimeterSpeed)
{
    enterPhase(Phase::Accelerating);
    const int threshold = numeroGiriMax - kBelowTarget;
    VISUALIZZA_MESSAGGIO(ui->MESSAGGIOOPERATOREOPA,
                         QStringLiteral("Accelerare oltre ") + QString::number(threshold) + QStringLiteral(" giri"));
    showSpeedBandSection(1, threshold, kGaugeFullScale);
    const qint64 started = timebase().nowMs();
    AccelerationCheck check({threshold, idleBandLimit(NumGiriMotoreMinMis), m_state.SOGLIAOPACITA}, started);
    showPeaks(0, 0);
    const bool truck = veicoloinesame.CATEGORIA == QLatin1String("AUTOCARRO");

    AccelerationOutcome outcome = AccelerationOutcome::Pending;
    bool peakTyped = false;   // the peak speed is one the operator typed
    do {
        if (!opacimeterSpeed)
            VALORI_CONTAGIRI(NUMGIRI);   // a silent counter gives "0000"
        // Counted after the counter's answer: a speed typed while the counter
        // was asked gave way to its answer.
        const int typingsBefore = m_speedTypingCount;
        askInMeasurement("VA");
        // A speed typed meanwhile stands in for the instrument's: the
        // opacimeter's is then not read, the counter's was read before it.
        const bool typedReading = opacimeterSpeed ? speedTyped() : m_speedTypingCount != typingsBefore;
        if (opacimeterSpeed && !typedReading)
            NUMGIRI = cp1252::toUnicode(CONNECTOPA->LEGGIVALORE("GIRIMOT"));
        const int rpm = engineSpeed();
        showEngineSpeed(rpm);
        const double opacity = showOpacity();
        if (rpm > check.peakRpm())
            peakTyped = typedReading;
        // A truck whose speed the opacimeter gives, or the operator types, counts by its smoke.
        const bool smokeCounts = truck && (opacimeterSpeed || speedTyped());
        outcome = check.feed(timebase().nowMs(), rpm, opacity, smokeCounts);
        showSpeedBand(check.band());
        if (check.atTarget())
            VISUALIZZA_MESSAGGIO(ui->MESSAGGIOOPERATOREOPA, QStringLiteral("Mantenere costante numero giri"));
        timebase().processEvents();
    } while (outcome == AccelerationOutcome::Pending && !stopRequested());

    if (outcome == AccelerationOutcome::Invalid) {
        const QString why = check.atTarget()
            ? QStringLiteral("the speed was not held steady above %1 rpm in time").arg(threshold)
            : QStringLiteral("%1 rpm never reached").arg(threshold);
        qCInfo(lcTest).noquote() << QStringLiteral("acceleration %1 not valid after %2 s: %3 (peak %4 rpm, %5 1/m)")
                                        .arg(numAccelerate)
                                        .arg(wholeSecondsSince(started))
                                        .arg(why)
                                        .arg(check.peakRpm())
                                        .arg(FormatFloat(QStringLiteral("#0.00"), check.peakOpacity()));
    }
    if (outcome != AccelerationOutcome::Valid) {
        // Also when stopped before it was valid.
        VISUALIZZA_MESSAGGIO(ui->MESSAGGIOOPERATOREOPA, QStringLiteral("Accelerata non valida."));
        return outcome == AccelerationOutcome::Invalid ? AccelerationEnd::Invalid : AccelerationEnd::Stopped;
    }
    confirmPeak();
    askInMeasurement("VA");
    storePair(check.peakOpacity(), check.peakRpm(), peakTyped);
    paintLiveRow(check.peakOpacity());
    VISUALIZZA_MESSAGGIO(ui->MESSAGGIOOPERATOREOPA, QStringLiteral("Portare il motore al minimo dei giri."));
    return AccelerationEnd::Stored;
}

// The engine speed typed by the operator: taken every 10 s while measuring,
// and typed once more for the pair when the peak is in.
AccelerationEnd TFORMDISPLAYGASAUTO::typedAcceleration()
{
    enterPhase(Phase::Accelerating);
    const int threshold = numeroGiriMax - kBelowTarget;
    int rpm = 0;
    showPeaks(0, 0);
    VISUALIZZA_MESSAGGIO(ui->MESSAGGIOOPERATOREOPA,
                         QStringLiteral("Accelerare oltre ") + QString::number(numeroGiriMax) + QStringLiteral(" giri"));
    qint64 speedTaken = timebase().nowMs();
    showSpeedBandSection(1, threshold, kGaugeFullScale);
    // Only its speed bands and its end at the target are used: the operator, not the clock, ends it.
    AccelerationCheck check({threshold, idleBandLimit(NumGiriMotoreMinMis), m_state.SOGLIAOPACITA}, speedTaken);
    const bool truck = veicoloinesame.CATEGORIA == QLatin1String("AUTOCARRO");

    bool peakIn = false;   // at the target, and the opacimeter asked for its peak
    do {
        askInMeasurement("VA");
        const bool manual = speedTyped();
        if (wholeSecondsSince(speedTaken) >= kManualSpeedSeconds && (contagiriinterno || manual)) {
            rpm = girimanuali;
            speedTaken = timebase().nowMs();
        } else if (wholeSecondsSince(speedTaken) >= kAutomaticGiveUpSeconds && !contagiriinterno && !manual) {
            // The operator switched back to the counter meanwhile.
            qCInfo(lcTest) << "acceleration" << numAccelerate
                           << "not valid: the engine speed is measured again, no longer typed";
            VISUALIZZA_MESSAGGIO(ui->MESSAGGIOOPERATOREOPA, QStringLiteral("Accelerata non valida"));
            return AccelerationEnd::Invalid;
        }
        const double opacity = showOpacity();
        const bool smokeCounts = truck && (contagiriinterno || speedTyped());
        check.feed(timebase().nowMs(), rpm, opacity, smokeCounts);
        showSpeedBand(check.band());
        if (check.atTarget()) {
            confirmPeak();
            peakIn = true;
        }
    } while (!peakIn && !stopRequested());

    askInMeasurement("VA");
    // The speed reached is typed by the operator, asked for after a moment and again until typed.
    const auto askForSpeed = [this] {
        VISUALIZZA_MESSAGGIO(ui->MESSAGGIOOPERATOREOPA, QStringLiteral("Inserire manualmente il regime giri raggiunto"));
    };
    waitForOperator();
    askForSpeed();
    waitIn(Phase::Accelerating, [&] { return girimanuali >= threshold; }, [&] {
        waitForOperator();
        askForSpeed();
    });
    ui->COMPASSRPMOPA->setThresholdEndValue(girimanuali);
    ui->COMPASSRPMOPA->setValue(girimanuali);
    if (girimanuali < threshold)
        return AccelerationEnd::Stopped;   // stopped before a speed was typed: nothing stored

    storePair(check.peakOpacity(), girimanuali, true);
    if (speedTyped()) {
        ui->PANELGIRIMOTOREOPA->setValoreCaption(QStringLiteral("0"));
        NUMGIRI = QStringLiteral("0");
    }
    paintLiveRow(check.peakOpacity());
    // The next manual acceleration waits for a speed typed for it.
    girimanuali = 0;
    return AccelerationEnd::Stored;
}
