/*
 * Builds and runs the station's main menu form. The constructor wires the designer's widgets into
 * the public component fields and styles them. The first show runs the start-up once, under the
 * error guard. The start-up steps depend on one another in order: the folders come first, branding
 * and version come before the registry record that uses them, and database names are set before
 * any table is opened or upgraded. An application-wide hook maps Esc to leaving the panel in
 * front.
 */
#include "FormIniziale.h"

#include "DataModule.h"
#include "ErrorGuard.h"
#include "FileLookup.h"
#include "LibUnit.h"
#include "UnitVersione.h"

#include "ui_FormIniziale.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPixmap>

namespace {

const QColor kOrange(255, 128, 64);

// Sizes are set in pixels, so text keeps the same size at any screen DPI.
QFont pixelFont(const char* family, int pixels, bool bold)
{
    QFont font(QString::fromLatin1(family));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// Labels draw their text with WindowText, so only that role of a palette copy is changed.
void setTextColor(QWidget* widget, const QColor& color)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    widget->setPalette(palette);
}

// Only the file name, without its folder, goes into the module record.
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
    // The designer builds the widgets; the public fields then point at them so other code can
    // reach them by name.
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

    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setWindowState(Qt::WindowMaximized);
    setAutoFillBackground(true);
    setFormColor(brandFormColor(false));

    // The form starts on the main menu, so the title step later shows "Menu Principale";
    // applyBranding decides which logo is visible.
    LOGOMIRANDEL->hide();
    Panel2->hide();
    for (QLabel* logo : {LOGOLUMBRA, LOGOMIRANDEL}) {
        logo->setFont(pixelFont("Verdana", 64, true));
        setTextColor(logo, Qt::white);
    }
    TITOLO_MENU->setFont(pixelFont("Verdana", 24, true));
    setTextColor(TITOLO_MENU, kOrange);
    TITOLO->setFont(pixelFont("Tahoma", 35, true));
    setTextColor(TITOLO, kOrange);
    LABELVERSIONE->setFont(pixelFont("Verdana", 11, false));
    setTextColor(LABELVERSIONE, Qt::white);
}

TFORMINIZIALE::~TFORMINIZIALE() = default;

void TFORMINIZIALE::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Showing the form again, for example after a restore, must not rerun the start-up.
    if (m_started)
        return;
    // The flag is set before the start-up runs, so a failed start-up is reported once and never
    // retried.
    m_started = true;
    guarded([this] { FormShow(); });
}

void TFORMINIZIALE::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    // main connects this signal to quit, so the signal is emitted only when the close is accepted.
    if (event->isAccepted())
        Q_EMIT closed();
}

void TFORMINIZIALE::FormShow()
{
    // Every later step reads EXE_DIR or DATA_DIR, so the folders must be set first.
    fixFolders();
    applyBranding();
    QDir().mkpath(EXE_DIR + QLatin1String("/LOGS"));
    readVersion();
    writeModuleRecord();
    m_dm.CONFIGURAZIONE->setDatabaseName(DATA_DIR);
    m_dm.APPARECCHIATURE->setDatabaseName(DATA_DIR);
    m_dm.LIMITI->setDatabaseName(DATA_DIR);
    upgradeConfigurazione();
    openTables();
    loadBackground();
    Visualizza_Titolo_menu();
    deriveWorkingFolders(m_dm);
    TEXTPERMIN = 255;
}

void TFORMINIZIALE::fixFolders()
{
    // The working directory, not the executable's folder, is taken as the program folder.
    EXE_DIR = QDir::currentPath();
    DATA_DIR = resolveCi(EXE_DIR, QStringLiteral("DATABASX"));   // names are matched without case
    // The run-time libraries are the installer's business: nothing is moved
    // from the program folder into the system folder.
    const QString systemRoot = qEnvironmentVariable("SYSTEMROOT");
    // SYS_DIR stays empty when SYSTEMROOT is unset; with "C:\Windows" it becomes
    // "C:\Windows/SYSTEM32".
    SYS_DIR = systemRoot.isEmpty() ? QString() : systemRoot + QLatin1String("/SYSTEM32");
}

void TFORMINIZIALE::applyBranding()
{
    // Both the form colour and the brand key in writeModuleRecord depend on this flag.
    programmaMIRANDEL = isAlternateBrandFolder(EXE_DIR);
    setFormColor(brandFormColor(programmaMIRANDEL));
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
    // RAGIONESOCIALE marks the address group: if it is present, the whole group is taken as
    // present. If it is absent, every missing address column is added in a single alteration.
    if (!upgrade.hasField(QStringLiteral("RAGIONESOCIALE"))) {
        QVector<TdbFieldDef> missing;
        for (const TdbFieldDef& def : addressColumns())
            if (!upgrade.hasField(def.name))
                missing << def;
        alter(upgrade, missing);
    }
    // Each later column that is missing gets its own alteration and reopen, so the next hasField
    // sees the new columns.
    for (const TdbFieldDef& def : laterColumns())
        if (!upgrade.hasField(def.name))
            alter(upgrade, {def});

    // The upgrade went through a separate table object, so the data module's table is reopened to
    // see the new columns.
    m_dm.CONFIGURAZIONE->close();
    m_dm.CONFIGURAZIONE->open();
    // A slip setting of zero is replaced with 18 and saved; any other value is kept.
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
        // Rethrowing stops FormShow here, and the guard around the show reports the error.
        throw;
    }
}

// The existence test is made on "SFONDO.BMP" for both brands.
void TFORMINIZIALE::loadBackground()
{
    if (!existsCi(DATA_DIR, QStringLiteral("SFONDO.BMP")))
        return;
    const QString name = programmaMIRANDEL ? QStringLiteral("SFONDOA.BMP") : QStringLiteral("SFONDO.BMP");
    QPixmap picture;
    // If the chosen picture is missing or cannot be read, Image2 stays as it is.
    if (!picture.load(resolveCi(DATA_DIR, name)))
        return;
    // The picture is scaled to the label's size at start-up and keeps its proportions.
    Image2->setPixmap(picture.scaled(Image2->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void TFORMINIZIALE::setFormColor(const QColor& color)
{
    QPalette p = palette();
    // The constructor turns on autoFillBackground, so the Window role paints the whole form.
    p.setColor(QPalette::Window, color);
    setPalette(p);
}

void TFORMINIZIALE::Visualizza_Titolo_menu()
{
    // isVisibleTo checks visibility relative to the form, so it works before the form is on
    // screen. When neither panel is visible, the title stays as it is.
    if (Panel1->isVisibleTo(this))
        TITOLO_MENU->setText(QStringLiteral("Menu Principale"));
    else if (Panel2->isVisibleTo(this))
        TITOLO_MENU->setText(QStringLiteral("Menu Service"));
}

void TFORMINIZIALE::USCITAClick()
{
    // An accepted close emits closed, and the application then quits.
    close();
    Visualizza_Titolo_menu();
}

void TFORMINIZIALE::USCITASERVICEClick()
{
    Panel2->hide();
    Panel1->show();
    Visualizza_Titolo_menu();
}

// Esc leaves the panel in front; the event goes on to its target and to
// older hooks all the same.
EventHookHub::Result TFORMINIZIALE::ApplicationEvents1Message(QObject*, QEvent* event)
{
    // Esc can arrive as a shortcut override when a control has the focus, so both event types
    // count as a key press.
    const bool keyDown = event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride;
    if (keyDown && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // On the main menu Esc closes the program; on the service menu it goes back to the main
        // menu.
        if (Panel1->isVisibleTo(this))
            USCITAClick();
        else
            USCITASERVICEClick();
    }
    return EventHookHub::Continue;
}
