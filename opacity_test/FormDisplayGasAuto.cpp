#include "FormDisplayGasAuto.h"

#include "Cp1252.h"
#include "DataModule.h"
#include "DialGauge.h"
#include "ErrorGuard.h"
#include "FormInserimentoGiri.h"
#include "LampButton.h"
#include "LevelBar.h"
#include "LibMctcNet.h"
#include "LibUnit.h"
#include "Looks.h"
#include "MctcNetParse.h"
#include "NumDisplay.h"
#include "NumberText.h"
#include "Prompter.h"
#include "StationState.h"
#include "TestLogCategories.h"
#include "TestScreenLayout.h"

#include "ui_FormDisplayGasAuto.h"

#include <QAction>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTimer>

// The lamp pictures live in a static library: their resource must be pulled in by hand.
static void initLampPictures()
{
    Q_INIT_RESOURCE(lamps);
}

namespace {

const QString kGreenLamp = QStringLiteral("verde.png");
const QString kRedLamp = QStringLiteral("rosso.png");

// Baud rate of both instruments.
constexpr int kBaudRate = 9600;

// Oil-temperature request of each device type on the counter's link.
const char* const kOilCommands[] = {"VE", "TP", "TO"};

QString text(const QByteArray& bytes)
{
    return cp1252::toUnicode(bytes);
}

} // namespace

TFORMDISPLAYGASAUTO::TFORMDISPLAYGASAUTO(TStationState& state, TDM& dm, QWidget* parent)
    : ModalForm(parent, Qt::Window | Qt::FramelessWindowHint)
    , CONNECTOPA(new TCONNECTAPPA(this))
    , CONNECTRPM(new TCONNECTAPPA(this))
    , m_state(state)
    , m_dm(dm)
    , ui(std::make_unique<Ui::FormDisplayGasAuto>())
    , m_hook([this](QObject* target, QEvent* event) { return ApplicationEvents1Message(target, event); })
{
    initLampPictures();
    ui->setupUi(this);
    setObjectName(QStringLiteral("FORMDISPLAYGASAUTO"));
    setMinimumSize(792, 573);
    setWindowState(Qt::WindowMaximized);
    setAutoFillBackground(true);
    setFont(looks::pixelFont(looks::verdana, 11));

    // Text sizes of the design: the panels' captions bold, then the larger texts.
    const struct {
        QWidget* widget;
        int px;
        bool bold;
    } fonts[] = {
        {ui->PANELPROVAOPA, 12, true},         {ui->PANELRIEPILOGO, 12, true},
        {ui->lbPROVAINCORSO, 20, true},        {ui->MESSAGGIOOPERATOREOPA, 26, true},
        {ui->StartStopOPA, 40, true},          {ui->comboRPM, 13, true},
        {ui->LAMPADE, 11, true},               {ui->LBLOPERATORE, 16, true},
        {ui->lblcapesito, 14, true},           {ui->ESITOFINALE, 36, true},
        {ui->RIPETIBTN, 20, true},             {ui->SALVABTN, 20, true},
        {ui->STAMPABTN, 20, true},             {ui->USCITABTN, 20, true},
    };
    for (const auto& f : fonts)
        f.widget->setFont(looks::pixelFont(looks::verdana, f.px, f.bold));
    for (TNumDisplay* panel : ui->PANELPROVAOPA->findChildren<TNumDisplay*>())
        panel->setFont(looks::pixelFont(looks::verdana, 11));
    for (LbStaticText* row : ui->grpAnalisiFumi->findChildren<LbStaticText*>(
             QRegularExpression(QStringLiteral("^LbAccelerata\\d$"))))
        row->setFont(looks::pixelFont(looks::verdana, 16, true));
    for (LbStaticText* value : ui->grpValoriOpacita->findChildren<LbStaticText*>()) {
        if (value->style() == LbStaticText::Lowered)
            value->setFont(looks::pixelFont(looks::verdana, 18, true));
    }

    // The gauges' coloured sections: the engine-speed bands hidden until the
    // test draws them, the oil temperature's warm and hot bands.
    ui->COMPASSRPMOPA->setSection(0, {looks::clGreen, 0, 1200, 0, 250});
    ui->COMPASSRPMOPA->setSection(1, {looks::clGreen, 3000, 6000, 0, 250});
    ui->COMPASSTEMPOPA->setSection(0, {looks::clGreen, 80, 100, 230, 250});
    ui->COMPASSTEMPOPA->setSection(1, {looks::clRed, 100, 120, 230, 250});

    for (LampButton* lamp : {ui->TXOPA, ui->RXOPA, ui->TXRPM, ui->RXRPM})
        lamp->setPicture(kRedLamp, QPixmap(QStringLiteral(":/lamps/") + kRedLamp));

    // The links as the form describes them; activation sets them up for use.
    for (TCONNECTAPPA* link : {CONNECTOPA, CONNECTRPM}) {
        link->setMaxTentativi(3);
        link->setMilliSecTimeOut(1000);
        link->setIndirizzo("1");
        link->setVersioneMctc(100);
        link->setVerificaComando(false);
        link->setCreaLog(false);
    }
    CONNECTOPA->setObjectName(QStringLiteral("CONNECTOPA"));
    CONNECTRPM->setObjectName(QStringLiteral("CONNECTRPM"));

    bindControls();
    bindLinks();
    // Re-laid out in proportion from the design size on every change of size.
    new FormScaler(this, testScreenLayout());
}

TFORMDISPLAYGASAUTO::~TFORMDISPLAYGASAUTO() = default;

QAction* TFORMDISPLAYGASAUTO::addShortcut(int key, void (TFORMDISPLAYGASAUTO::*handler)())
{
    auto* action = new QAction(this);
    action->setShortcut(QKeySequence(key));
    action->setShortcutContext(Qt::WindowShortcut);
    addAction(action);
    connect(action, &QAction::triggered, this, guard([this, handler] { (this->*handler)(); }));
    return action;
}

void TFORMDISPLAYGASAUTO::bindControls()
{
    connect(ui->StartStopOPA, &LbButton::clicked, this, guard([this] { StartStopOPAClick(); }));
    connect(ui->RIPETIBTN, &LbButton::clicked, this, guard([this] { RIPETIBTNClick(); }));
    connect(ui->SALVABTN, &LbButton::clicked, this, guard([this] { SALVABTNClick(); }));
    connect(ui->STAMPABTN, &LbButton::clicked, this, guard([this] { STAMPABTNClick(); }));
    connect(ui->USCITABTN, &LbButton::clicked, this, guard([this] { USCITABTNClick(); }));
    // Only a pick from the list: setting the combo from code runs nothing.
    connect(ui->comboRPM, &QComboBox::activated, this, guard([this] { comboRPMChange(); }));
    connect(ui->PANELGIRIMOTOREOPA->lbValore(), &LbStaticText::doubleClicked, this,
            guard([this] { PANELGIRIMOTOREOPAVALOREDblClick(); }));
    connect(ui->PANELTEMPOLIOOPA->lbValore(), &LbStaticText::doubleClicked, this,
            guard([this] { PANELTEMPOLIOOPAVALOREDblClick(); }));

    addShortcut(Qt::Key_F1, &TFORMDISPLAYGASAUTO::ACTIONGIRIMOTOREExecute)->setObjectName("ACTIONGIRIMOTORE");
    addShortcut(Qt::Key_F2, &TFORMDISPLAYGASAUTO::PANELTEMPOLIOOPAVALOREDblClick)->setObjectName("ACTIONTEMPOLIO");
    addShortcut(Qt::Key_F3, &TFORMDISPLAYGASAUTO::F3ActionExecute)->setObjectName("F3Action");
    addShortcut(Qt::Key_F4, &TFORMDISPLAYGASAUTO::F4ActionExecute)->setObjectName("F4Action");
    addShortcut(Qt::Key_F5, &TFORMDISPLAYGASAUTO::F5ActionExecute)->setObjectName("F5Action");
}

void TFORMDISPLAYGASAUTO::bindLinks()
{
    CONNECTOPA->OnCommandSending = guard([this] { CONNECTOPACommandSending(); });
    CONNECTOPA->OnCommandSend = guard([this] { CONNECTOPACommandSend(); });
    CONNECTOPA->OnComReceiveData = guard([this] { CONNECTOPAComReceiveData(); });
    CONNECTOPA->OnCommandReceive = guard([this] { CONNECTOPACommandReceive(); });
    CONNECTRPM->OnCommandSending = guard([this] { CONNECTRPMCommandSending(); });
    CONNECTRPM->OnCommandSend = guard([this] { CONNECTRPMCommandSend(); });
    CONNECTRPM->OnComReceiveData = guard([this] { CONNECTRPMComReceiveData(); });
    CONNECTRPM->OnCommandReceive = guard([this] { CONNECTRPMCommandReceive(); });
}

// ---- showing and activation ----

void TFORMDISPLAYGASAUTO::FormShow()
{
    ui->PANELPROVAOPA->show();
    ui->PANELRIEPILOGO->hide();
    tastoPremuto.clear();
    ui->labelLimiteK->setCaption(FormatFloat(QStringLiteral("#0.0"), LIMITEK));
    ui->COMPASSRPMOPA->setValue(0);
    ui->COMPASSRPMOPA->setMinimum(0);
    ui->COMPASSRPMOPA->setMaximum(6000);

    const QColor colour = looks::brandFormColor(m_state.programmaMIRANDEL);
    looks::setBackground(this, colour);
    looks::setTextColor(this, Qt::white);
    for (LampButton* lamp : {ui->TXOPA, ui->RXOPA, ui->TXRPM, ui->RXRPM})
        lamp->setColor(colour);

    ui->COMPASSTEMPOPA->setValue(0);
    if (locateInstrument("OPA"))
        readRegisterIdentity(DATIOPACIMENTRO);
    if (locateInstrument("RPM"))
        readRegisterIdentity(DATICONTAGIRI);

    const bool turbo = veicoloinesame.TIPOALIMENT1 == QLatin1String("DIESEL TURBO COMPRESSO");
    ui->LbStaticText5->setCaption(turbo ? QStringLiteral("DIESEL TURBO") : QStringLiteral("DIESEL ASPIRATO"));
    m_state.tipoContagiri = m_dm.CONFIGURAZIONEMODCONTAGIRI.asInteger();
    qCInfo(lcTest).noquote() << QStringLiteral("test screen opened for %1, plate %2: k %3 1/m, oil above %4 °C")
                                    .arg(PROTOCOLLO.isEmpty() ? QStringLiteral("a free test")
                                                              : QStringLiteral("booking ") + PROTOCOLLO,
                                         m_state.VEICOLOINESAME.TARGA, FormatFloat(QStringLiteral("#0.0"), LIMITEK),
                                         LIMITETOLIO);
}

void TFORMDISPLAYGASAUTO::FormActivate()
{
    enterPhase(Phase::Connecting);
    const auto connected = qScopeGuard([this] { enterPhase(Phase::Ready); });
    repaint();
    ui->StartStopOPA->setEnabled(false);
    // The activation's outcome, in one line.
    const auto outcome = [](const char* what) { qCInfo(lcTest) << "connection:" << what; };
    if (!locateInstrument("OPA")) {
        outcome("no opacimeter configured");
        showMessage(QStringLiteral("Nessun Opacimetro configurato"), this);
        requestStop();
        return;
    }

    VISUALIZZA_MESSAGGIO(ui->MESSAGGIOOPERATOREOPA, QStringLiteral("Connessione opacimetro in corso..."));
    setUpLink(*CONNECTOPA, "OPA", "1");
    const bool opacimeter = ask(*CONNECTOPA, "ID");
    if (opacimeter) {
        readIdentity(*CONNECTOPA, DATIOPACIMENTRO, false);
    } else {
        outcome("opacimeter not connected");
        showMessage(linkError(*CONNECTOPA), this);
        requestStop();
    }

    bool counter = false;
    if (opacimeter) {
        // A speed typed while the instruments answered keeps the speed manual.
        if (!speedTyped())
            setSpeedSource(measuredSpeedSource());
        if (!contagiriinterno) {
            if (!locateInstrument("RPM")) {
                outcome("opacimeter connected, no counter configured");
                showMessage(QStringLiteral("Nessun Contagiri configurato"), this);
                return;
            }
            counter = connectCounter();
            if (counter)
                readIdentity(*CONNECTRPM, DATICONTAGIRI, true);
            else
                setSpeedSource(SpeedSource::Typed);
        }
    }

    if (opacimeter) {
        // Start only once the battery is read: a Start pressed during that
        // exchange would run the whole test inside this activation.
        LEGGISTATOOPACIMETRO();
        if (contagiriinterno)
            outcome("opacimeter connected, the engine speed from the opacimeter");
        else if (counter)
            outcome("opacimeter and counter connected");
        else
            outcome("opacimeter connected, counter not connected: the engine speed typed");
        ui->StartStopOPA->setEnabled(true);
        VISUALIZZA_MESSAGGIO(ui->MESSAGGIOOPERATOREOPA, QStringLiteral("Premere START o F5 per iniziare"));
    } else {
        ui->TXOPA->hide();
        ui->RXOPA->hide();
        VISUALIZZA_MESSAGGIO(ui->MESSAGGIOOPERATOREOPA, QStringLiteral("Premere ESC per uscire"));
    }
    if (contagiriinterno || !counter)
        showCounterLamps(false);
}

// The modal loop drops a result set during the activation: a close asked for
// while connecting (Esc) is asked for again once the loop runs.
void TFORMDISPLAYGASAUTO::onActivate()
{
    FormActivate();
    if (modalResult() != mrNone)
        QTimer::singleShot(0, this, guard([this] { close(); }));
}

bool TFORMDISPLAYGASAUTO::locateInstrument(const char* kind)
{
    return m_dm.APPARECCHIATURE->locate(QStringLiteral("TIPOFILE"), QString::fromLatin1(kind));
}

void TFORMDISPLAYGASAUTO::readRegisterIdentity(TDATIAPPA& identity)
{
    identity.MARCA = m_dm.APPARECCHIATUREMARCA.asString();
    identity.MODELLO = m_dm.APPARECCHIATUREMODELLO.asString();
    identity.NUMSERIE = m_dm.APPARECCHIATURENUMSERIE.asString();
    // The register keeps the date as typed: a text that is no date leaves the identity's.
    const QDate expiry = QDate::fromString(m_dm.APPARECCHIATUREDATASCADENZA.asString().trimmed(),
                                           QStringLiteral("d/M/yyyy"));
    if (expiry.isValid())
        identity.DATASCADENZA = dateValue(expiry);
    identity.NUMOMOLOG = m_dm.APPARECCHIATURENUMOMOLOGA.asString();
}

void TFORMDISPLAYGASAUTO::setUpLink(TCONNECTAPPA& link, const QByteArray& kind, const QByteArray& address)
{
    link.Setta_porta(m_dm.APPARECCHIATUREPORTA.asString(), kBaudRate);
    link.Open();   // a port that does not open fails the first request
    link.setMaxTentativi(3);
    link.setStrumento(kind);
    link.setIndirizzo(address);
    link.setVersioneMctc(100);
    link.setCreaLog(true);
    link.setMilliSecTimeOut(3000);
}

void TFORMDISPLAYGASAUTO::readIdentity(TCONNECTAPPA& link, TDATIAPPA& identity, bool keepDateWhenEmpty)
{
    identity.MARCA = text(link.LEGGIVALORE("MARCA"));
    identity.MODELLO = text(link.LEGGIVALORE("MODELLO"));
    identity.NUMSERIE = text(link.LEGGIVALORE("NUMSERIE"));
    identity.NUMOMOLOG = text(link.LEGGIVALORE("NUMOMOLOG"));
    const QString expiry = text(link.LEGGIVALORE("DATASCAD"));
    if (!(keepDateWhenEmpty && expiry.isEmpty()))
        identity.DATASCADENZA = DATA_DA_STRINGA(expiry);
    identity.VERMCTC = text(link.LEGGIVALORE("VERMCTCNET"));
}

// The counter on the located "RPM" row: its link set up and asked "ID".
bool TFORMDISPLAYGASAUTO::connectCounter()
{
    VISUALIZZA_MESSAGGIO(ui->MESSAGGIOOPERATOREOPA, QStringLiteral("Connessione contagiri in corso..."));
    setUpLink(*CONNECTRPM, "RPM", cp1252::fromUnicode(m_dm.APPARECCHIATURENUMAPPA.asString()));
    return ask(*CONNECTRPM, "ID");
}

void TFORMDISPLAYGASAUTO::showCounterLamps(bool visible)
{
    ui->TXRPM->setVisible(visible);
    ui->RXRPM->setVisible(visible);
}

QString TFORMDISPLAYGASAUTO::linkError(const TCONNECTAPPA& link)
{
    if (!link.MessageError().isEmpty())
        return text(link.MessageError());
    if (!link.MsgErrore.DESCRIZIONE.isEmpty())
        return text(link.MsgErrore.DESCRIZIONE);
    // An instrument error code: composed as the link composes its other errors.
    if (link.LastError() == quint8(LinkError::InstrumentCode) && !link.MsgErrore.COMANDO.isEmpty())
        return text(link.MsgErrore.APPA + "-(" + link.MsgErrore.COMANDO + "): COD "
                    + link.Listadati().value(4));
    return QStringLiteral("Nessuna risposta dal comando");
}

// ---- readers for the test sequence ----

void TFORMDISPLAYGASAUTO::VISUALIZZA_MESSAGGIO(QObject*, const QString& MESSAGGIO)
{
    ui->MESSAGGIOOPERATOREOPA->setCaption(MESSAGGIO);
    ui->MESSAGGIOOPERATOREOPA->repaint();
}

// An answer whose speed is no whole number counts as none: a babbling
// counter turns the speed manual as a silent one does, instead of reading 0.
bool TFORMDISPLAYGASAUTO::VALORI_CONTAGIRI(QString& numgiri)
{
    try {
        if (ask(*CONNECTRPM, "VA")) {
            const QString value = text(CONNECTRPM->LEGGIVALORE("MISURA"));
            if (tryStrToInt(value)) {
                numgiri = value;
                return true;
            }
        }
    } catch (const std::exception& e) {
        qCWarning(lcTest) << "engine speed not read:" << e.what();
    }
    numgiri = QStringLiteral("0000");
    return false;
}

bool TFORMDISPLAYGASAUTO::VALORI_TEMPERATURA(QString& tempOlio)
{
    const int device = m_state.tipoContagiri;
    // A device type the configuration does not know asks nothing: as a silent device.
    if (device >= 0 && device < int(std::size(kOilCommands))) {
        try {
            if (ask(*CONNECTRPM, kOilCommands[device])) {
                QString value = text(CONNECTRPM->LEGGIVALORE("TOLIO"));
                // Four digits are tenths of a degree.
                if (value.size() == 4 && !value.contains(QLatin1Char('.')) && !value.contains(QLatin1Char(',')))
                    value.insert(3, QLatin1Char('.'));
                tempOlio = value;
                return true;
            }
        } catch (const std::exception& e) {
            qCWarning(lcTest) << "oil temperature not read:" << e.what();
        }
    } else {
        qCWarning(lcTest) << "no oil-temperature request for device type" << device;
    }
    tempOlio = QStringLiteral("00.0");
    return false;
}

void TFORMDISPLAYGASAUTO::LEGGISTATOOPACIMETRO()
{
    // Whether it was answered is not looked at: the field is read from the list as it stands.
    ask(*CONNECTOPA, "@RD");
    const double millivolts = VALORE_NUMERICO(text(CONNECTOPA->LEGGICAMPO(8, false)));
    STATOBATTERIA(millivolts / 1000);
}

void TFORMDISPLAYGASAUTO::STATOBATTERIA(double TBATT)
{
    ui->STATOBATTERIABAR->setPosition(batteryPercent(TBATT));
    ui->STATOBATTERIABAR->repaint();
}

// ---- engine-speed source and manual values ----

void TFORMDISPLAYGASAUTO::setSpeedSource(SpeedSource source, const std::optional<QString>& typedValue)
{
    if (typedValue)
        qCInfo(lcTest).noquote() << "engine speed: typed" << *typedValue << "rpm";
    else if (source != m_speedSource)
        qCInfo(lcTest) << "engine speed:" << (source == SpeedSource::Typed ? "typed" : "measured");
    m_speedSource = source;
    const bool typed = source == SpeedSource::Typed;
    ui->PANELGIRIMOTOREOPA->setTag(typed ? 1 : 0);
    ui->comboRPM->setCurrentIndex(typed ? 1 : 0);
}

void TFORMDISPLAYGASAUTO::setOilSource(OilSource source, const std::optional<QString>& typedValue)
{
    if (typedValue)
        qCInfo(lcTest).noquote() << "oil temperature: typed" << *typedValue << "°C";
    m_oilSource = source;
    ui->PANELTEMPOLIOOPA->setTag(source == OilSource::Typed ? 1 : 0);
}

bool TFORMDISPLAYGASAUTO::mayType(TypedValue value) const
{
    switch (m_phase) {
    case Phase::Connecting:
    case Phase::Ready:
    case Phase::StatusPoll:
    case Phase::OilWait:
        return true;
    case Phase::Autozero:
    case Phase::IdleHold:
    case Phase::Accelerating:
    case Phase::AskMore:
        return value == TypedValue::EngineSpeed;
    case Phase::Ending:
    case Phase::EndingOnSummary:
    case Phase::Summary:
    case Phase::EndFailed:
        break;
    }
    return false;
}

TFORMDISPLAYGASAUTO::SpeedSource TFORMDISPLAYGASAUTO::measuredSpeedSource() const
{
    return contagiriinterno ? SpeedSource::Opacimeter : SpeedSource::Counter;
}

// Once the accelerations are over, a pick changes nothing: the list shows
// the source again.
void TFORMDISPLAYGASAUTO::comboRPMChange()
{
    if (!mayType(TypedValue::EngineSpeed)) {
        ui->comboRPM->setCurrentIndex(speedTyped() ? 1 : 0);
        return;
    }
    if (ui->comboRPM->currentIndex() != 0) {
        setSpeedSource(SpeedSource::Typed);
        showCounterLamps(false);
        return;
    }
    if (contagiriinterno)
        return;
    if (!locateInstrument("RPM")) {
        showMessage(QStringLiteral("Nessun Contagiri configurato"), this);
        return;
    }
    const int typedBefore = m_speedTypingCount;
    if (connectCounter()) {
        VISUALIZZA_MESSAGGIO(ui->MESSAGGIOOPERATOREOPA, QStringLiteral("Premere START per iniziare"));
        // A speed typed while the counter answered stands: the speed stays manual.
        const bool typed = m_speedTypingCount != typedBefore;
        setSpeedSource(typed ? SpeedSource::Typed : SpeedSource::Counter);
        showCounterLamps(!typed);
    } else {
        setSpeedSource(SpeedSource::Typed);
        showCounterLamps(false);
    }
}

std::optional<QString> TFORMDISPLAYGASAUTO::askManualValue()
{
    TfORMINSERIMENTOGIRI dialog(this);
    if (dialog.showModal() != mrOk)
        return std::nullopt;
    return dialog.text();
}

// Once the accelerations are over, the panel stays as it is: a speed typed
// then would be shown, but the test would take it no more.
void TFORMDISPLAYGASAUTO::PANELGIRIMOTOREOPAVALOREDblClick()
{
    if (!mayType(TypedValue::EngineSpeed))
        return;
    const std::optional<QString> typed = askManualValue();
    if (!typed)
        return;
    // Converted first: a text that is no whole number changes nothing.
    const int giri = StrToInt(*typed);
    setSpeedSource(SpeedSource::Typed, typed);
    ui->PANELGIRIMOTOREOPA->setValoreCaption(*typed);
    girimanuali = giri;
    NUMGIRI = *typed;
    ++m_speedTypingCount;
}

// F2 as F1: by the panel on show, not by the phase. On the test panel, once
// the test has taken its oil temperature, the panel stays as it is: a value
// typed then would be shown, but the test would take it no more.
void TFORMDISPLAYGASAUTO::PANELTEMPOLIOOPAVALOREDblClick()
{
    if (!ui->PANELPROVAOPA->isHidden()) {
        if (!mayType(TypedValue::OilTemperature))
            return;
        const std::optional<QString> typed = askManualValue();
        if (!typed)
            return;
        setOilSource(OilSource::Typed, typed);
        ui->PANELTEMPOLIOOPA->setValoreCaption(*typed);
        TEMPOLIO = *typed;
    } else if (!ui->PANELRIEPILOGO->isHidden()) {
        ui->SALVABTN->click();
    }
}

// ---- keys ----

// The panel on show decides, not the phase: the operator sees the summary
// (and its keys) as soon as it is shown, also while the test that showed it
// still winds down in the Ending phase.
void TFORMDISPLAYGASAUTO::ACTIONGIRIMOTOREExecute()
{
    if (!ui->PANELPROVAOPA->isHidden())
        PANELGIRIMOTOREOPAVALOREDblClick();
    else if (!ui->PANELRIEPILOGO->isHidden())
        ui->RIPETIBTN->click();
}

void TFORMDISPLAYGASAUTO::F3ActionExecute()
{
    if (resultSettled())
        ui->STAMPABTN->click();
}

void TFORMDISPLAYGASAUTO::F4ActionExecute()
{
    if (resultSettled())
        ui->USCITABTN->click();
}

void TFORMDISPLAYGASAUTO::F5ActionExecute()
{
    ui->StartStopOPA->click();
}

// Sees every key of the application while the screen exists; ends no dispatch.
// Esc while a list is open only closes the list; the next one closes the screen.
EventHookHub::Result TFORMDISPLAYGASAUTO::ApplicationEvents1Message(QObject*, QEvent* event)
{
    if (!isKeyDown(event))
        return EventHookHub::Continue;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() & Qt::AltModifier)
        return EventHookHub::Continue;
    switch (key->key()) {
    case Qt::Key_Escape:
        // While modal: ends the modal run once the running handler has returned.
        if (isEscapeForScreen(event)) {
            logEscape();
            close();
        }
        break;
    case Qt::Key_S:
        tastoPremuto = QStringLiteral("S");
        break;
    case Qt::Key_N:
        tastoPremuto = QStringLiteral("N");
        break;
    default:
        break;
    }
    return EventHookHub::Continue;
}

void TFORMDISPLAYGASAUTO::logEscape() const
{
    if (inizioprovaopa)
        qCInfo(lcTest) << "Esc during a test: the screen closes once it has ended, handing nothing over";
    else if (provaopaterminata)
        qCInfo(lcTest).noquote() << "Esc: the result (" + verdictForLog() + ") is discarded, not handed over";
    else
        qCInfo(lcTest) << "Esc: the screen closes with no result";
}

void TFORMDISPLAYGASAUTO::RIPETIBTNClick()
{
    // Back to the test panel: ready, or to the end steps of a stopped test
    // that still run.
    if (m_phase == Phase::Summary)
        enterPhase(Phase::Ready);
    else if (m_phase == Phase::EndingOnSummary)
        enterPhase(Phase::Ending);
    provaopaterminata = false;
    ui->PANELRIEPILOGO->hide();
    ui->PANELPROVAOPA->show();
}

// ---- link-activity lamps ----

void TFORMDISPLAYGASAUTO::setLamp(LampButton* lamp, const QString& picture)
{
    lamp->setPicture(picture, QPixmap(QStringLiteral(":/lamps/") + picture));
    lamp->repaint();
}

void TFORMDISPLAYGASAUTO::CONNECTOPACommandSending() { setLamp(ui->TXOPA, kGreenLamp); }
void TFORMDISPLAYGASAUTO::CONNECTOPACommandSend() { setLamp(ui->TXOPA, kRedLamp); }
void TFORMDISPLAYGASAUTO::CONNECTOPAComReceiveData() { setLamp(ui->RXOPA, kGreenLamp); }
void TFORMDISPLAYGASAUTO::CONNECTOPACommandReceive() { setLamp(ui->RXOPA, kRedLamp); }
void TFORMDISPLAYGASAUTO::CONNECTRPMCommandSending() { setLamp(ui->TXRPM, kGreenLamp); }
void TFORMDISPLAYGASAUTO::CONNECTRPMCommandSend() { setLamp(ui->TXRPM, kRedLamp); }
// The counter's receive lamp works the other way round.
void TFORMDISPLAYGASAUTO::CONNECTRPMComReceiveData() { setLamp(ui->RXRPM, kRedLamp); }
void TFORMDISPLAYGASAUTO::CONNECTRPMCommandReceive() { setLamp(ui->RXRPM, kGreenLamp); }

// ---- opening ----

void TFORMDISPLAYGASAUTO::setInputs(const TestScreenInputs& inputs)
{
    PROTOCOLLO = inputs.PROTOCOLLO;
    TIPOVEICOLO = inputs.TIPOVEICOLO;
    m_bookingFolder = inputs.DIR_ACC;
    veicoloinesame = inputs.veicoloinesame;
    LIMITETOLIO = inputs.LIMITETOLIO;
    LIMITEK = inputs.LIMITEK;
    contagiriinterno = inputs.contagiriinterno;
    temperaturainterna = inputs.temperaturainterna;
}

bool openTestScreen(TStationState& state, TDM& dm, const TestScreenInputs& inputs)
{
    TFORMDISPLAYGASAUTO screen(state, dm);
    screen.setInputs(inputs);
    screen.showModal();
    return screen.provaopaterminata;
}
