#include "FormDisplayGasAuto.h"

#include "Cp1252.h"
#include "DialGauge.h"
#include "LibMctcNet.h"
#include "LibUnit.h"
#include "NumDisplay.h"
#include "NumberText.h"
#include "Prompter.h"
#include "SerialPortList.h"
#include "TestLooks.h"
#include "TestRules.h"
#include "Timebase.h"

#include "ui_FormDisplayGasAuto.h"

#include <QComboBox>

// The free-acceleration test: Start and Stop, the opacimeter's status, the
// oil-temperature wait, the autozero, the accelerations with their idle
// phases, and the end steps. Everything runs inside the Start press; every
// exchange and pause processes events, so a second press (Stop), typed
// values and keys are taken between the steps.

namespace {

// Below this the engine idles, for this long, before an acceleration.
constexpr int kIdleRpm = 1000;
constexpr int kIdleSeconds = 3;
// The measuring chamber's working temperature, °C: the warm-up's 100 %.
constexpr double kChamberWorkingCelsius = 76;
constexpr double kOilTooHotCelsius = 120;
constexpr qint64 kManualIdlePollMs = 100;

} // namespace

qint64 TFORMDISPLAYGASAUTO::wholeSecondsSince(qint64 startMs)
{
    return (timebase().nowMs() - startMs) / 1000;
}

bool TFORMDISPLAYGASAUTO::BITATTIVO(quint8 status, quint8 n)
{
    return statusBitActive(status, n);
}

void TFORMDISPLAYGASAUTO::StartStopOPAClick()
{
    // No new test over a finished test's summary, nor while a stopped run winds down.
    if (!inizioprovaopa && (runsOnStack > 0 || provaopaterminata || !ui->PANELRIEPILOGO->isHidden()))
        return;

    inizioprovaopa = !inizioprovaopa;
    numeroGiriMax = targetEngineSpeed(veicoloinesame.TIPOVEICOLO, veicoloinesame.LIMITATOREGIRIVEICOLOFERMO);

    if (!inizioprovaopa) {
        // Stop: the running sequence sees the flag at its next check. The lowest
        // idle speed measured stays.
        setStartLook();
        if (provaopaterminata)
            showSummaryPanel();
        return;
    }

    // Start: nothing of an earlier run survives into this one.
    NumGiriMotoreMinMis = 1000;
    ESITOPOSITIVO = false;
    ESITONEGATIVO = false;
    OPACITAMEDIA = 0;
    runMean = 0;
    maxPiccoGiri = 0;
    numAccelerate = 0;
    autozeroSent = false;
    cleaningRun = false;
    inizioMisura = timebase().localNow();
    fineMisura = QDateTime();
    setStopLook();
    for (int i = 1; i <= valoriopa.size(); ++i)
        valoriopa[i] = {};
    resetLiveRows();
    VISUALIZZA_MESSAGGIO(ui->MESSAGGIOOPERATOREOPA, QStringLiteral("Inizio procedura di misura..."));

    ++runsOnStack;
    struct Unwind {
        int& count;
        ~Unwind() { --count; }
    } unwind{runsOnStack};
    try {
        runTest();
    } catch (const TestAborted&) {
        // The error has been shown; the test ends here, with no summary.
    }
}

void TFORMDISPLAYGASAUTO::runTest()
{
    do
        statusPass();
    while (inizioprovaopa && !provaopaterminata);
    endSteps();
}

void TFORMDISPLAYGASAUTO::askOpacimeter(const QByteArray& command)
{
    if (CONNECTOPA->Crea_Invia_Domanda({command}))
        return;
    inizioprovaopa = false;
    setStartLook();
    showMessage(linkError(*CONNECTOPA), this);
    throw TestAborted{};
}

bool TFORMDISPLAYGASAUTO::takeStatus()
{
    const QByteArray stato = CONNECTOPA->LEGGIVALORE("STATO1");
    if (stato.isEmpty())
        return false;
    statoopa = quint8(stato.at(0));
    return true;
}

// One pass of the status polling: the first active bit decides.
void TFORMDISPLAYGASAUTO::statusPass()
{
    timebase().processEvents();
    LEGGISTATOOPACIMETRO();
    askOpacimeter("ST");
    if (!takeStatus())
        return;
    const auto status = quint8(statoopa);
    if (BITATTIVO(status, 1)) {
        // Its answer is not looked at: the chamber's temperature is read from the list as it stands.
        CONNECTOPA->Crea_Invia_Domanda({"@VA"});
        TCAMERA = VALORE_NUMERICO(cp1252::toUnicode(CONNECTOPA->LEGGICAMPO(8, false)));
        VISUALIZZA_MESSAGGIO(ui->MESSAGGIOOPERATOREOPA,
                             QStringLiteral("Riscaldamento in corso... ")
                                 + FormatFloat(QStringLiteral("0"), TCAMERA / kChamberWorkingCelsius * 100)
                                 + QStringLiteral("%"));
    } else if (BITATTIVO(status, 4)) {
        VISUALIZZA_MESSAGGIO(ui->MESSAGGIOOPERATOREOPA, QStringLiteral("STATO 4"));
        askOpacimeter("AP");
    } else if (BITATTIVO(status, 2)) {
        VISUALIZZA_MESSAGGIO(ui->MESSAGGIOOPERATOREOPA, QStringLiteral("Opacimetro in Stand-by"));
        if (inizioprovaopa)
            askOpacimeter("SB");
    } else if (BITATTIVO(status, 3)) {
        VISUALIZZA_MESSAGGIO(ui->MESSAGGIOOPERATOREOPA, QStringLiteral("Autozero in corso..."));
    } else if (BITATTIVO(status, 5)) {
        if (autozeroSent) {
            accelerations();
        } else {
            oilTemperatureWait();
            autozero();
        }
    }
}

void TFORMDISPLAYGASAUTO::oilTemperatureWait()
{
    double limit = 0;
    double oil = 0;
    do {
        timebase().processEvents();
        LEGGISTATOOPACIMETRO();
        askOpacimeter("VA");
        if (ui->PANELTEMPOLIOOPA->tag() == 0) {
            QString read;
            if (temperaturainterna || contagiriinterno)
                read = cp1252::toUnicode(CONNECTOPA->LEGGIVALORE("TOLIO"));
            else
                VALORI_TEMPERATURA(read);   // a silent device gives "00.0": the wait goes on
            // A temperature typed while the device was asked stands: the answer,
            // or the "00.0" of no answer, is taken only while still automatic.
            if (ui->PANELTEMPOLIOOPA->tag() == 0)
                TEMPOLIO = read;
        }
        oil = VALORE_NUMERICO(TEMPOLIO);
        TEMPERATURAOLIO = oil;
        ui->COMPASSTEMPOPA->setValue(oil);
        limit = VALORE_NUMERICO(LIMITETOLIO);
        if (limit > oil)
            VISUALIZZA_MESSAGGIO(ui->MESSAGGIOOPERATOREOPA,
                                 QStringLiteral("Portare la temperatura oltre ") + LIMITETOLIO + QStringLiteral("° C"));
        else if (oil >= kOilTooHotCelsius)
            VISUALIZZA_MESSAGGIO(ui->MESSAGGIOOPERATOREOPA, QStringLiteral("Temperatura olio eccessiva"));
        ui->PANELTEMPOLIOOPA->setValoreCaption(FormatFloat(QStringLiteral("#0.0"), oil));
    } while (inizioprovaopa && !(limit < oil && oil < kOilTooHotCelsius));
}

// Also after a Stop during the oil wait: the opacimeter is left zeroed.
void TFORMDISPLAYGASAUTO::autozero()
{
    VISUALIZZA_MESSAGGIO(ui->MESSAGGIOOPERATOREOPA, QStringLiteral("Non inserire la sonda"));
    Attendi_ms(2000);
    askOpacimeter("AZ");
    autozeroSent = true;
    VISUALIZZA_MESSAGGIO(ui->MESSAGGIOOPERATOREOPA, QStringLiteral("Autozero in corso..."));
    numAccelerate = 0;
}

void TFORMDISPLAYGASAUTO::accelerations()
{
    VISUALIZZA_MESSAGGIO(ui->MESSAGGIOOPERATOREOPA, QStringLiteral("Inserire sonda nello scarico"));
    Attendi_ms(4000);
    cleaningRun = true;
    do {
        timebase().processEvents();
        LEGGISTATOOPACIMETRO();
        ++numAccelerate;
        const bool cleaning = cleaningRun && numAccelerate <= 3;
        VISUALIZZA_MESSAGGIO(ui->MESSAGGIOOPERATOREOPA,
                             QString::number(numAccelerate)
                                 + (cleaning ? QStringLiteral("ª accelerata di pulizia.") : QStringLiteral("ª accelerata")));
        Attendi_ms(1000);
        askOpacimeter("AP");

        AccelerationEnd end = AccelerationEnd::Stopped;
        do {
            idlePhase();
            end = AccelerationEnd::Stopped;
            if (inizioprovaopa)
                end = ui->PANELGIRIMOTOREOPA->tag() == 1 ? typedAcceleration() : followedAcceleration(contagiriinterno);
        } while (end == AccelerationEnd::Invalid && inizioprovaopa);

        // An acceleration stopped or failed before its pair was stored is not judged.
        if (end == AccelerationEnd::Stored)
            VERIFICA_ESITO();
    } while (inizioprovaopa && !provaopaterminata);
    setStartLook();
}

// The engine below 1000 rpm for 3 s. A reading of 0, or a manual speed with
// nothing typed, never restarts the timer: the phase then lasts 3 s.
void TFORMDISPLAYGASAUTO::idlePhase()
{
    timebase().processEvents();
    qint64 idleSince = timebase().nowMs();
    VISUALIZZA_MESSAGGIO(ui->MESSAGGIOOPERATOREOPA, QStringLiteral("Mantenere il minino per 3 s"));
    bool idleSeen = false;
    showSpeedBandSection(0, 0, kIdleRpm);
    const auto countdown = [&] {
        VISUALIZZA_MESSAGGIO(ui->MESSAGGIOOPERATOREOPA, QStringLiteral("Mantenere il minimo per ")
                                                            + QString::number(kIdleSeconds - wholeSecondsSince(idleSince))
                                                            + QStringLiteral(" s"));
    };
    do {
        timebase().processEvents();
        const bool measured = ui->PANELGIRIMOTOREOPA->tag() == 0;
        if (measured) {
            if (contagiriinterno) {
                askOpacimeter("VA");
                NUMGIRI = cp1252::toUnicode(CONNECTOPA->LEGGIVALORE("GIRIMOT"));
            } else if (!VALORI_CONTAGIRI(NUMGIRI)) {
                ui->PANELGIRIMOTOREOPA->setTag(1);
                ui->comboRPM->setCurrentIndex(1);
            }
        }
        int rpm = engineSpeed();
        showEngineSpeed(rpm);
        if (ui->PANELGIRIMOTOREOPA->tag() == 0 && rpm > 0) {
            if (rpm >= kIdleRpm) {
                idleSince = timebase().nowMs();
                idleSeen = false;
                VISUALIZZA_MESSAGGIO(ui->MESSAGGIOOPERATOREOPA, QStringLiteral("Decelerare sotto i 1000 giri"));
            } else {
                if (!idleSeen)
                    idleSince = timebase().nowMs();
                idleSeen = true;
                countdown();
            }
        } else if (rpm > 0) {
            // A typed speed: cleared, and the countdown runs from here.
            if (!idleSeen) {
                VISUALIZZA_MESSAGGIO(ui->MESSAGGIOOPERATOREOPA, QStringLiteral("Decelerare sotto i 1000 giri"));
                ui->PANELGIRIMOTOREOPA->setValoreCaption(QStringLiteral("0000"));
                ui->PANELGIRIMOTOREOPA->setTag(1);
                ui->comboRPM->setCurrentIndex(1);
                NUMGIRI = QStringLiteral("0000");
                rpm = 0;
                girimanuali = 0;
                idleSeen = true;
                idleSince = timebase().nowMs();
            } else {
                countdown();
            }
        }
        const bool idling = rpm > 0 && rpm < kIdleRpm;
        ui->COMPASSRPMOPA->setArcColor(idling ? looks::clGreen : looks::clRed);
        if (idling && rpm < NumGiriMotoreMinMis)
            NumGiriMotoreMinMis = rpm;
        // A pass that asked no instrument waits for the operator a little rather than spin.
        if (measured)
            timebase().processEvents();
        else
            timebase().waitForEvents(kManualIdlePollMs);
    } while (wholeSecondsSince(idleSince) < kIdleSeconds && inizioprovaopa);
}

void TFORMDISPLAYGASAUTO::endSteps()
{
    VISUALIZZA_MESSAGGIO(ui->MESSAGGIOOPERATOREOPA,
                         inizioprovaopa ? QStringLiteral("PROVA TERMINATA") : QStringLiteral("PROVA INTERROTTA"));
    askOpacimeter("ST");
    // A status with no byte counts as not in stand-by.
    const bool standBy = takeStatus() && BITATTIVO(quint8(statoopa), 2);
    if (!standBy) {
        askOpacimeter("SB");
        provaopaterminata = true;
    }
    setStartLook();
    if (provaopaterminata)
        showSummaryPanel();
}

void TFORMDISPLAYGASAUTO::showSummaryPanel()
{
    inizioprovaopa = false;
    fineMisura = timebase().localNow();
    ui->PANELPROVAOPA->hide();
    ui->PANELRIEPILOGO->show();
    VISUALIZZA_RIEPILOGO_FINALE();
}

int TFORMDISPLAYGASAUTO::engineSpeed()
{
    if (const std::optional<int> rpm = tryStrToInt(NUMGIRI))
        return *rpm;
    NUMGIRI = QStringLiteral("0000");
    return 0;
}

void TFORMDISPLAYGASAUTO::showEngineSpeed(int rpm)
{
    ui->PANELGIRIMOTOREOPA->setValoreCaption(QString::number(rpm));
    ui->COMPASSRPMOPA->setValue(rpm);
    ui->COMPASSRPMOPA->setThresholdEndValue(rpm);
}

void TFORMDISPLAYGASAUTO::setStartLook()
{
    looks::paintPass(*ui->StartStopOPA);
    ui->StartStopOPA->setText(QStringLiteral("Start"));
}

void TFORMDISPLAYGASAUTO::setStopLook()
{
    looks::paintFail(*ui->StartStopOPA);
    ui->StartStopOPA->setText(QStringLiteral("Stop"));
}
