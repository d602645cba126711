#include "FormInserimento.h"

#include "DataModule.h"
#include "DatiAmbientali.h"
#include "ErrorGuard.h"
#include "FileLookup.h"
#include "FormScaler.h"
#include "IniFile.h"
#include "LibUnit.h"
#include "LogCategories.h"
#include "Looks.h"
#include "MctcDate.h"
#include "MctcNetParse.h"
#include "Prompter.h"
#include "ScreenLayout.h"
#include "StationState.h"
#include "WholeTexts.h"

#include "ui_FormInserimento.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <stdexcept>

namespace {

const QString kBooking = QStringLiteral("Prenotazione");
const QString kRegistration = QStringLiteral("DatiLibrettoVeicolo");
const QString kLight = QStringLiteral("LEGGERO");
const QString kHeavy = QStringLiteral("PESANTE");
const QString kTurbo = QStringLiteral("DIESEL TURBO COMPRESSO");
const QStringList kFuels = {kTurbo, QStringLiteral("DIESEL ASPIRATO SENZA CORRETTORE"),
                            QStringLiteral("DIESEL ASPIRATO CON CORRETTORE")};
const QString kDirectives = QStringLiteral("DirettiveEmissioniGasDiesel");
const char* const kTypedMark = "tag";
const char* const kPickedValue = "pickedValue";

// Replaces a box's items and leaves the text it shows as it was, no item
// selected. An item shows the start of a long value and keeps it whole.
void replaceItems(QComboBox* box, const QStringList& items)
{
    const QSignalBlocker block(box);
    const QString text = box->currentText();
    box->clear();
    QStringList shown;
    for (const QString& item : items)
        shown << shownPart(item);
    box->addItems(shown);
    for (int i = 0; i < items.size(); ++i)
        if (shown[i] != items[i])
            box->setItemData(i, items[i]);
    box->setCurrentIndex(-1);
    box->setEditText(text);
}

// A picked item's value, whole, kept beside what the box shows of it.
void keepPickedValue(QComboBox* box, int index)
{
    const QVariant whole = box->itemData(index);
    box->setProperty(kPickedValue, whole.isValid() ? whole : QVariant(box->itemText(index)));
}

// What a pick-only box holds: the whole value of the item picked last while
// the box still shows its start, else the text it shows.
QString pickedText(const QComboBox* box)
{
    const QString shown = box->currentText();
    const QString picked = box->property(kPickedValue).toString();
    return shownPart(picked) == shown ? picked : shown;
}

// The category items of one weight class, in table order: "CATEGORIA - DETTAGLIO".
QStringList categoryItems(TDM& dm, bool heavy)
{
    TdbTable& limits = *dm.LIMITI;
    limits.setFilter(heavy ? QStringLiteral("PESANTE=TRUE") : QStringLiteral("PESANTE=FALSE"));
    limits.setFiltered(true);
    const auto filterOff = qScopeGuard([&limits] {
        try {
            limits.setFiltered(false);
        } catch (const std::exception& e) {
            qCWarning(lcStation) << "LIMITI: the filter could not be switched off:" << e.what();
        }
    });
    QStringList items;
    for (limits.first(); !limits.eof(); limits.next())
        items << dm.LIMITICATEGORIA.asString() + QLatin1String(" - ") + dm.LIMITIDETTAGLIO.asString();
    return items;
}

// The number of exhaust outlets, read as the platform reads a whole number;
// empty gives 1. Throws the conversion error for anything but 0 to 255.
quint8 exhaustOutlets(const QString& text)
{
    if (text.isEmpty())
        return 1;
    const std::optional<int> number = leggiInteroMctc(text.toLatin1());
    if (!number)
        throw std::runtime_error(QStringLiteral("'%1' is not a valid integer value").arg(text).toStdString());
    if (*number < 0 || *number > 255)
        throw std::runtime_error(
            QStringLiteral("'%1' is not a valid number of exhaust outlets (0 to 255)").arg(text).toStdString());
    return quint8(*number);
}

} // namespace

std::optional<QDate> leggiDataBreve(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^\\s*(\\d{1,2})/(\\d{1,2})/(\\d{4})\\s*$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    const QDate date(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    if (!date.isValid())
        return std::nullopt;
    return date;
}

TFORMINSERIMENTO::TFORMINSERIMENTO(TStationState& state, TDM& dm, QWidget* parent)
    : ModalForm(parent)
    , m_state(state)
    , m_dm(dm)
    , ui(std::make_unique<Ui::TFORMINSERIMENTO>())
    , m_printerNames([] { return QPrinterInfo::availablePrinterNames(); })
    , m_hook([this](QObject* target, QEvent* event) { return ApplicationEvents1Message(target, event); })
{
    ui->setupUi(this);
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAutoFillBackground(true);
    setFont(looks::pixelFont(looks::verdana, 15));
    for (LbButton* button : {ui->OKBTN, ui->ANNULLABTN})
        button->setFont(looks::pixelFont(looks::verdana, 19, true));
    for (LbStaticText* caption : findChildren<LbStaticText*>())
        caption->setFontColor(Qt::white);

    // The vehicle's boxes take a pick from their list only; the code may show any text.
    for (QComboBox* box : pickOnlyBoxes()) {
        box->lineEdit()->setReadOnly(true);
        box->lineEdit()->installEventFilter(this);
        connect(box, &QComboBox::activated, this, [box](int index) { keepPickedValue(box, index); });
    }
    ui->CBTIPOVEICOLO->setCurrentIndex(0);
    connect(ui->CBTIPOVEICOLO, &QComboBox::activated, this, guard([this] { CBTIPOVEICOLOChange(); }));
    connect(ui->CBCATEGORIA, &QComboBox::activated, this, guard([this] { CBCATEGORIAChange(); }));
    connect(ui->CBDIRETTIVAEMISSIONE, &QComboBox::activated, this,
            guard([this] { CBDIRETTIVAEMISSIONEChange(); }));
    connect(ui->CBALIMENTAZIONE1, &QComboBox::activated, this, guard([this] { CBALIMENTAZIONE1Change(); }));

    // Any character typed into an ambient value marks it as the operator's.
    for (QLineEdit* edit : {ui->EDTEMPERATURA, ui->EDPRESSIONE, ui->EDUMIDITA}) {
        edit->setProperty(kTypedMark, 0);
        edit->installEventFilter(this);
        connect(edit, &QLineEdit::textEdited, this, [edit] { edit->setProperty(kTypedMark, 1); });
    }

    ui->LBSOGLIAOPACITA->hide();
    ui->EDSOGLIAOPACITA->hide();

    Action1 = new QAction(this);
    Action1->setShortcut(QKeySequence(Qt::Key_F3));
    Action2 = new QAction(this);
    Action2->setShortcut(QKeySequence(Qt::Key_F4));
    addAction(Action1);
    addAction(Action2);
    connect(Action1, &QAction::triggered, this, guard([this] { ui->OKBTN->click(); }));
    connect(Action2, &QAction::triggered, this, guard([this] { ui->ANNULLABTN->click(); }));
    connect(ui->OKBTN, &LbButton::clicked, this, guard([this] { OKBTNClick(); }));

    // Made at the design size; the maximised showing is its first scaling.
    new FormScaler(this, dataEntryLayout(m_state));
    setWindowState(Qt::WindowMaximized);
}

TFORMINSERIMENTO::~TFORMINSERIMENTO() = default;

void TFORMINSERIMENTO::onShow()
{
    FormShow();
}

void TFORMINSERIMENTO::FormShow()
{
    const QColor color = looks::brandFormColor(m_state.programmaMIRANDEL);
    looks::setBackground(this, color);
    looks::setTextColor(this, Qt::white);
    for (LbStaticText* caption : findChildren<LbStaticText*>())
        caption->setColor(color);

    // Read once for both fillings of the showing: an entry may be megabytes long.
    const QStringList directives = listEntries(m_state.EXE_DIR, kDirectives);
    fillDirectivesAndFuels(directives);

    ui->chkContagiriInterno->setChecked(m_dm.CONFIGURAZIONERPMINTERNO.asBoolean());
    ui->chkTempIntegrata->setChecked(m_dm.CONFIGURAZIONESONDAINTEGRATA.asBoolean());

    m_weatherRead = GET_DATIAMBIENTALI(chooseWeatherFile(m_state.DIR_METEO, m_state.EXE_DIR),
                                       m_state.DATIAMBIENTALI);
    if (m_weatherRead) {
        ui->EDTEMPERATURA->setText(m_state.DATIAMBIENTALI.TEMPERATURA);
        ui->EDPRESSIONE->setText(m_state.DATIAMBIENTALI.PRESSIONE);
        ui->EDUMIDITA->setText(m_state.DATIAMBIENTALI.UMIDITA);
    }

    {
        QComboBox* printers = ui->STAMPANTE;
        const QSignalBlocker block(printers);
        printers->clear();
        printers->addItems(m_printerNames());
        printers->setCurrentIndex(printers->findText(m_dm.CONFIGURAZIONESTAMPANTE.asString(),
                                                     Qt::MatchExactly | Qt::MatchCaseSensitive));
    }

    ui->CBTIPOVEICOLO->setCurrentIndex(0);
    fillWeightClassLists(kLight);
    fillDirectivesAndFuels(directives);

    if (!protocollo.isEmpty()) {
        const QString folder = bookingFolder();
        // A protocol that is no plain file name finds no booking.
        CARICA_VEICOLO(folder.isEmpty() ? QString() : resolveCi(folder, protocollo + QLatin1String(".ACC")));
    }
}

QString TFORMINSERIMENTO::bookingFolder() const
{
    if (!DIR_ACC.isEmpty())
        return DIR_ACC;
    return TIPOVEICOLO == QLatin1String("M") ? m_state.MOTO_DIR_IN_OPA : m_state.MCTC_DIR_IN_OPA;
}

void TFORMINSERIMENTO::CARICA_VEICOLO(const QString& NOMEFILE)
{
    const IniFile booking = NOMEFILE.isEmpty() ? IniFile() : IniFile(NOMEFILE);
    auto read = [&](const QString& section, const char* key) { return booking.value(section, QLatin1String(key)); };

    ui->EDDENOMINAZIONE->setText(read(kBooking, "CognomeDenominazione"));
    ui->EDNOME->setText(read(kBooking, "Nome"));
    ui->EDINDIRIZZO->setText(read(kBooking, "Indirizzo"));
    ui->EDCAP->setText(read(kBooking, "CAP"));
    ui->EDCITTA->setText(read(kBooking, "Citta"));
    ui->EDPROVINCIA->setText(read(kBooking, "Provincia"));
    ui->EDOPERATORE->setText(read(kBooking, "Operatore"));

    ui->CBTIPOVEICOLO->setEditText(read(kRegistration, "TipoVeicolo"));
    ui->EDTARGA->setText(read(kRegistration, "Targa"));
    ui->EDTELAIO->setText(read(kRegistration, "Telaio"));
    ui->EDFABBRICA->setText(read(kRegistration, "Fabbrica"));
    ui->EDTIPO->setText(read(kRegistration, "Tipo"));

    const QString year = read(kRegistration, "AnnoPrimaImm");
    if (!year.isEmpty())
        ui->EDDATAPRIMAIMM->setText(QLatin1String("01/01/") + year);

    const QString fuel = read(kRegistration, "Alimentazione_1");
    const bool fuelChanged = fuel != ui->CBALIMENTAZIONE1->currentText();
    ui->CBALIMENTAZIONE1->setEditText(fuel);

    const QString description = read(kRegistration, "DescrizioneVeicolo");
    ui->CBDESCRIZIONEVEICOLO->setEditText(description);
    if (description.startsWith(QLatin1Char('L')))
        ui->CBCATEGORIA->setEditText(description);
    static const struct { const char* description; const char* category; } kLCategories[] = {
        {"CICLOMOTORE", "L1e"}, {"MOTOCICLO", "L3e"}, {"TRICICLO", "L5e"}, {"QUADRICICLO", "L6e"}};
    const QString upper = description.toUpper();
    for (const auto& c : kLCategories)
        if (upper == QLatin1String(c.description))
            ui->CBCATEGORIA->setEditText(QLatin1String(c.category));

    // The lists stay as they are; only the limit follows the booking's fuel.
    if (fuelChanged)
        computeLimitK(false);
}

void TFORMINSERIMENTO::fillWeightClassLists(const QString& weightClass)
{
    const bool heavy = weightClass != kLight;
    QStringList descriptions = listEntries(m_state.EXE_DIR, heavy ? QStringLiteral("DescrizioneVeicolo_Pes")
                                                                  : QStringLiteral("DescrizioneVeicolo_Leg"));
    if (!heavy)
        descriptions << QStringLiteral("QUAD");
    const QStringList categories = categoryItems(m_dm, heavy);
    replaceItems(ui->CBDESCRIZIONEVEICOLO, descriptions);
    replaceItems(ui->CBCATEGORIA, categories);
    if (!categories.isEmpty())
        ui->CBCATEGORIA->setCurrentIndex(0);
}

void TFORMINSERIMENTO::CBTIPOVEICOLOChange()
{
    const QString weightClass = ui->CBTIPOVEICOLO->currentText();
    fillWeightClassLists(weightClass);
    const bool heavy = weightClass == kHeavy;
    ui->LBSOGLIAOPACITA->setVisible(heavy);
    ui->EDSOGLIAOPACITA->setVisible(heavy);
    ui->CBDESCRIZIONEVEICOLO->setEditText(QString());
}

void TFORMINSERIMENTO::CBCATEGORIAChange()
{
    fillDirectivesAndFuels(listEntries(m_state.EXE_DIR, kDirectives));
}

void TFORMINSERIMENTO::fillDirectivesAndFuels(const QStringList& directives)
{
    replaceItems(ui->CBDIRETTIVAEMISSIONE, directives);
    replaceItems(ui->CBALIMENTAZIONE1, kFuels);
}

void TFORMINSERIMENTO::CBDIRETTIVAEMISSIONEChange()
{
    computeLimitK(true);
}

// A looser limit must never survive a change of fuel.
void TFORMINSERIMENTO::CBALIMENTAZIONE1Change()
{
    computeLimitK(true);
}

// The opacity limit k from the fuel and the directive; needs a first-registration date.
void TFORMINSERIMENTO::computeLimitK(bool reportBadDate)
{
    if (!leggiDataBreve(ui->EDDATAPRIMAIMM->text())) {
        if (reportBadDate)
            showMessage(QStringLiteral("Data 1° Immatricolazione errata"), this);
        return;
    }
    QString k = ui->CBALIMENTAZIONE1->currentText() == kTurbo ? QStringLiteral("3.0") : QStringLiteral("2.5");
    if (ui->CBDIRETTIVAEMISSIONE->currentText() == QLatin1String("98/69/CEE"))
        k = QStringLiteral("1.5");
    ui->EDLIMITEK->setText(k);
}

bool TFORMINSERIMENTO::isTyped(const QLineEdit* edit) const
{
    return edit->property(kTypedMark).toInt() == 1;
}

QString TFORMINSERIMENTO::accepted(const QLineEdit* edit) const
{
    return isTyped(edit) ? QLatin1Char('#') + edit->text() : edit->text();
}

void TFORMINSERIMENTO::OKBTNClick()
{
    // Checked first, so that a bad value stores nothing.
    const quint8 outlets = exhaustOutlets(ui->EDNUMEROSCARICHI->text());
    // A limit must be a number above 0, as a whole: "3abc" or "8O" would
    // pass with the digits in front and decide the test on a typo.
    const std::optional<double> limitK = plainDecimal(ui->EDLIMITEK->text());
    if (!limitK || !(*limitK > 0)) {
        showMessage(QStringLiteral("Limite K errato"), this);
        return;
    }
    const std::optional<double> oilLimit = plainDecimal(ui->EDLIMITETEMPOLIO->text());
    if (!oilLimit || !(*oilLimit > 0)) {
        showMessage(QStringLiteral("Limite temperatura olio errato"), this);
        return;
    }

    m_dm.CONFIGURAZIONE->edit();
    m_dm.CONFIGURAZIONESTAMPANTE.setAsString(ui->STAMPANTE->currentText());
    m_dm.CONFIGURAZIONE->post();

    TDATIAMBIENTALI& acceptedAmbient = m_state.DATIAMBIENTALIINS;
    acceptedAmbient.TEMPERATURA = accepted(ui->EDTEMPERATURA);
    acceptedAmbient.PRESSIONE = accepted(ui->EDPRESSIONE);
    acceptedAmbient.UMIDITA = accepted(ui->EDUMIDITA);

    m_state.IDSTAMPANTE =
        ui->STAMPANTE->findText(ui->STAMPANTE->currentText(), Qt::MatchExactly | Qt::MatchCaseSensitive);

    VEICOLO& card = m_state.VEICOLOINESAME;
    card.OPERATORE = ui->EDOPERATORE->text();

    // Values no weather file gave are never written back as if read.
    if (m_weatherRead)
        SET_DATIAMBIENTALI(programWeatherFile(m_state.EXE_DIR), m_state.DATIAMBIENTALI);

    card.COGNOME = ui->EDDENOMINAZIONE->text();
    card.NOME = ui->EDNOME->text();
    card.INDIRIZZO = ui->EDINDIRIZZO->text();
    card.CITTA = ui->EDCITTA->text();
    card.CAP = ui->EDCAP->text();
    card.PROV = ui->EDPROVINCIA->text();
    card.TARGA = ui->EDTARGA->text();
    card.TELAIO = ui->EDTELAIO->text();
    card.FABBRICA = ui->EDFABBRICA->text();
    card.TIPO = ui->EDTIPO->text();
    card.DIRETTIVAEMISSIONI = pickedText(ui->CBDIRETTIVAEMISSIONE);

    // No date: no year either, never the previous vehicle's.
    const std::optional<QDate> firstRegistration = leggiDataBreve(ui->EDDATAPRIMAIMM->text());
    card.ANNOPRIMAIMM = firstRegistration ? QString::number(firstRegistration->year()) : QString();
    card.DATAPRIMAIMM = firstRegistration ? dateValue(*firstRegistration) : 0;

    if (!ui->EDSOGLIAOPACITA->text().isEmpty())
        m_state.SOGLIAOPACITA = VALORE_NUMERICO(ui->EDSOGLIAOPACITA->text());

    card.KM = ui->EDKM->text();
    card.TIPOVEICOLO = ui->CBTIPOVEICOLO->currentText();
    card.DESCRIZIONEVEICOLO = pickedText(ui->CBDESCRIZIONEVEICOLO);
    card.CATEGORIAINT = ui->CBCATEGORIA->currentText().left(3).trimmed();
    card.CATEGORIA = SIGLA_SPECIE(SPECIE_DA_CATEGORIA(card.TIPOVEICOLO, card.CATEGORIAINT));
    card.NRUOTE = NUMERO_RUOTE(card.CATEGORIAINT);
    card.TIPOALIMENT1 = ui->CBALIMENTAZIONE1->currentText();
    card.VEICOLOCATALITICO = ui->CBDIRETTIVAEMISSIONE->currentIndex() == 2;
    card.NUMALIM = 1;
    card.NSCARICHI = outlets;
    card.LIMITATOREGIRIVEICOLOFERMO = ui->EDLIMITATOREGIRI->isChecked();

    bool finished = false;
    try {
        finished = runTestScreen(*limitK);
    } catch (...) {
        appendErrorLog(errorText(std::current_exception()));
    }
    if (finished)
        setModalResult(mrCancel);
}

bool TFORMINSERIMENTO::runTestScreen(double limitK)
{
    if (!m_openTestScreen)
        throw std::runtime_error("Schermata della prova non disponibile");
    TestScreenInputs inputs;
    inputs.PROTOCOLLO = protocollo;
    inputs.TIPOVEICOLO = TIPOVEICOLO;
    inputs.DIR_ACC = protocollo.isEmpty() ? QString() : bookingFolder();
    inputs.veicoloinesame = m_state.VEICOLOINESAME;
    inputs.LIMITETOLIO = ui->EDLIMITETEMPOLIO->text();
    inputs.LIMITEK = limitK;
    inputs.contagiriinterno = ui->chkContagiriInterno->isChecked();
    inputs.temperaturainterna = ui->chkTempIntegrata->isChecked();
    return m_openTestScreen(inputs);
}

std::array<QComboBox*, 5> TFORMINSERIMENTO::pickOnlyBoxes() const
{
    return {ui->CBTIPOVEICOLO, ui->CBCATEGORIA, ui->CBDESCRIZIONEVEICOLO, ui->CBALIMENTAZIONE1,
            ui->CBDIRETTIVAEMISSIONE};
}

// A left press on the text of a pick-only box goes to the box as a press on its
// arrow: the box opens its list and keeps it open over the release, or lets a
// drag pick an item, as a combo box does. The text itself never sees the press.
void TFORMINSERIMENTO::pressOnArrow(QComboBox* box, const QMouseEvent* press)
{
    if (press->button() != Qt::LeftButton || !box->isEnabled())
        return;
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = true;
    option.frame = box->hasFrame();
    option.subControls = QStyle::SC_All;
    const QPoint arrow =
        box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, box).center();
    QMouseEvent onArrow(QEvent::MouseButtonPress, arrow, box->mapToGlobal(arrow), Qt::LeftButton,
                        press->buttons(), press->modifiers(), press->pointingDevice());
    QCoreApplication::sendEvent(box, &onArrow);
}

bool TFORMINSERIMENTO::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        for (QLineEdit* edit : {ui->EDTEMPERATURA, ui->EDPRESSIONE, ui->EDUMIDITA})
            if (watched == edit && !static_cast<QKeyEvent*>(event)->text().isEmpty())
                edit->setProperty(kTypedMark, 1);
    }
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        for (QComboBox* box : pickOnlyBoxes())
            if (watched == box->lineEdit()) {
                pressOnArrow(box, static_cast<QMouseEvent*>(event));
                return true;
            }
    }
    return ModalForm::eventFilter(watched, event);
}

// Esc cancels this screen, also when pressed on the test screen opened from
// it (the cancel then takes effect once that screen has closed); the key
// still reaches its window. Esc on an open list only closes the list. No
// older screen sees any event while this one exists.
EventHookHub::Result TFORMINSERIMENTO::ApplicationEvents1Message(QObject*, QEvent* event)
{
    if (isEscapeForScreen(event))
        ui->ANNULLABTN->click();
    return EventHookHub::EndDispatch;
}
