#include "FormDisplayGasAuto.h"

#include "Cp1252.h"
#include "DialGauge.h"
#include "LibMctcNet.h"
#include "LibUnit.h"
#include "Looks.h"
#include "NumDisplay.h"
#include "NumberText.h"
#include "Prompter.h"
#include "SerialPortList.h"
#include "TestLogCategories.h"
#include "TestRules.h"
#include "Timebase.h"

#include "ui_FormDisplayGasAuto.h"

#include <QComboBox>
#include <QScopeGuard>

// The free-acceleration test: Start and Stop, the opacimeter's status, the
// oil-temperature wait, the autozero, the accelerations with their idle
// phases, and the end steps. Everything runs inside the Start press; every
// exchange and pause processes events, so a second press (Stop), typed
// values and keys are taken between the steps.

namespace {

// The measuring chamber's working temperature, °C: the warm-up's 100 %.
constexpr double kChamberWorkingCelsius = 76;
constexpr double kOilTooHotCelsius = 120;
constexpr qint64 kOperatorPollMs = 100;   // a wait on the operator looks again this often

} // namespace

qint64 TFORMDISPLAYGASAUTO::wholeSecondsSince(qint64 startMs)
{
    return (timebase().nowMs() - startMs) / 1000;
}

bool TFORMDISPLAYGASAUTO::BITATTIVO(quint8 status, quint8 n)
{
    return statusBitActive(status, n);
}

// ---- the phase ----

const char* TFORMDISPLAYGASAUTO::phaseName(Phase phase)
{
    switch (phase) {
    case Phase::Connecting: return "connecting";
    case Phase::Ready: return "ready";
    case Phase::StatusPoll: return "status poll";
    case Phase::OilWait: return "oil wait";
    case Phase::Autozero: return "autozero";
    case Phase::IdleHold: return "idle hold";
    case Phase::Accelerating: return "accelerating";
    case Phase::AskMore: return "ask more";
    case Phase::Ending: return "ending";
    case Phase::EndingOnSummary: return "ending on summary";
    case Phase::Summary: return "summary";
    case Phase::EndFailed: return "end failed";
    }
    return "?";
}

void TFORMDISPLAYGASAUTO::enterPhase(Phase phase)
{
    if (phase == m_phase)
        return;
    qCInfo(lcTest) << "phase:" << phaseName(phase);
    m_phase = phase;
}

bool TFORMDISPLAYGASAUTO::inRun() const
{
    return m_phase != Phase::Connecting && m_phase != Phase::Ready && m_phase != Phase::Summary
        && m_phase != Phase::EndFailed;
}

// Not over a finished test's summary, nor over one whose end failed (its
// result would be wiped), not while a stopped test winds down, not while
// connecting.
bool TFORMDISPLAYGASAUTO::mayStart() const
{
    return m_phase == Phase::Ready;
}

TFORMDISPLAYGASAUTO::Phase TFORMDISPLAYGASAUTO::phaseAfterRun() const
{
    if (m_phase == Phase::Summary || m_phase == Phase::EndingOnSummary)
        return Phase::Summary;
    return provaopaterminata ? Phase::EndFailed : Phase::Ready;
}

// A running test, also one still winding down after a Stop, is neither
// printed nor handed over: its fields are half filled. Nor is anything while
// the screen still connects: the window cannot close before that ends.
// The running flag counts beside the phase: a test ended by an unexpected
// error leaves its run with the flag set, and the Stop look, until Stop.
bool TFORMDISPLAYGASAUTO::resultSettled() const
{
    return !inizioprovaopa
        && (m_phase == Phase::Ready || m_phase == Phase::Summary || m_phase == Phase::EndFailed);
}

void TFORMDISPLAYGASAUTO::requestStop(const QString& why)
{
    if (inizioprovaopa && !why.isEmpty())
        qCInfo(lcTest).noquote() << "test stopped:" << why;
    inizioprovaopa = false;
}

bool TFORMDISPLAYGASAUTO::waitIn(Phase phase, const std::function<bool()>& pollOnce,
                                 const std::function<void()>& betweenPolls)
{
    enterPhase(phase);
    bool over = pollOnce();
    while (!over && !stopRequested()) {
        if (betweenPolls)
            betweenPolls();
        over = pollOnce();
    }
    return over;
}

void TFORMDISPLAYGASAUTO::waitForOperator()
{
    timebase().waitForEvents(kOperatorPollMs);
}

// ---- Start and Stop ----

void TFORMDISPLAYGASAUTO::StartStopOPAClick()
{
    if (!inizioprovaopa && !mayStart())
        return;

    numeroGiriMax = targetEngineSpeed(veicoloinesame.TIPOVEICOLO, veicoloinesame.LIMITATOREGIRIVEICOLOFERMO);
    if (inizioprovaopa) {
        // Stop: the running sequence sees it at its next check. The lowest
        // idle speed measured stays.
        requestStop(QStringLiteral("Stop pressed"));
        setStartLook();
        if (provaopaterminata)
            showSummaryPanel(inRun() ? Phase::EndingOnSummary : Phase::Summary);
        return;
    }

    // Start: nothing of an earlier run survives into this one.
    inizioprovaopa = true;
    qCInfo(lcTest) << "test started: target engine speed" << numeroGiriMax << "rpm";
    enterPhase(Phase::StatusPoll);
    NumGiriMotoreMinMis = 1000;
    ESITOPOSITIVO = false;
    ESITONEGATIVO = false;
    OPACITAMEDIA = 0;
    m_runMean = 0;
    maxPiccoGiri = 0;
    m_topSpeedTyped = false;
    TEMPERATURAOLIO = 0;
    m_oilTakenTyped = false;
    numAccelerate = 0;
    m_cleaningRun = false;
    inizioMisura = timebase().localNow();
    fineMisura = QDateTime();
    setStopLook();
    for (int i = 1; i <= valoriopa.size(); ++i) {
        valoriopa[i] = {};
        m_pairSpeedTyped[i] = false;
    }
    resetLiveRows();
    VISUALIZZA_MESSAGGIO(ui->MESSAGGIOOPERATOREOPA, QStringLiteral("Inizio procedura di misura..."));

    // However the test ends, it leaves the screen where phaseAfterRun() says.
    const auto settle = qScopeGuard([this] { enterPhase(phaseAfterRun()); });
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
    while (!stopRequested() && !provaopaterminata);
    endSteps();
}

bool TFORMDISPLAYGASAUTO::ask(TCONNECTAPPA& link, const QByteArray& command)
{
    if (link.Crea_Invia_Domanda({command}))
        return true;
    qCInfo(lcTest).noquote() << link.Strumento() + "-(" + command + ") failed:" << linkError(link);
    return false;
}

void TFORMDISPLAYGASAUTO::askOpacimeter(const QByteArray& command)
{
    if (ask(*CONNECTOPA, command))
        return;
    requestStop(QStringLiteral("failed request ") + QString::fromLatin1(command));
    // A test that reached its verdict ends here, with no summary to date it:
    // its result carries the time of the failure, not of the box's OK.
    if (provaopaterminata && !fineMisura.isValid())
        fineMisura = timebase().localNow();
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
        ask(*CONNECTOPA, "@VA");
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
        if (!stopRequested())
            askOpacimeter("SB");
    } else if (BITATTIVO(status, 3)) {
        VISUALIZZA_MESSAGGIO(ui->MESSAGGIOOPERATOREOPA, QStringLiteral("Autozero in corso..."));
    } else if (BITATTIVO(status, 5)) {
        if (m_phase == Phase::Autozero) {
            accelerations();
        } else {
            oilTemperatureWait();
            autozero();
        }
    }
}

// Each poll asks the instruments; the wait is over once the oil is above the
// limit and below 120 °C.
void TFORMDISPLAYGASAUTO::oilTemperatureWait()
{
    waitIn(Phase::OilWait, [this] {
        timebase().processEvents();
        LEGGISTATOOPACIMETRO();
        askOpacimeter("VA");
        if (!oilTyped()) {
            QString read;
            if (temperaturainterna || contagiriinterno)
                read = cp1252::toUnicode(CONNECTOPA->LEGGIVALORE("TOLIO"));
            else
                VALORI_TEMPERATURA(read);   // a silent device gives "00.0": the wait goes on
            // A temperature typed while the device was asked stands: the answer,
            // or the "00.0" of no answer, is taken only while still measured.
            if (!oilTyped())
                TEMPOLIO = read;
        }
        const double oil = VALORE_NUMERICO(TEMPOLIO);
        TEMPERATURAOLIO = oil;
        m_oilTakenTyped = oilTyped();
        ui->COMPASSTEMPOPA->setValue(oil);
        const double limit = VALORE_NUMERICO(LIMITETOLIO);
        if (limit > oil)
            VISUALIZZA_MESSAGGIO(ui->MESSAGGIOOPERATOREOPA,
                                 QStringLiteral("Portare la temperatura oltre ") + LIMITETOLIO + QStringLiteral("° C"));
        else if (oil >= kOilTooHotCelsius)
            VISUALIZZA_MESSAGGIO(ui->MESSAGGIOOPERATOREOPA, QStringLiteral("Temperatura olio eccessiva"));
        ui->PANELTEMPOLIOOPA->setValoreCaption(FormatFloat(QStringLiteral("#0.0"), oil));
        return limit < oil && oil < kOilTooHotCelsius;
    });
}

// Also after a Stop during the oil wait: the opacimeter is left zeroed.
void TFORMDISPLAYGASAUTO::autozero()
{
    enterPhase(Phase::Autozero);
    VISUALIZZA_MESSAGGIO(ui->MESSAGGIOOPERATOREOPA, QStringLiteral("Non inserire la sonda"));
    Attendi_ms(2000);
    askOpacimeter("AZ");
    VISUALIZZA_MESSAGGIO(ui->MESSAGGIOOPERATOREOPA, QStringLiteral("Autozero in corso..."));
    numAccelerate = 0;
}

void TFORMDISPLAYGASAUTO::accelerations()
{
    enterPhase(Phase::IdleHold);
    VISUALIZZA_MESSAGGIO(ui->MESSAGGIOOPERATOREOPA, QStringLiteral("Inserire sonda nello scarico"));
    Attendi_ms(4000);
    m_cleaningRun = true;
    do {
        enterPhase(Phase::IdleHold);
        timebase().processEvents();
        LEGGISTATOOPACIMETRO();
        ++numAccelerate;
        const bool cleaning = m_cleaningRun && numAccelerate <= 3;
        qCInfo(lcTest).noquote() << "acceleration" << numAccelerate << (cleaning ? "(cleaning run)" : "(measuring)");
        VISUALIZZA_MESSAGGIO(ui->MESSAGGIOOPERATOREOPA,
                             QString::number(numAccelerate)
                                 + (cleaning ? QStringLiteral("ª accelerata di pulizia.") : QStringLiteral("ª accelerata")));
        Attendi_ms(1000);
        askOpacimeter("AP");

        int result = 0;
        do {
            idlePhase();
            m_accelerationEnd = AccelerationEnd::Stopped;
            result = 0;
            if (!stopRequested())
                result = speedTyped() ? DIAGRAMMA_OPA_E() : DIAGRAMMA_OPA_F_D(contagiriinterno);
        } while (result != 0 && !stopRequested());

        // An acceleration stopped or failed before its pair was stored is not judged.
        if (m_accelerationEnd == AccelerationEnd::Stored)
            VERIFICA_ESITO();
    } while (!stopRequested() && !provaopaterminata);
    setStartLook();
}

// The engine below 1000 rpm for 3 s (IdleHold); each poll reads the engine
// speed, measured or typed.
void TFORMDISPLAYGASAUTO::idlePhase()
{
    enterPhase(Phase::IdleHold);
    timebase().processEvents();
    IdleHold hold(timebase().nowMs());
    VISUALIZZA_MESSAGGIO(ui->MESSAGGIOOPERATOREOPA, QStringLiteral("Mantenere il minino per 3 s"));
    showSpeedBandSection(0, 0, kIdleRpm);
    const auto decelerate = [this] {
        VISUALIZZA_MESSAGGIO(ui->MESSAGGIOOPERATOREOPA, QStringLiteral("Decelerare sotto i 1000 giri"));
    };
    waitIn(Phase::IdleHold, [&] {
        timebase().processEvents();
        const bool measured = !speedTyped();
        if (measured) {
            QString read;
            bool answered = true;
            if (contagiriinterno) {
                askOpacimeter("VA");
                read = cp1252::toUnicode(CONNECTOPA->LEGGIVALORE("GIRIMOT"));
            } else {
                answered = VALORI_CONTAGIRI(read);
            }
            // A speed typed while the instrument was asked stands, to be
            // cleared below as any typed speed: the answer, or the "0000" of
            // no answer, is taken only while the speed is still measured.
            if (!speedTyped()) {
                NUMGIRI = read;
                if (!answered)
                    setSpeedSource(SpeedSource::Typed);
            }
        }
        int rpm = engineSpeed();
        showEngineSpeed(rpm);
        const IdleHold::Step step = hold.feed(timebase().nowMs(), rpm, speedTyped());
        if (step.clearTypedSpeed) {
            decelerate();
            ui->PANELGIRIMOTOREOPA->setValoreCaption(QStringLiteral("0000"));
            setSpeedSource(SpeedSource::Typed);
            NUMGIRI = QStringLiteral("0000");
            rpm = 0;
            girimanuali = 0;
        } else if (step.prompt == IdleHold::Prompt::Decelerate) {
            decelerate();
        } else if (step.prompt == IdleHold::Prompt::Countdown) {
            VISUALIZZA_MESSAGGIO(ui->MESSAGGIOOPERATOREOPA,
                                 QStringLiteral("Mantenere il minimo per ")
                                     + QString::number(hold.secondsLeft(timebase().nowMs())) + QStringLiteral(" s"));
        }
        ui->COMPASSRPMOPA->setArcColor(idling(rpm) ? looks::clGreen : looks::clRed);
        if (idling(rpm) && rpm < NumGiriMotoreMinMis)
            NumGiriMotoreMinMis = rpm;
        // A poll that asked no instrument waits for the operator a little rather than spin.
        if (measured)
            timebase().processEvents();
        else
            waitForOperator();
        return hold.over(timebase().nowMs());
    });
}

void TFORMDISPLAYGASAUTO::endSteps()
{
    enterPhase(Phase::Ending);
    VISUALIZZA_MESSAGGIO(ui->MESSAGGIOOPERATOREOPA,
                         stopRequested() ? QStringLiteral("PROVA INTERROTTA") : QStringLiteral("PROVA TERMINATA"));
    askOpacimeter("ST");
    // A status with no byte counts as not in stand-by.
    const bool standBy = takeStatus() && BITATTIVO(quint8(statoopa), 2);
    if (!standBy) {
        askOpacimeter("SB");
        provaopaterminata = true;
    }
    setStartLook();
    // The test's last act: nothing of it runs after its summary.
    if (provaopaterminata)
        showSummaryPanel(Phase::Summary);
}

void TFORMDISPLAYGASAUTO::showSummaryPanel(Phase phase)
{
    requestStop();
    fineMisura = timebase().localNow();
    ui->PANELPROVAOPA->hide();
    ui->PANELRIEPILOGO->show();
    VISUALIZZA_RIEPILOGO_FINALE();
    qCInfo(lcTest).noquote() << QStringLiteral("summary: %1, k %2 1/m; accelerations %3, "
                                               "highest peak speed %4 rpm, lowest idle %5 rpm, oil %6 °C")
                                    .arg(verdictForLog(), FormatFloat(QStringLiteral("#0.0"), LIMITEK))
                                    .arg(numAccelerate)
                                    .arg(maxPiccoGiri)
                                    .arg(NumGiriMotoreMinMis)
                                    .arg(FormatFloat(QStringLiteral("#0.0"), TEMPERATURAOLIO));
    enterPhase(phase);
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
