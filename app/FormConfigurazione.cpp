#include "FormConfigurazione.h"

#include "Cp1252.h"
#include "DataModule.h"
#include "ErrorGuard.h"
#include "FolderChooser.h"
#include "FormRicercaSeriale.h"
#include "FormScaler.h"
#include "LbButton.h"
#include "LbStaticText.h"
#include "LibMctcNet.h"
#include "Looks.h"
#include "MctcDate.h"
#include "MctcNetParse.h"
#include "Prompter.h"
#include "ScreenLayout.h"
#include "SerialPortList.h"
#include "StationState.h"

#include "ui_FormConfigurazione.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScopeGuard>
#include <algorithm>
#include <climits>
#include <stdexcept>

namespace {

// A port is a device path; the stable names under /dev/serial/by-id run to
// 60-90 characters. The program takes up to this many, whatever an older
// database declares for the column.
constexpr int kPortPathLength = 255;

// A folder may be as long as a path of the platform; the database keeps any length.
#ifdef Q_OS_WIN
constexpr int kFolderPathLength = 260;   // MAX_PATH
#else
constexpr int kFolderPathLength = PATH_MAX;
#endif

// The field's tooltip holds its whole text, for when the field shows only part of it.
void keepWholeTextInToolTip(QLineEdit* edit)
{
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit](const QString& text) { edit->setToolTip(text); });
    edit->setToolTip(edit->text());
}

// A whole number as the platform reads it, or its conversion error.
int wholeNumber(const QString& text)
{
    if (const std::optional<int> value = leggiInteroMctc(cp1252::fromUnicode(text)))
        return *value;
    throw std::runtime_error(("'" + text + "' is not a valid integer value").toStdString());
}

// The settings of every exchange of this screen.
void prepareLink(TCONNECTAPPA& link, const QByteArray& kind, const QByteArray& address, int timeoutMs)
{
    link.setMaxTentativi(1);
    link.setStrumento(kind);
    link.setIndirizzo(address);
    link.setVersioneMctc(100);
    link.setCreaLog(true);
    link.setMilliSecTimeOut(timeoutMs);
}

// What went wrong with the last request, never an empty text.
QString failureText(const TCONNECTAPPA& link)
{
    QByteArray text = link.MessageError();
    if (text.isEmpty())
        text = link.MsgErrore.DESCRIZIONE;
    if (text.isEmpty()) {
        const QByteArray head = link.Strumento() + "-(" + link.ComandoInCorso() + "): ";
        text = link.LastError() == quint8(LinkError::InstrumentCode) ? head + "COD " + link.Listadati().value(4)
                                                                      : head + "Nessuna risposta dal comando";
    }
    return cp1252::toUnicode(text);
}

} // namespace

TFORMCONFIGURAZIONE::TFORMCONFIGURAZIONE(TStationState& state, TDM& dm, TFORMRICERCASERIALE& searchWindow,
                                         QWidget* parent)
    : ModalForm(parent, Qt::Window | Qt::FramelessWindowHint)
    , ui(std::make_unique<Ui::TFORMCONFIGURAZIONE>())
    , m_state(state)
    , m_dm(dm)
    , m_searchWindow(searchWindow)
    , m_hook([this](QObject* target, QEvent* event) { return ApplicationEvents1Message(target, event); })
{
    ui->setupUi(this);
    PANELCONFIGURAZIONE = ui->PANELCONFIGURAZIONE;
    PANELINTESTAZIONE = ui->PANELINTESTAZIONE;
    OKBTN = ui->OKBTN;
    ANNULLABTN = ui->ANNULLABTN;

    CONNECTAPPA1 = new TCONNECTAPPA(this);
    CONNECTAPPA1->OnRicercaSeriale = guard([this](TCONNECTAPPA* sender, int stato, const QString& porta,
                                                  const QString& baud, const QString& indirizzo) {
        CONNECTAPPA1RicercaSeriale(sender, stato, porta, baud, indirizzo);
    });

    m_configColumns = {{ui->MODALITAMCTC->lineEdit(), "MODALITAMCTC", "Tipo Opacimetro troppo lungo"},
                       {ui->INPUTMCTC, "INPUTMCTC", "Input Dati troppo lungo", kFolderPathLength},
                       {ui->OUTPUTMCTC, "OUTPUTMCTC", "Output Dati troppo lungo", kFolderPathLength},
                       {ui->INPUTMETEO, "DIRMETEO", "Input Meteo troppo lungo", kFolderPathLength},
                       {ui->EDRAGIONESOCIALE, "RAGIONESOCIALE", "Ragione Sociale troppo lunga"},
                       {ui->EDPARTITAIVA, "PARTITAIVA", "Partita IVA troppo lunga"},
                       {ui->EDCODICEIMPRESA, "CODICEIMPRESA", "Codice Impresa troppo lungo"},
                       {ui->EDRESPONSABILE, "RESPONSABILE", "Responsabile Tecnico troppo lungo"},
                       {ui->EDINDIRIZZO, "INDIRIZZO", "Indirizzo troppo lungo"},
                       {ui->EDCAP, "CAP", "CAP troppo lungo"},
                       {ui->EDCITTA, "CITTA", "Citta troppo lunga"},
                       {ui->EDPROVINCIA, "PROV", "Provincia troppo lunga"},
                       {ui->EDTELEFONO, "TELEFONO", "Telefono troppo lungo"},
                       {ui->EDFAX, "FAX", "Fax troppo lungo"}};
    m_opaColumns = {
        {ui->CBPORTAGAS->lineEdit(), "PORTA", "Porta Seriale dell'Opacimetro troppo lunga", kPortPathLength},
        {ui->MARCAGAS, "MARCA", "Marca dell'Opacimetro troppo lunga"},
        {ui->MODELLOGAS, "MODELLO", "Modello dell'Opacimetro troppo lungo"},
        {ui->NUMSERIEGAS, "NUMSERIE", "N° Serie dell'Opacimetro troppo lungo"},
        {ui->DATASCADENZAGAS, "DATASCADENZA", "Data di Scadenza dell'Opacimetro troppo lunga"},
        {ui->OMOLOGAZIONEGAS, "NUMOMOLOGA", "Omologazione dell'Opacimetro troppo lunga"}};
    m_rpmColumns = {
        {ui->CBPORTARPM->lineEdit(), "PORTA", "Porta Seriale del Contagiri troppo lunga", kPortPathLength},
        {ui->MARCARPM, "MARCA", "Marca del Contagiri troppo lunga"},
        {ui->MODELLORPM, "MODELLO", "Modello del Contagiri troppo lungo"},
        {ui->NUMSERIERPM, "NUMSERIE", "N° Serie del Contagiri troppo lungo"},
        {ui->DATASCADENZARPM, "DATASCADENZA", "Data Scadenza del Contagiri troppo lunga"},
        {ui->OMOLOGAZIONERPM, "NUMOMOLOGA", "Omologazione del Contagiri troppo lunga"},
        {ui->INDIRIZZORPM, "NUMAPPA", "Indirizzo del Contagiri troppo lungo"}};
    m_configFlags = {{ui->VISELENCO, "VISELENCO"},
                     {ui->DEBUG, "DEBUG"},
                     {ui->chkContagiriInterno, "RPMINTERNO"},
                     {ui->chkTempIntegrata, "SONDAINTEGRATA"}};
    for (auto* columns : {&m_opaColumns, &m_rpmColumns, &m_configColumns})
        for (TextColumn& c : *columns) {
            c.limit = c.fixedLimit;
            keepWholeTextInToolTip(c.edit);
        }
    m_opaIdentity = {ui->MARCAGAS, ui->MODELLOGAS, ui->NUMSERIEGAS, ui->OMOLOGAZIONEGAS, ui->DATASCADENZAGAS};
    m_rpmIdentity = {ui->MARCARPM, ui->MODELLORPM, ui->NUMSERIERPM, ui->OMOLOGAZIONERPM, ui->DATASCADENZARPM};

    // Looks. The captions, check boxes, edits and combo boxes take the fonts
    // the scaling rules give them at the design size, so that every size
    // shows the same proportions; push buttons and the blocks' titles keep theirs.
    setFont(looks::pixelFont(looks::verdana, 12));
    looks::setBackground(this, looks::brandFormColor(false));
    ui->TITOLO->setFont(looks::pixelFont(looks::verdana, 24, true));
    ui->TITOLO->setColor(looks::brandFormColor(false));
    for (QFrame* panel : {PANELCONFIGURAZIONE, PANELINTESTAZIONE})
        looks::setBackground(panel, looks::panelGrey);
    for (QGroupBox* block : {ui->GroupBox1, ui->GroupBox2, ui->GroupBox3, ui->GroupBox4})
        block->setFont(looks::pixelFont(looks::verdana, 13, true));
    // A combo box's own parts (edit, list) keep following the box's font, which the scaling sets.
    const auto insideComboBox = [](const QWidget* w) {
        for (w = w->parentWidget(); w; w = w->parentWidget())
            if (qobject_cast<const QComboBox*>(w))
                return true;
        return false;
    };
    for (QWidget* child : PANELCONFIGURAZIONE->findChildren<QWidget*>()) {
        if (!qobject_cast<QGroupBox*>(child) && !insideComboBox(child))
            child->setFont(looks::pixelFont(looks::verdana, 12));
    }
    for (LbButton* button : {ui->LbButton6, ui->LbButton7, ui->LbButton8, ui->LbButton9})
        button->setFont(looks::pixelFont(looks::verdana, 15, true));
    for (LbButton* button : {ui->LbButton2, ui->LbButton3, ui->LbButton4})
        button->setFont(looks::pixelFont(looks::verdana, 12, true));
    ui->LbStaticText1->setFont(looks::pixelFont(looks::verdana, 12, true));
    for (LbStaticText* caption : PANELINTESTAZIONE->findChildren<LbStaticText*>())
        caption->setFont(looks::pixelFont(looks::verdana, 12, true));
    for (LbButton* button : {ui->LbButton1, ui->LbButton5, OKBTN, ANNULLABTN})
        button->setFont(looks::pixelFont(looks::verdana, 18, true));
    ui->PANELMODALITAMCTC->hide();

    // Handlers.
    connect(ui->LbButton1, &LbButton::clicked, this, guard([this] { LbButton1Click(); }));
    connect(ui->LbButton5, &LbButton::clicked, this, guard([this] { LbButton5Click(); }));
    connect(ui->LbButton2, &LbButton::clicked, this, guard([this] { LbButton2Click(); }));
    connect(ui->LbButton3, &LbButton::clicked, this, guard([this] { LbButton3Click(); }));
    connect(ui->LbButton4, &LbButton::clicked, this, guard([this] { LbButton4Click(); }));
    connect(ui->LbButton6, &LbButton::clicked, this, guard([this] { LbButton6Click(); }));
    connect(ui->LbButton7, &LbButton::clicked, this, guard([this] { LbButton7Click(); }));
    connect(ui->LbButton8, &LbButton::clicked, this, guard([this] { LbButton8Click(); }));
    connect(ui->LbButton9, &LbButton::clicked, this, guard([this] { LbButton9Click(); }));
    // Leaving, by either button, stops a search first; the screen closes and
    // saves once it has ended.
    connect(ANNULLABTN, &LbButton::clicked, this, guard([this] { stopSearch(); }));
    connect(OKBTN, &LbButton::clicked, this, guard([this] {
        stopSearch();
        keepOpenOnTooLongText();
    }));

    // Made at the design size; the maximised showing is its first scaling.
    (new FormScaler(this, configurationLayout(m_state)))->applyFonts();
    setWindowState(Qt::WindowMaximized);
}

TFORMCONFIGURAZIONE::~TFORMCONFIGURAZIONE() = default;

// ---- loading and saving ----

void TFORMCONFIGURAZIONE::limitToColumns(std::vector<TextColumn>& columns, TdbTable& table)
{
    for (TextColumn& c : columns) {
        const TdbFieldDef def = table.fieldDef(QString::fromLatin1(c.column));
        if (c.fixedLimit == 0 && def.type == TdbDataType::dtString && def.size > 0)
            c.limit = def.size;
    }
}

// Puts a text whole: a text from the tables, an instrument, the port list or
// the folder chooser is never cut, and one longer than its column's size
// raises the field's limit. A fixed limit stays, and "Conferma" tells.
void TFORMCONFIGURAZIONE::putText(QLineEdit* edit, const QString& text)
{
    if (text.size() > edit->maxLength())
        edit->setMaxLength(int(text.size()));
    edit->setText(text);
    for (auto* columns : {&m_configColumns, &m_opaColumns, &m_rpmColumns})
        for (TextColumn& c : *columns)
            if (c.edit == edit && c.fixedLimit == 0 && c.limit > 0)
                c.limit = std::max(c.limit, int(text.size()));
}

// A text over its field's limit, however it came, is refused with a message
// that names the field: nothing is saved and the screen stays open, on it.
void TFORMCONFIGURAZIONE::keepOpenOnTooLongText()
{
    for (const auto* columns : {&m_configColumns, &m_opaColumns, &m_rpmColumns}) {
        for (const TextColumn& c : *columns) {
            if (c.limit == 0 || c.edit->text().size() <= c.limit)
                continue;
            setModalResult(mrNone);
            showMessage(QString::fromUtf8(c.tooLong) + QStringLiteral(": al massimo %1 caratteri").arg(c.limit),
                        this);
            if (PANELINTESTAZIONE->isAncestorOf(c.edit))
                LbButton1Click();
            else
                LbButton5Click();
            c.edit->setFocus();
            return;
        }
    }
}

// Replaces a port list, keeping the port the combo shows.
void TFORMCONFIGURAZIONE::fillPorts(QComboBox* combo)
{
    QString list;
    Elenco_Porte_Seriali(list);
    const QString shown = combo->currentText();
    combo->clear();
    combo->addItems(list.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts));
    putText(combo->lineEdit(), shown);
}

void TFORMCONFIGURAZIONE::loadInstrument(const QByteArray& kind, const std::vector<TextColumn>& columns)
{
    TdbTable& table = *m_dm.APPARECCHIATURE;
    if (!table.locate(QStringLiteral("TIPOFILE"), QString::fromLatin1(kind)))
        return;
    for (const TextColumn& c : columns)
        putText(c.edit, table.fieldByName(QString::fromLatin1(c.column)).asString());
}

void TFORMCONFIGURAZIONE::CARICA_CONFIGURAZIONE()
{
    TdbTable& apparecchiature = *m_dm.APPARECCHIATURE;
    TdbTable& configurazione = *m_dm.CONFIGURAZIONE;
    limitToColumns(m_opaColumns, apparecchiature);
    limitToColumns(m_rpmColumns, apparecchiature);
    limitToColumns(m_configColumns, configurazione);

    loadInstrument("OPA", m_opaColumns);
    loadInstrument("RPM", m_rpmColumns);
    for (const TextColumn& c : m_configColumns)
        putText(c.edit, configurazione.fieldByName(QString::fromLatin1(c.column)).asString());
    const int device = m_dm.CONFIGURAZIONEMODCONTAGIRI.asInteger();
    ui->comboTempOLIO->setCurrentIndex(device >= 0 && device < ui->comboTempOLIO->count() ? device : -1);
    for (const auto& [box, column] : m_configFlags)
        box->setChecked(configurazione.fieldByName(QString::fromLatin1(column)).asBoolean());
}

void TFORMCONFIGURAZIONE::saveInstrument(const QByteArray& kind, const std::vector<TextColumn>& columns)
{
    TdbTable& table = *m_dm.APPARECCHIATURE;
    if (table.locate(QStringLiteral("TIPOFILE"), QString::fromLatin1(kind))) {
        table.edit();
    } else {
        table.append();
        m_dm.APPARECCHIATURETIPOFILE.setAsString(QString::fromLatin1(kind));
    }
    for (const TextColumn& c : columns)
        table.fieldByName(QString::fromLatin1(c.column)).setAsString(c.edit->text());
    table.post();
}

void TFORMCONFIGURAZIONE::SALVA_CONFIGURAZIONE()
{
    try {
        TdbTransaction transaction({m_dm.APPARECCHIATURE, m_dm.CONFIGURAZIONE});
        saveInstrument("OPA", m_opaColumns);
        TdbTable& apparecchiature = *m_dm.APPARECCHIATURE;
        if (!apparecchiature.locate(QStringLiteral("TIPOFILE"), QStringLiteral("VEL"))) {
            apparecchiature.append();
            m_dm.APPARECCHIATURETIPOFILE.setAsString(QStringLiteral("VEL"));
            apparecchiature.post();
        }
        saveInstrument("RPM", m_rpmColumns);

        TdbTable& configurazione = *m_dm.CONFIGURAZIONE;
        configurazione.edit();
        for (const TextColumn& c : m_configColumns)
            configurazione.fieldByName(QString::fromLatin1(c.column)).setAsString(c.edit->text());
        m_dm.CONFIGURAZIONEMODCONTAGIRI.setAsInteger(
            ui->comboTempOLIO->findText(ui->comboTempOLIO->currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive));
        for (const auto& [box, column] : m_configFlags)
            configurazione.fieldByName(QString::fromLatin1(column)).setAsBoolean(box->isChecked());
        configurazione.post();
        transaction.commit();
    } catch (...) {
        showMessage(QStringLiteral("Errore durante il salvataggio della configurazione:\n")
                        + errorText(std::current_exception()),
                    this);
        throw;
    }
}

int apriConfigurazione(TStationState& state, TDM& dm, TFORMRICERCASERIALE& searchWindow)
{
    TFORMCONFIGURAZIONE form(state, dm, searchWindow);
    form.CARICA_CONFIGURAZIONE();
    const int result = form.showModal();
    if (result == mrOk)
        form.SALVA_CONFIGURAZIONE();
    return result;
}

// ---- showing, panels, keys ----

void TFORMCONFIGURAZIONE::onShow()
{
    FormShow();
}

void TFORMCONFIGURAZIONE::FormShow()
{
    fillPorts(ui->CBPORTAGAS);
    fillPorts(ui->CBPORTARPM);
    const QColor color = looks::brandFormColor(m_state.programmaMIRANDEL);
    looks::setBackground(this, color);
    ui->TITOLO->setColor(color);
    PANELINTESTAZIONE->hide();
    PANELCONFIGURAZIONE->show();
}

void TFORMCONFIGURAZIONE::LbButton1Click()
{
    PANELCONFIGURAZIONE->hide();
    PANELINTESTAZIONE->show();
    PANELINTESTAZIONE->raise();
}

void TFORMCONFIGURAZIONE::LbButton5Click()
{
    PANELINTESTAZIONE->hide();
    PANELCONFIGURAZIONE->show();
}

// Every key-down of the application: Esc leaves as "Annulla" does (Esc on an
// open list only closes the list), and no older screen's hook sees the key.
// The key still reaches the focused control.
EventHookHub::Result TFORMCONFIGURAZIONE::ApplicationEvents1Message(QObject*, QEvent* event)
{
    if (!isKeyDown(event))
        return EventHookHub::Continue;
    const auto* key = static_cast<QKeyEvent*>(event);
    if (key->modifiers() & Qt::AltModifier)   // a system key, not a key-down of the form's
        return EventHookHub::Continue;
    if (isEscapeForScreen(event))
        ANNULLABTN->click();
    return EventHookHub::EndDispatch;
}

void TFORMCONFIGURAZIONE::closeEvent(QCloseEvent* event)
{
    ModalForm::closeEvent(event);
    if (modalResult() == mrCancel)
        stopSearch();
}

void TFORMCONFIGURAZIONE::stopSearch()
{
    if (m_searching)
        CONNECTAPPA1->StopRicerca = true;
}

// ---- folders ----

void TFORMCONFIGURAZIONE::chooseFolder(QLineEdit* edit)
{
    // A chooser's own wait would hold up the search's.
    if (m_busy)
        return;
    TFORMSELECTDIRECTORY chooser;
    chooser.Path = edit->text();
    if (chooser.showModal() != mrOk)
        return;
    const QString folder = chooser.SelectedPath();
    if (!folder.isEmpty())
        putText(edit, QDir::toNativeSeparators(folder));
}

void TFORMCONFIGURAZIONE::LbButton2Click()
{
    chooseFolder(ui->INPUTMCTC);
}

void TFORMCONFIGURAZIONE::LbButton3Click()
{
    chooseFolder(ui->OUTPUTMCTC);
}

void TFORMCONFIGURAZIONE::LbButton4Click()
{
    chooseFolder(ui->INPUTMETEO);
}

// ---- instrument search and settings test ----

// Asks "ID"; on a valid answer fills the identity. Returns what to tell the operator.
QString TFORMCONFIGURAZIONE::askIdentity(TCONNECTAPPA& link, const Identity& identity)
{
    if (!link.Crea_Invia_Domanda({"ID"}))
        return failureText(link);
    auto text = [&link](const char* field) { return cp1252::toUnicode(link.LEGGIVALORE(field)); };
    putText(identity.MARCA, text("MARCA"));
    putText(identity.MODELLO, text("MODELLO"));
    putText(identity.NUMSERIE, text("NUMSERIE"));
    putText(identity.NUMOMOLOG, text("NUMOMOLOG"));
    putText(identity.DATASCAD,
                 QString::fromLatin1(dataFormatoBreve(dateOf(DATA_DA_STRINGA(text("DATASCAD"))))));
    return QStringLiteral("Dati Ricevuti");
}

void TFORMCONFIGURAZIONE::searchInstrument(const QByteArray& kind, const Identity& identity)
{
    if (m_busy)
        return;
    m_busy = true;
    m_searching = true;
    // However the search ends, its window goes and the screen is free again.
    const auto done = qScopeGuard([this] {
        hideSearchWindow();
        m_searchWindow.setLink(nullptr);
        m_searching = false;
        m_busy = false;
    });
    m_searchWindow.setLink(CONNECTAPPA1);
    m_searchWindow.show();

    prepareLink(*CONNECTAPPA1, kind, "1", 1000);
    CONNECTAPPA1->Setta_porta(QString(), 9600);
    QString ports;
    Elenco_Porte_Seriali(ports);
    // Returns once the worker has finished with the port in hand.
    const QString port = CONNECTAPPA1->cerca_seriale(ports, QString());
    CONNECTAPPA1->ClosePorta();
    m_searching = false;
    // Nothing found or stopped, or the screen is being left: nothing more to ask.
    if (port.isEmpty() || modalResult() != mrNone)
        return;

    QString message;
    {
        const auto close = qScopeGuard([this] { CONNECTAPPA1->ClosePorta(); });
        CONNECTAPPA1->Setta_porta(port, 9600);
        CONNECTAPPA1->Open();
        prepareLink(*CONNECTAPPA1, kind, "1", 3000);
        message = askIdentity(*CONNECTAPPA1, identity);
    }
    // The window stays on top: it goes before the answer is shown.
    hideSearchWindow();
    showMessage(message, this);
}

// The keys go back to this screen, whatever the desktop activates next.
void TFORMCONFIGURAZIONE::hideSearchWindow()
{
    if (!m_searchWindow.isVisible())
        return;
    m_searchWindow.hide();
    if (isVisible())
        activateWindow();
}

void TFORMCONFIGURAZIONE::testSettings(const QByteArray& kind, const Identity& identity)
{
    if (m_busy)
        return;
    const bool opacimeter = kind == "OPA";
    if (!m_dm.APPARECCHIATURE->locate(QStringLiteral("TIPOFILE"), QString::fromLatin1(kind))) {
        showMessage(opacimeter ? QStringLiteral("Nessun Analizzatore configurato")
                               : QStringLiteral("Nessun Contagiri configurato"),
                    this);
        return;
    }
    m_busy = true;
    TCONNECTAPPA*& held = opacimeter ? CONNECTGAS : CONNECTRPM;
    // A link of its own, without handlers, closed and freed however the test ends.
    auto link = std::make_unique<TCONNECTAPPA>(this);
    held = link.get();
    const auto done = qScopeGuard([&] {
        link->ClosePorta();
        held = nullptr;
        m_busy = false;
    });
    if (opacimeter)
        link->Setta_porta(ui->CBPORTAGAS->currentText(), 9600);
    else
        link->Setta_porta(ui->CBPORTARPM->currentText(), wholeNumber(ui->velPorta->currentText()));
    link->Open();
    prepareLink(*link, kind, opacimeter ? QByteArray("1") : cp1252::fromUnicode(ui->INDIRIZZORPM->text()), 3000);
    showMessage(askIdentity(*link, identity), this);
}

void TFORMCONFIGURAZIONE::LbButton6Click()
{
    searchInstrument("OPA", m_opaIdentity);
}

void TFORMCONFIGURAZIONE::LbButton7Click()
{
    searchInstrument("RPM", m_rpmIdentity);
}

void TFORMCONFIGURAZIONE::LbButton8Click()
{
    testSettings("OPA", m_opaIdentity);
}

void TFORMCONFIGURAZIONE::LbButton9Click()
{
    testSettings("RPM", m_rpmIdentity);
}

void TFORMCONFIGURAZIONE::CONNECTAPPA1RicercaSeriale(TCONNECTAPPA*, int Stato, const QString& Porta,
                                                     const QString& BaudeRate, const QString& Indirizzo)
{
    m_searchWindow.CHANGE(Stato, Porta, BaudeRate, Indirizzo);
}
