#pragma once

#include "DateValue.h"
#include "EventHookHub.h"
#include "ModalForm.h"
#include "OneBased.h"
#include "TestRules.h"
#include "TestScreenInputs.h"
#include "Veicolo.h"

#include <QByteArrayList>
#include <QString>
#include <QDateTime>
#include <array>
#include <functional>
#include <memory>
#include <optional>

class LampButton;
class LbStaticText;
struct OpaResult;
class QAction;
class TCONNECTAPPA;
class TDM;
struct TStationState;

namespace Ui {
class FormDisplayGasAuto;
}

// The identity of one connected instrument: from the instrument register when
// the test screen is shown, then from the instrument's answer to "ID".
struct TDATIAPPA {
    QString MARCA;
    QString MODELLO;
    QString NUMSERIE;
    QString NUMOMOLOG;
    TDateTime DATASCADENZA = 0;   // expiry of the instrument's verification
    QString VERMCTC;              // protocol version the instrument reports
};

// The peak opacity (1/m) and the engine speed (rpm) of one acceleration.
struct TVALOREOPA {
    double opacita = 0;
    double giri = 0;
};

// The test screen: the free-acceleration smoke test of one accepted vehicle.
// Shown modally by the data-entry screen, which sets the inputs first and
// reads provaopaterminata after it has closed. The two instrument links belong
// to the screen and close their ports when it is freed.
//
// The test runs inside the Start press, and every exchange and pause processes
// events, so the screen's other handlers (Stop, typed values, keys) run in the
// middle of it. One private phase says what the screen is doing; the keys, the
// loops and the hand-over of the result look at it.
class TFORMDISPLAYGASAUTO : public ModalForm {
    Q_OBJECT
public:
    TFORMDISPLAYGASAUTO(TStationState& state, TDM& dm, QWidget* parent = nullptr);
    ~TFORMDISPLAYGASAUTO() override;

    // The test's state, read by the creator, the result file and the report.
    // The creator sets PROTOCOLLO, TIPOVEICOLO, veicoloinesame, LIMITETOLIO,
    // LIMITEK, contagiriinterno and temperaturainterna before showing the
    // screen (setInputs sets them all).
    QString PROTOCOLLO;             // booking protocol; empty for a free test
    QString TIPOVEICOLO;            // booking-list tag "A" or "M"
    QString LIMITETOLIO;            // minimum oil temperature, as typed
    QString NUMGIRI;                // last engine speed, read or typed
    QString TEMPOLIO;               // last oil temperature, read or typed
    bool inizioprovaopa = false;    // a test is running; cleared by every stop
    VEICOLO veicoloinesame;         // copy of the vehicle card
    OneBased<TVALOREOPA, 8> valoriopa;
    int numeroGiriMax = 0;          // engine speed the accelerations must reach
    bool contagiriinterno = false;  // the engine speed comes from the opacimeter
    bool temperaturainterna = false;   // the oil temperature comes from the opacimeter
    QString tastoPremuto;           // last answer key, "S" or "N"
    int statoopa = 0;               // status byte of the opacimeter
    int NumGiriMotoreMinMis = 0;    // lowest idle engine speed measured
    int numAccelerate = 0;          // number of the current acceleration
    bool ESITOPOSITIVO = false;
    bool ESITONEGATIVO = false;
    double LIMITEK = 0;             // opacity limit k, 1/m
    int girimanuali = 0;            // engine speed typed by the operator
    TDATIAPPA DATIOPACIMENTRO;
    TDATIAPPA DATICONTAGIRI;
    int maxPiccoGiri = 0;           // highest peak engine speed
    double TEMPERATURAOLIO = 0;     // oil temperature of the test, °C
    double OPACITAMEDIA = 0;        // mean opacity of the verdict
    QDateTime inizioMisura;         // Start pressed
    QDateTime fineMisura;           // summary shown, or the end steps failed; null until a run ends
    bool provaopaterminata = false; // the test has finished; read by the creator, not by the keys
    double TCAMERA = 0;             // measuring-chamber temperature during the warm-up

    // The links to the opacimeter and to the engine-speed counter.
    TCONNECTAPPA* const CONNECTOPA;
    TCONNECTAPPA* const CONNECTRPM;

    // What the data-entry screen hands over, the booking's folder included.
    void setInputs(const TestScreenInputs& inputs);
    // The folder the booking was read from, where its result removes it; empty for a free test.
    QString bookingFolder() const { return m_bookingFolder; }

    // Show and activation handlers (run by showModal through onShow and
    // onActivate). FormShow prepares the panels and reads both identities from
    // the register; FormActivate connects the opacimeter, then the counter.
    // Both throw what the tables throw.
    void FormShow();
    void FormActivate();

    // Readers for the test sequence.
    // The text in the message line, painted at once; SENDER is not used.
    void VISUALIZZA_MESSAGGIO(QObject* SENDER, const QString& MESSAGGIO);
    // The counter's engine speed ("VA", field MISURA); "0000" and false when
    // it did not answer.
    bool VALORI_CONTAGIRI(QString& numgiri);
    // The oil temperature from the device on the counter's link ("VE", "TP" or
    // "TO" by the station's device type, field TOLIO; four digits get a point
    // before the last); "00.0" and false when it did not answer or the device
    // type is unknown.
    bool VALORI_TEMPERATURA(QString& tempOlio);
    // Reads the opacimeter's battery ("@RD", millivolts at field 8) into the bar.
    void LEGGISTATOOPACIMETRO();
    // Sets the battery bar: 0 % at 10.5 V, 100 % from 12.5 V.
    void STATOBATTERIA(double TBATT);

    // Handlers of the screen's controls, keys and links.
    void comboRPMChange();
    void PANELGIRIMOTOREOPAVALOREDblClick();
    void PANELTEMPOLIOOPAVALOREDblClick();
    void ACTIONGIRIMOTOREExecute();
    void F3ActionExecute();
    void F4ActionExecute();
    void F5ActionExecute();
    void RIPETIBTNClick();
    void CONNECTOPACommandSending();
    void CONNECTOPACommandSend();
    void CONNECTOPAComReceiveData();
    void CONNECTOPACommandReceive();
    void CONNECTRPMCommandSending();
    void CONNECTRPMCommandSend();
    void CONNECTRPMComReceiveData();
    void CONNECTRPMCommandReceive();

    // The test sequence behind Start/Stop (FormDisplayGasAutoSequence.cpp).
    // A press starts a test, or stops the running one (it then runs inside
    // the first press, which winds down at its next check).
    void StartStopOPAClick();
    // True when bit n (1 = the lowest) and the top bit of status are both set.
    static bool BITATTIVO(quint8 status, quint8 n);
    // One acceleration (FormDisplayGasAutoMeasure.cpp). The sequence measures
    // again on 1 while the test runs. After a stop or a failed exchange
    // inizioprovaopa is false.
    // F_D follows the measured engine speed. 0: the pair was stored, or an
    // exchange failed; 1: not valid, or stopped before it was ("Accelerata
    // non valida."), nothing stored.
    int DIAGRAMMA_OPA_F_D(bool contagiriINTERNO);
    // E takes the typed engine speed. 0: the pair was stored, or the test
    // stopped (the pair stored only when a typed speed at the threshold was
    // in), or an exchange failed; 1: not valid, nothing stored.
    int DIAGRAMMA_OPA_E();
    // The verdict step after a stored acceleration, and the summary panel
    // (FormDisplayGasAutoVerdict.cpp).
    void VERIFICA_ESITO();
    void VISUALIZZA_RIEPILOGO_FINALE();

    // The result file and the report (FormDisplayGasAutoResult.cpp).
    void SALVABTNClick();
    void STAMPABTNClick();
    void USCITABTNClick();
    // The outcome as the screen's fields and the main form hold it now, with
    // the values the test took from the operator marked as typed.
    OpaResult currentResult() const;
    // Writes "referto.opa" in the program folder from currentResult(); true when
    // the file exists afterwards.
    bool CREA_FILE_OPA();
    // No test running or winding down, and the instruments' connection over:
    // the result may be printed and handed over.
    bool resultSettled() const;

protected:
    void onShow() override { FormShow(); }
    void onActivate() override;

private:
    // What the screen is doing. A test's phases, StatusPoll to
    // EndingOnSummary, run inside the Start press that began it. The end
    // steps' last act may show the summary; else that press, as it returns,
    // leaves the screen on the summary a Stop showed, on EndFailed, or Ready.
    enum class Phase {
        Connecting,        // the activation asks the instruments
        Ready,             // waiting for Start
        StatusPoll,        // following the opacimeter's status before the autozero
        OilWait,           // waiting for the oil to be warm enough
        Autozero,          // the autozero sent; the status followed until ready
        IdleHold,          // an acceleration announced, the engine held at idle
        Accelerating,      // one acceleration measured, then judged
        AskMore,           // the operator asked whether to go on
        Ending,            // the end steps
        EndingOnSummary,   // the summary shown by Stop while the end steps still run
        Summary,           // the summary shown
        EndFailed,         // a finished test whose end steps failed: its result
                           // stands on the test panel, with no summary and no new test
    };
    // Where the engine speed comes from; mirrored into PANELGIRIMOTOREOPA's
    // Tag (1 while typed) and the list "AUTOMATICO" / "MANUALE".
    enum class SpeedSource {
        Counter,      // the engine-speed counter
        Opacimeter,   // the opacimeter's own (contagiriinterno)
        Typed,        // typed by the operator: picked, or the counter silent
    };
    // Where the oil temperature comes from; mirrored into PANELTEMPOLIOOPA's
    // Tag (1 while typed). Once typed it stays typed.
    enum class OilSource {
        Measured,   // the opacimeter's, or the device's on the counter's link
        Typed,      // typed by the operator
    };

    void enterPhase(Phase phase);
    static const char* phaseName(Phase phase);
    bool inRun() const;
    // A press of Start now begins a test.
    bool mayStart() const;
    // Where a test leaves the screen when its Start press returns.
    Phase phaseAfterRun() const;
    // The only writer of the stop flag besides Start: the running test sees
    // it at its next check. why is logged when a running test is stopped
    // (Stop, a failed exchange); the summary ends a test without one.
    void requestStop(const QString& why = QString());
    bool stopRequested() const { return !inizioprovaopa; }
    // Every wait of the sequence: in phase, polls until pollOnce() says the
    // wait is over or the test is stopped, pausing with betweenPolls between
    // two polls (none when each poll paces itself by its exchanges); returns
    // what the last poll said.
    bool waitIn(Phase phase, const std::function<bool()>& pollOnce,
                const std::function<void()>& betweenPolls = {});
    // The pause of a wait on the operator: events are processed meanwhile.
    static void waitForOperator();

    // The source mirrored into the panel's Tag and the list. A value typed is
    // logged with the value, any other change of source as the change.
    void setSpeedSource(SpeedSource source, const std::optional<QString>& typedValue = std::nullopt);
    SpeedSource measuredSpeedSource() const;
    bool speedTyped() const { return m_speedSource == SpeedSource::Typed; }
    void setOilSource(OilSource source, const std::optional<QString>& typedValue = std::nullopt);
    bool oilTyped() const { return m_oilSource == OilSource::Typed; }
    // Whether a value may be typed now, or the engine speed's source changed:
    // only while the test may still take it. It takes its oil temperature in
    // its oil wait, the engine speed until its accelerations are over; a
    // screen with no test past those counts as before them.
    enum class TypedValue { OilTemperature, EngineSpeed };
    bool mayType(TypedValue value) const;

    // Steps of the sequence; a failed request of the sequence itself throws
    // TestAborted after showing the link's error, one inside an acceleration
    // MeasurementFailed.
    struct TestAborted {};
    struct MeasurementFailed {};
    void runTest();
    void statusPass();
    void oilTemperatureWait();
    void autozero();
    void accelerations();
    void idlePhase();
    void endSteps();
    // The summary shown, and the phase set that says where the screen is:
    // Summary, or EndingOnSummary while the end steps still run.
    void showSummaryPanel(Phase phase);
    // One acceleration, by the typed or the measured speed; a failed request
    // inside it ends it here, as Failed.
    AccelerationEnd measureAcceleration(bool typedSpeed, bool opacimeterSpeed);
    // The verdict and mean on show, for the log: "positive, mean 2.30 1/m".
    QString verdictForLog() const;
    AccelerationEnd followedAcceleration(bool opacimeterSpeed);
    AccelerationEnd typedAcceleration();
    // One request on a link, its failure logged; true when a valid answer arrived.
    bool ask(TCONNECTAPPA& link, const QByteArray& command);
    void askOpacimeter(const QByteArray& command);
    // A request inside an acceleration: a failure shows the link's error,
    // stops the test and throws MeasurementFailed.
    void askInMeasurement(const QByteArray& command);
    // "ST" after a peak; when the opacimeter memorised it, "Picco memorizzato"
    // and half a second's pause.
    void confirmPeak();
    // The status byte of the last "ST" answer into statoopa; false when STATO1 is empty.
    bool takeStatus();
    // The engine speed in NUMGIRI as a whole number; "0000" and 0 when it is none.
    int engineSpeed();
    void showEngineSpeed(int rpm);
    // The opacimeter's last opacity, shown as received; its value.
    double showOpacity();
    void showSpeedBand(SpeedBand band);
    void showPeaks(double opacity, int rpm);
    // The acceleration's pair stored, with whether its speed was typed, and
    // shown in the peak panels.
    void storePair(double opacity, int rpm, bool speedTyped);
    // The mean of the run's last verdict step into OPACITAMEDIA, and the
    // highest peak speed of its accelerations into maxPiccoGiri, with whether
    // that one was typed: what the summary shows and the result carries.
    void takeRunFigures();
    void setStartLook();
    void setStopLook();
    std::array<LbStaticText*, 8> liveRows() const;   // LbAccelerata1 to LbAccelerata8
    void resetLiveRows();
    // The live row of the current acceleration: its peak, green below the limit.
    void paintLiveRow(double peak);
    // Draws one band of the speed gauge, from and to rpm, and hides the other:
    // section 0 the idle band, section 1 the band from the threshold up.
    void showSpeedBandSection(int section, int from, int to);
    // Time since an instant of the timebase's clock, in whole seconds.
    static qint64 wholeSecondsSince(qint64 startMs);

    EventHookHub::Result ApplicationEvents1Message(QObject* target, QEvent* event);
    // What Esc leaves behind, for the log.
    void logEscape() const;
    void bindControls();
    void bindLinks();
    QAction* addShortcut(int key, void (TFORMDISPLAYGASAUTO::*handler)());
    // Locates the register's row of an instrument kind ("OPA", "RPM").
    bool locateInstrument(const char* kind);
    void readRegisterIdentity(TDATIAPPA& identity);
    // Sets a link up on the located row's port, as every connection does.
    void setUpLink(TCONNECTAPPA& link, const QByteArray& kind, const QByteArray& address);
    void readIdentity(TCONNECTAPPA& link, TDATIAPPA& identity, bool keepDateWhenEmpty);
    bool connectCounter();
    void showCounterLamps(bool visible);
    // The link's error for the operator: its message, else its composed error.
    static QString linkError(const TCONNECTAPPA& link);
    // Sets a lamp's picture ("verde.png" or "rosso.png") and paints it at once.
    void setLamp(LampButton* lamp, const QString& picture);
    // Shows the manual-entry dialog; the typed text after OK, nothing after Cancel.
    std::optional<QString> askManualValue();

    TStationState& m_state;
    TDM& m_dm;
    std::unique_ptr<Ui::FormDisplayGasAuto> ui;
    ScopedEventHook m_hook;

    QString m_bookingFolder;

    Phase m_phase = Phase::Ready;
    SpeedSource m_speedSource = SpeedSource::Counter;
    OilSource m_oilSource = OilSource::Measured;
    // How many times an engine speed was typed: connecting the counter again
    // does not undo one typed meanwhile. The source cannot tell: coming back
    // from manual, it is still Typed while the counter is connected again.
    int m_speedTypingCount = 0;
    // The run's values for its verdict: the first three accelerations are the
    // cleaning run until it fails; the mean of the run's last verdict step.
    bool m_cleaningRun = false;
    double m_runMean = 0;
    // How the last measurement ended: only a stored pair is judged.
    AccelerationEnd m_accelerationEnd = AccelerationEnd::Stopped;
    // What the result file marks as typed, each reset at Start: the speed
    // stored with each acceleration, and so the highest one; the oil
    // temperature the oil wait took.
    OneBased<bool, 8> m_pairSpeedTyped;
    bool m_topSpeedTyped = false;
    bool m_oilTakenTyped = false;
};

// Creates the test screen without an owner, sets its inputs, shows it modally
// and frees it (with its links); returns its provaopaterminata. What the
// screen's show or activation throws comes out.
bool openTestScreen(TStationState& state, TDM& dm, const TestScreenInputs& inputs);
