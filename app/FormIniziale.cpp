#include "FormIniziale.h"

#include "DataModule.h"
#include "ErrorGuard.h"
#include "FileLookup.h"
#include "FormScaler.h"
#include "LbButton.h"
#include "LbStaticText.h"
#include "LibUnit.h"
#include "Looks.h"
#include "ModalForm.h"
#include "PictureBox.h"
#include "ScreenLayout.h"
#include "UnitVersione.h"

#include "ui_FormIniziale.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QTimer>

namespace {

QString programFileName()
{
    return QFileInfo(QCoreApplication::applicationFilePath()).fileName();
}

// The columns that older stations lack: the centre's address, added together,
// then the others one by one. None of them is required.
QVector<TdbFieldDef> addressColumns()
{
    using T = TdbDataType;
    return {{QStringLiteral("RAGIONESOCIALE"), T::dtString, 100, false},
            {QStringLiteral("RESPONSABILE"), T::dtString, 50, false},
            {QStringLiteral("INDIRIZZO"), T::dtString, 50, false},
            {QStringLiteral("CAP"), T::dtString, 5, false},
            {QStringLiteral("CITTA"), T::dtString, 50, false},
            {QStringLiteral("PROV"), T::dtString, 2, false},
            {QStringLiteral("TELEFONO"), T::dtString, 20, false},
            {QStringLiteral("FAX"), T::dtString, 20, false}};
}

QVector<TdbFieldDef> laterColumns()
{
    using T = TdbDataType;
    return {{QStringLiteral("VISELENCO"), T::dtBoolean, 0, false},
            {QStringLiteral("NUOVAATTREZZATURA"), T::dtBoolean, 0, false},
            {QStringLiteral("DEBUG"), T::dtBoolean, 0, false},
            {QStringLiteral("RPMINTERNO"), T::dtBoolean, 0, false},
            {QStringLiteral("SONDAINTEGRATA"), T::dtBoolean, 0, false},
            {QStringLiteral("INPUTMOTO"), T::dtString, 150, false},
            {QStringLiteral("OUTPUTMOTO"), T::dtString, 150, false},
            {QStringLiteral("PARTITAIVA"), T::dtString, 15, false},
            {QStringLiteral("CODICEIMPRESA"), T::dtString, 10, false},
            {QStringLiteral("MODCONTAGIRI"), T::dtInteger, 0, false}};
}

// A protocol from the command line names a booking file only when it is a
// plain file-name stem: it must never lead outside the booking folders.
bool isPlainProtocol(const QString& text)
{
    if (text.size() > 64 || text.contains(QLatin1String("..")))
        return false;
    for (const QChar c : text) {
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            return false;
    }
    return true;
}

// The screens' error log takes what escapes a screen opened from the menus;
// nothing is shown. When the log cannot be written, the general error report
// shows the error together with the failure, so that neither is lost.
void logScreenError(const QString& message)
{
    try {
        appendErrorLog(message);
    } catch (const EInOutError& e) {
        reportGeneralError(QString::fromUtf8(e.what()));
    } catch (...) {
        reportGeneralError(message + QLatin1String(" (") + errorText(std::current_exception())
                           + QLatin1Char(')'));
    }
}

// Runs an opened screen; what escapes it goes to the error log.
void runLogged(const std::function<void()>& f)
{
    try {
        f();
    } catch (...) {
        logScreenError(errorText(std::current_exception()));
    }
}

// One alteration of the table, then a fresh look at its columns.
void alter(TdbTable& table, const QVector<TdbFieldDef>& defs)
{
    table.addFields(defs);
    table.close();
    table.open();
}

} // namespace

TFORMINIZIALE::TFORMINIZIALE(TDM& dm, QWidget* parent)
    : QWidget(parent)
    , m_dm(dm)
    , ui(std::make_unique<Ui::TFORMINIZIALE>())
    , m_hook([this](QObject* target, QEvent* event) { return ApplicationEvents1Message(target, event); })
{
    ui->setupUi(this);
    LOGOLUMBRA = ui->LOGOLUMBRA;
    LOGOMIRANDEL = ui->LOGOMIRANDEL;
    Bevel1 = ui->Bevel1;
    Bevel2 = ui->Bevel2;
    Bevel3 = ui->Bevel3;
    Image2 = ui->Image2;
    TITOLO_MENU = ui->TITOLO_MENU;
    Panel1 = ui->Panel1;
    Panel2 = ui->Panel2;
    TITOLO = ui->TITOLO;
    LABELVERSIONE = ui->LABELVERSIONE;
    TESTFRENI = ui->TESTFRENI;
    TESTUFFICIALE = ui->TESTUFFICIALE;
    SERVICE = ui->SERVICE;
    USCITA = ui->USCITA;
    SETUP = ui->SETUP;
    CALIBRAZIONE = ui->CALIBRAZIONE;
    VERIFICAPERIODICA = ui->VERIFICAPERIODICA;
    LbButton1 = ui->LbButton1;
    USCITASERVICE = ui->USCITASERVICE;

    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAutoFillBackground(true);

    LOGOLUMBRA->setSource(brandLogo(false));
    LOGOMIRANDEL->setSource(brandLogo(true));
    LOGOMIRANDEL->hide();
    Panel2->hide();
    TITOLO_MENU->setFont(looks::pixelFont(looks::verdana, 24, true));
    TITOLO_MENU->setFontColor(looks::titleOrange);
    TITOLO->setFont(looks::pixelFont(looks::tahoma, 35, true));
    TITOLO->setFontColor(looks::titleOrange);
    LABELVERSIONE->setFont(looks::pixelFont(looks::verdana, 11, false));
    looks::setTextColor(LABELVERSIONE, Qt::white);
    for (LbButton* button : {TESTFRENI, TESTUFFICIALE, SERVICE, USCITA, SETUP, CALIBRAZIONE, VERIFICAPERIODICA,
                             LbButton1, USCITASERVICE})
        button->setFont(looks::pixelFont(looks::verdana, 21, true));
    setFormColor(looks::brandFormColor(false));

    connectMenus();

    // Made at the design size; the maximised showing is its first scaling.
    new FormScaler(this, mainMenuLayout(*this));
    setWindowState(Qt::WindowMaximized);
}

// The buttons without an action (CALIBRAZIONE, VERIFICAPERIODICA and
// "CONTROLLI - (F5)") stay unconnected; no key is bound to F5.
void TFORMINIZIALE::connectMenus()
{
    const auto onClick = [this](LbButton* button, void (TFORMINIZIALE::*handler)()) {
        connect(button, &LbButton::clicked, this, guard([this, handler] { (this->*handler)(); }));
    };
    onClick(TESTFRENI, &TFORMINIZIALE::TESTFRENIClick);
    onClick(TESTUFFICIALE, &TFORMINIZIALE::TESTUFFICIALEClick);
    onClick(SERVICE, &TFORMINIZIALE::SERVICEClick);
    onClick(USCITA, &TFORMINIZIALE::USCITAClick);
    onClick(SETUP, &TFORMINIZIALE::SETUPClick);
    onClick(USCITASERVICE, &TFORMINIZIALE::USCITASERVICEClick);

    // The actions act only while the menu is the window in front.
    const auto action = [this](Qt::Key fKey, Qt::Key digit, void (TFORMINIZIALE::*handler)()) {
        auto* a = new QAction(this);
        a->setShortcuts({QKeySequence(fKey), QKeySequence(digit)});
        a->setShortcutContext(Qt::WindowShortcut);
        addAction(a);
        connect(a, &QAction::triggered, this, guard([this, handler] { (this->*handler)(); }));
        return a;
    };
    Action1 = action(Qt::Key_F1, Qt::Key_1, &TFORMINIZIALE::Action1Execute);
    Action2 = action(Qt::Key_F2, Qt::Key_2, &TFORMINIZIALE::Action2Execute);
    Action3 = action(Qt::Key_F3, Qt::Key_3, &TFORMINIZIALE::Action3Execute);
    Action4 = action(Qt::Key_F4, Qt::Key_4, &TFORMINIZIALE::Action4Execute);
}

TFORMINIZIALE::~TFORMINIZIALE() = default;

void TFORMINIZIALE::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_started)
        return;
    m_started = true;
    guarded([this] { FormShow(); });
    // Maximised once the start-up has run, as the first scaling expects.
    fillScreenWhenMaximised(this);
    // The activation follows once the window is up, also after a failed start-up.
    QTimer::singleShot(0, this, guard([this] { FormActivate(); }));
}

void TFORMINIZIALE::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    if (event->isAccepted())
        Q_EMIT closed();
}

void TFORMINIZIALE::FormShow()
{
    fixFolders();
    applyBranding();
    QDir().mkpath(EXE_DIR + QLatin1String("/LOGS"));
    readVersion();
    writeModuleRecord();
    m_dm.CONFIGURAZIONE->setDatabaseName(DATA_DIR);
    m_dm.APPARECCHIATURE->setDatabaseName(DATA_DIR);
    m_dm.LIMITI->setDatabaseName(DATA_DIR);
    // The operator is told, in the first line, what the database's own text is about.
    try {
        upgradeConfigurazione();
        openTables();
    } catch (const std::exception& e) {
        throw TdbError(QStringLiteral("Il database della stazione non si apre:\n") + QString::fromUtf8(e.what()));
    }
    loadBackground();
    Visualizza_Titolo_menu();
    deriveWorkingFolders(m_dm);
    TEXTPERMIN = 255;
}

void TFORMINIZIALE::fixFolders()
{
    EXE_DIR = QDir::currentPath();
    DATA_DIR = resolveCi(EXE_DIR, QStringLiteral("DATABASX"));   // names are matched without case
    // The run-time libraries are the installer's business: nothing is moved
    // from the program folder into the system folder.
    const QString systemRoot = qEnvironmentVariable("SYSTEMROOT");
    SYS_DIR = systemRoot.isEmpty() ? QString() : systemRoot + QLatin1String("/SYSTEM32");
}

void TFORMINIZIALE::applyBranding()
{
    programmaMIRANDEL = isAlternateBrandFolder(EXE_DIR);
    setFormColor(looks::brandFormColor(programmaMIRANDEL));
    LOGOLUMBRA->setVisible(!programmaMIRANDEL);
    LOGOMIRANDEL->setVisible(programmaMIRANDEL);
}

void TFORMINIZIALE::readVersion()
{
    const TVersioneModulo version = LEGGI_VERSIONE(QCoreApplication::applicationFilePath());
    VERSIONE = version.Versione;
    RELEASE = version.Release;
    BUILD = version.Build;
    LABELVERSIONE->setText(QLatin1String("Versione:") + VERSIONE + QLatin1Char('.') + RELEASE
                           + QLatin1Char('.') + BUILD);
}

void TFORMINIZIALE::writeModuleRecord()
{
    const QString brand = QLatin1String(programmaMIRANDEL ? kBrandAlternate : kBrandDefault);
    SCRIVI_MODULO_REGISTRO(brand, QStringLiteral("KESTROVA"), programFileName(), VERSIONE, RELEASE, BUILD,
                           EXE_DIR, DATA_DIR);
    // Another module of the maker, whatever the branding.
    CANCELLA_MODULO_REGISTRO(QLatin1String(kBrandDefault), QStringLiteral("PX3390BASE"));
}

// Adds the columns an older "Configurazione" lacks, keeping its rows, then
// reopens the data module's table. Errors go up to the general error report.
void TFORMINIZIALE::upgradeConfigurazione()
{
    TdbTable upgrade;
    upgrade.setDatabaseName(DATA_DIR);
    upgrade.setTableName(QStringLiteral("Configurazione"));
    upgrade.open();
    if (!upgrade.hasField(QStringLiteral("RAGIONESOCIALE"))) {
        QVector<TdbFieldDef> missing;
        for (const TdbFieldDef& def : addressColumns())
            if (!upgrade.hasField(def.name))
                missing << def;
        alter(upgrade, missing);
    }
    for (const TdbFieldDef& def : laterColumns())
        if (!upgrade.hasField(def.name))
            alter(upgrade, {def});

    m_dm.CONFIGURAZIONE->close();
    m_dm.CONFIGURAZIONE->open();
    if (m_dm.CONFIGURAZIONESLITTAMENTO.asInteger() == 0) {
        m_dm.CONFIGURAZIONE->edit();
        m_dm.CONFIGURAZIONESLITTAMENTO.setAsInteger(18);
        m_dm.CONFIGURAZIONE->post();
    }
}

// The rest of the start-up needs both tables: a failure stops it, and is
// logged and reported rather than left silent.
void TFORMINIZIALE::openTables()
{
    try {
        m_dm.APPARECCHIATURE->open();
        m_dm.LIMITI->open();
    } catch (const std::exception& e) {
        appendErrorLog(QString::fromUtf8(e.what()));
        throw;
    }
}

// The existence test is made on "SFONDO.BMP" for both brands. The picture
// follows the box's size, centred and stretched in proportion.
void TFORMINIZIALE::loadBackground()
{
    if (!existsCi(DATA_DIR, QStringLiteral("SFONDO.BMP")))
        return;
    const QString name = programmaMIRANDEL ? QStringLiteral("SFONDOA.BMP") : QStringLiteral("SFONDO.BMP");
    Image2->setSource(resolveCi(DATA_DIR, name));
}

// The titles' faces take the form's colour.
void TFORMINIZIALE::setFormColor(const QColor& color)
{
    looks::setBackground(this, color);
    TITOLO_MENU->setColor(color);
    TITOLO->setColor(color);
}

void TFORMINIZIALE::FormActivate()
{
    if (!m_commandLineArgument.isEmpty()) {
        const std::optional<BookingChoice> booking = commandLineBooking(m_commandLineArgument);
        PROVAUFFICIALE = true;
        // Not confirmed: the title keeps its design text.
        if (!booking || booking->PROTOCOLLO.isEmpty())
            return;
        openDataEntry(*booking);
    }
    showOpacimeterModel();
}

// The booking named on the command line when its file waits in the input
// folder (name matched without case); else the operator's choice in the
// booking list.
std::optional<BookingChoice> TFORMINIZIALE::commandLineBooking(const QString& argument)
{
    // An input folder left empty (a start-up that stopped early, or no folder
    // configured) is not looked into: that would be the current folder.
    if (!MCTC_DIR_IN_OPA.isEmpty() && isPlainProtocol(argument)
        && QFileInfo(resolveCi(MCTC_DIR_IN_OPA, argument + QLatin1String(".ACC"))).isFile())
        return BookingChoice{argument, QString(), MCTC_DIR_IN_OPA};
    const std::optional<BookingChoice> chosen = m_openers.bookingList();
    backToMenu();
    return chosen;
}

void TFORMINIZIALE::TESTUFFICIALEClick()
{
    for (;;) {
        PROTOCOLLO.clear();
        PROVAUFFICIALE = true;
        // The booking list's own errors are not caught here.
        const std::optional<BookingChoice> booking = m_openers.bookingList();
        backToMenu();
        if (!booking || booking->PROTOCOLLO.isEmpty())
            return;
        const int result = openDataEntry(*booking);
        PROVAUFFICIALE = false;
        if (result != mrOk || !m_dm.CONFIGURAZIONEVISELENCO.asBoolean())
            return;
    }
}

void TFORMINIZIALE::TESTFRENIClick()
{
    PROVAUFFICIALE = false;
    openDataEntry(BookingChoice());
}

// Sets the protocol under test and shows the data-entry screen; what escapes
// it is logged. Its modal result, mrNone when it failed.
int TFORMINIZIALE::openDataEntry(const BookingChoice& booking)
{
    PROTOCOLLO = booking.PROTOCOLLO;
    int result = mrNone;
    runLogged([&] { result = m_openers.dataEntry(booking); });
    backToMenu();
    return result;
}

void TFORMINIZIALE::SETUPClick()
{
    runLogged([this] {
        if (m_openers.configuration() != mrOk)
            return;
        deriveWorkingFolders(m_dm);
        showOpacimeterModel();
    });
    backToMenu();
}

// With no "OPA" row the model of the current row is shown. A start-up that
// stopped before the table opened has said so already: the title stays.
void TFORMINIZIALE::showOpacimeterModel()
{
    if (!m_dm.APPARECCHIATURE->active())
        return;
    m_dm.APPARECCHIATURE->locate(QStringLiteral("TIPOFILE"), QStringLiteral("OPA"));
    TITOLO->setCaption(m_dm.APPARECCHIATUREMODELLO.asString());
}

// A screen opened from the menus hands the focus back to it.
void TFORMINIZIALE::backToMenu()
{
    if (isVisible())
        activateWindow();
}

bool TFORMINIZIALE::mainPanelShowing() const
{
    return !Panel1->isHidden();
}

void TFORMINIZIALE::Visualizza_Titolo_menu()
{
    if (!Panel1->isHidden())
        TITOLO_MENU->setCaption(QStringLiteral("Menu Principale"));
    else if (!Panel2->isHidden())
        TITOLO_MENU->setCaption(QStringLiteral("Menu Service"));
}

void TFORMINIZIALE::Action1Execute()
{
    (mainPanelShowing() ? TESTFRENI : SETUP)->click();
}

void TFORMINIZIALE::Action2Execute()
{
    (mainPanelShowing() ? TESTUFFICIALE : CALIBRAZIONE)->click();
}

void TFORMINIZIALE::Action3Execute()
{
    (mainPanelShowing() ? SERVICE : VERIFICAPERIODICA)->click();
}

void TFORMINIZIALE::Action4Execute()
{
    (mainPanelShowing() ? USCITA : USCITASERVICE)->click();
}

void TFORMINIZIALE::USCITAClick()
{
    close();
    Visualizza_Titolo_menu();
}

void TFORMINIZIALE::SERVICEClick()
{
    Panel1->hide();
    Panel2->show();
    SETUP->setFocus();   // the keyboard stays on a button in view
    Visualizza_Titolo_menu();
}

void TFORMINIZIALE::USCITASERVICEClick()
{
    Panel2->hide();
    Panel1->show();
    TESTFRENI->setFocus();
    Visualizza_Titolo_menu();
}

// Esc clicks the panel's exit button; the event goes on to its target and to
// older hooks all the same. The screens opened from the menus withhold their
// events from this hook; Esc aimed at another window is not the menu's either.
EventHookHub::Result TFORMINIZIALE::ApplicationEvents1Message(QObject* target, QEvent* event)
{
    const bool keyDown = event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride;
    if (!keyDown || static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape)
        return EventHookHub::Continue;
    auto* widget = qobject_cast<QWidget*>(target);
    if (widget && widget->window() == this)
        (mainPanelShowing() ? USCITA : USCITASERVICE)->click();
    return EventHookHub::Continue;
}
