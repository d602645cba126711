/*
 * Prints the opacity test report on one A4 page, using report_layout items placed in millimetres.
 * REFERTOOPABeforePrint fills a map from label to text using three sources: the centre
 * configuration, the vehicle (from the card or the booking file) and the stored result file.
 * render draws frames and lines first, then grey bars with white captions, then the captions and
 * values; it returns each drawn text with its box in mm. printResult saves the result, chooses a
 * PDF folder or a printer, and prints. Any exception becomes a message to the operator and a false
 * return.
 */
#include "Report.h"

#include "DataModule.h"
#include "FileLookup.h"
#include "IniFile.h"
#include "TestLogCategories.h"
#include "Prompter.h"
#include "ReportLayout.h"
#include "ResultFile.h"
#include "StationState.h"
#include "WholeTexts.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

namespace {

using namespace report_layout;

constexpr double kMmPerInch = 25.4;
constexpr double kFramePenMm = 0.1;   // thin: frames that overlap stay neat
// Bar captions start 1 mm in from the bar's left edge.
constexpr double kBarCaptionInset = 1.0;
const QColor kBarColor(128, 128, 128);

const char* const kBookingSection = "DatiLibrettoVeicolo";
const char* const kPrintError = "Impossibile stampare il referto";

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

QFont reportFont(const QString& family, double pt, bool bold)
{
    QFont font(family);
    font.setPointSizeF(pt);
    font.setBold(bold);
    return font;
}

bool isValue(Kind kind)
{
    return kind == Kind::Value || kind == Kind::ValueRight;
}

// Millimetres of the page to device units and back.
class PageMapper {
public:
    // Scale factors are in device units per mm, taken from the device's logical DPI; e.g. 1200 dpi
    // gives about 47.2 units per mm.
    explicit PageMapper(const QPaintDevice& device)
        : m_x(device.logicalDpiX() / kMmPerInch)
        , m_y(device.logicalDpiY() / kMmPerInch)
    {
    }
    QRectF rect(Band band, double x, double y, double w, double h) const
    {
        // Item coordinates are relative to the page margin and to the top of the item's band.
        return toDevice(QRectF(kMargin + x, bandTop(band) + y, w, h));
    }
    QRectF toDevice(const QRectF& mm) const
    {
        return QRectF(mm.x() * m_x, mm.y() * m_y, mm.width() * m_x, mm.height() * m_y);
    }
    double heightMm(double device) const { return device / m_y; }
    // The pen width uses only the horizontal scale.
    double penWidth() const { return kFramePenMm * m_x; }

private:
    double m_x;
    double m_y;
};

// The box of a text on the page, in mm: x .. x + w (ending at x when
// right-aligned), the height of its row inside its edges, or one line from
// its top when it has no row; and how the text is aligned in it.
QRectF textBox(const Item& item, double lineMm, Qt::Alignment* align)
{
    double left = kMargin + item.x;
    double width = item.w;
    double top = bandTop(item.band) + item.y;
    double height = lineMm;
    *align = Qt::AlignTop;
    // A row height of 0 means a loose text that gets one line from its top. A text in a row is
    // shrunk by kRowInset at top and bottom and centred vertically.
    if (item.h > 0) {
        top += kRowInset;
        height = item.h - 2 * kRowInset;
        *align = Qt::AlignVCenter;
    }
    switch (item.kind) {
    case Kind::ValueRight:
        *align |= Qt::AlignRight;
        // For right-aligned values x is the right edge, so the box is shifted left by its width.
        left -= width;
        break;
    case Kind::Title:
        *align |= Qt::AlignHCenter;
        break;
    case Kind::Bar:
        *align |= Qt::AlignLeft;
        left += kBarCaptionInset;
        width -= kBarCaptionInset;
        break;
    default:
        *align |= Qt::AlignLeft;
        break;
    }
    return QRectF(left, top, width, height);
}

// Draws content in the item's box: a value's start cut with "…" when it is
// longer; the report's own texts whole, whatever the font makes of them.
void drawText(QPainter& painter, const PageMapper& page, const Item& item, const QString& name,
              const QString& content, const QFont& font, const QColor& color, std::vector<DrawnText>& drawn)
{
    if (content.isEmpty())
        return;
    painter.setFont(font);
    // The metrics are taken for the painter's device, so line spacing comes out in device units
    // and is converted back to mm for the box height.
    const QFontMetricsF metrics(painter.font(), painter.device());
    Qt::Alignment align;
    const QRectF box = textBox(item, page.heightMm(metrics.lineSpacing()), &align);
    const QRectF onDevice = page.toDevice(box);
    // cutToWidth measures against the box's width in device units. TextDontClip lets a whole
    // caption or title run past its box.
    const QString shown = isValue(item.kind) ? cutToWidth(content, metrics, onDevice.width()) : content;
    painter.setPen(color);
    painter.drawText(onDevice, int(align) | Qt::TextSingleLine | Qt::TextDontClip, shown);
    // The record holds the text as actually shown, after any cut, together with its box in mm.
    drawn.push_back({name, shown, box});
}

bool isText(Kind kind)
{
    return kind == Kind::Caption || kind == Kind::Title || isValue(kind);
}

} // namespace

ReportError::ReportError(const QString& message)
    : std::runtime_error(message.toStdString())
{
}

TFORMMODOPACIMETRO::TFORMMODOPACIMETRO(const TStationState& state, TDM& dm, QObject* owner)
    : QObject(owner)
    , m_state(state)
    , m_dm(dm)
{
}

void TFORMMODOPACIMETRO::REFERTOOPABeforePrint()
{
    // Clearing first means a field this print does not fill falls back to the layout's design text
    // in value(), not to a value from an earlier print.
    m_values.clear();
    fillCentre();
    fillVehicle();
    fillResults();
}

void TFORMMODOPACIMETRO::fillCentre()
{
    const TDM& dm = m_dm;
    m_values[QStringLiteral("ragioneSociale")] = dm.CONFIGURAZIONERAGIONESOCIALE.asString();
    m_values[QStringLiteral("indirizzoCentro")] = dm.CONFIGURAZIONEINDIRIZZO.asString() + QLatin1String(" - ")
        + dm.CONFIGURAZIONECAP.asString() + QLatin1Char(' ') + dm.CONFIGURAZIONECITTA.asString() + QLatin1Char('(')
        + dm.CONFIGURAZIONEPROV.asString() + QLatin1Char(')');
    m_values[QStringLiteral("telefonoCentro")] =
        dm.CONFIGURAZIONETELEFONO.asString() + QLatin1String(" - ") + dm.CONFIGURAZIONEFAX.asString();
}

void TFORMMODOPACIMETRO::fillVehicle()
{
    const VEICOLO& card = m_state.VEICOLOINESAME;
    // With no protocol name, the vehicle fields come from the card in memory; otherwise they come
    // from the booking file.
    if (NOMEFILE.isEmpty()) {
        m_values[QStringLiteral("fabbrica")] = card.FABBRICA;
        m_values[QStringLiteral("tipo")] = card.TIPO;
        m_values[QStringLiteral("denominazioneCommerciale")] = card.DENOMINAZIONECOMMERCIALE;
        m_values[QStringLiteral("telaio")] = card.TELAIO;
        m_values[QStringLiteral("targa")] = card.TARGA;
        m_values[QStringLiteral("km")] = card.KM;
        m_values[QStringLiteral("cilindrata")] = QString::number(card.CILINDRATA);
        m_values[QStringLiteral("direttivaEmissioni")] = card.DIRETTIVAEMISSIONI;
        m_values[QStringLiteral("cambio")] = card.TIPOCAMBIO;
        m_values[QStringLiteral("annoPrimaImm")] = card.ANNOPRIMAIMM;
        m_values[QStringLiteral("numScarichi")] = QString::number(card.NSCARICHI);
        m_values[QStringLiteral("numCilindri")] = QString::number(card.NCILINDRI);
        return;
    }
    // A protocol that is no plain file name names no booking: the block stays blank.
    const QString name = NOMEFILE + QLatin1String(".ACC");
    // The booking file is the protocol name plus ".ACC" in DIR_ACC, found regardless of letter
    // case.
    if (!isPlainStem(NOMEFILE) || !existsCi(DIR_ACC, name))
        return;
    const IniFile booking(resolveCi(DIR_ACC, name));
    const QString section = QString::fromLatin1(kBookingSection);
    auto read = [&](const char* label, const char* key) {
        m_values[QString::fromLatin1(label)] = booking.value(section, QString::fromLatin1(key));
    };
    read("fabbrica", "Fabbrica");
    read("tipo", "Tipo");
    read("denominazioneCommerciale", "DenominazioneCommerciale");
    read("telaio", "Telaio");
    read("targa", "Targa");
    read("km", "Km");
    read("cilindrata", "Cilindarata");
    // The emission directive always comes from the vehicle card, even when every other field comes
    // from the booking.
    m_values[QStringLiteral("direttivaEmissioni")] = card.DIRETTIVAEMISSIONI;
    read("cambio", "CambioRapporti");
    read("annoPrimaImm", "AnnoPrimaImm");
    read("numScarichi", "NumScarichi");
    read("numCilindri", "NumCilindri");
}

void TFORMMODOPACIMETRO::fillResults()
{
    const QString name = QStringLiteral("REFERTO.OPA");
    // REFERTO.OPA is looked up in the executable's folder; if it is missing, no result field is
    // set and value() falls back to the design texts.
    if (!existsCi(m_state.EXE_DIR, name))
        return;
    const IniFile result(resolveCi(m_state.EXE_DIR, name));
    const QString section = QString::fromLatin1(kResultSection);
    auto get = [&](const char* key) { return result.value(section, QString::fromLatin1(key)); };
    auto set = [&](const char* label, const QString& value) { m_values[QString::fromLatin1(label)] = value; };

    set("marcaTipoOpacimetro", get("MarcaOpacimetro") + QLatin1Char(' ') + get("TipoOpacimetro"));
    set("omologazioneOpacimetro", get("NumOmologaOpacimetro"));
    set("serieOpacimetro", get("NumSerieOpacimetro"));
    set("scadenzaOpacimetro", get("DataScadenzaOpacimetro"));
    set("marcaTipoContagiri", get("MarcaContagiri") + QLatin1Char(' ') + get("TipoContagiri"));
    set("omologazioneContagiri", get("NumOmologaContagiri"));
    set("serieContagiri", get("NumSerieContagiri"));
    set("scadenzaContagiri", get("DataScadenzaCont"));
    set("tempAmbiente", get("TempAmbiente"));
    set("pressione", get("PressAtmosferica"));
    set("umidita", get("UmiditaRelativa"));
    // The limit and the opacities are extinction coefficients, in 1/m.
    set("valoreLimite", get("LimiteK") + QLatin1String(" 1/m"));
    set("tempOlio", get("TempOlioMotore") + text(" °C"));
    set("tempMinOlio", get("TempMinOlioMotore") + text(" °C"));
    set("opacitaMedia", get("OpacitaMedia") + QLatin1String(" 1/m"));
    set("giriMinimo", get("NumGiriMotoreMin") + QLatin1String(" giri/min"));
    set("giriMassimo", get("NumGiriMotoreMax") + QLatin1String(" giri/min"));
    // PICCO1..PICCO8 take ValoreK1..ValoreK8 as stored, without a unit appended.
    for (int i = 1; i <= 8; ++i)
        m_values[QStringLiteral("PICCO") + QString::number(i)] =
            result.value(section, QStringLiteral("ValoreK") + QString::number(i));
    set("esito", get("Esito") == QLatin1String("R") ? QStringLiteral("POSITIVO") : QStringLiteral("NEGATIVO"));
    set("dataMisura", get("DataMisura"));
    set("oraFineMisura", get("FineMisura"));
}

// A filled value wins; otherwise the design text of the first value item with that label is used,
// and otherwise an empty string.
QString TFORMMODOPACIMETRO::value(const QString& label) const
{
    const auto it = m_values.constFind(label);
    if (it != m_values.constEnd())
        return *it;
    for (const Item& item : items())
        if (isValue(item.kind) && label == QLatin1String(item.text))
            return text(item.design);
    return QString();
}

std::vector<DrawnText> TFORMMODOPACIMETRO::render(QPainter& painter) const
{
    return render(painter, QStringLiteral("Arial"));
}

std::vector<DrawnText> TFORMMODOPACIMETRO::render(QPainter& painter, const QString& family) const
{
    // The mapping comes from the painter's device DPI, so the same mm layout fits a printer or any
    // other paint device.
    const PageMapper page(*painter.device());
    std::vector<DrawnText> drawn;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Frames and lines first, the bars over them, the texts on top.
    painter.setPen(QPen(Qt::black, page.penWidth()));
    painter.setBrush(Qt::NoBrush);
    for (const Item& item : items()) {
        // A line runs along the top edge of a zero-height box, from x to x + w.
        if (item.kind == Kind::Frame)
            painter.drawRect(page.rect(item.band, item.x, item.y, item.w, item.h));
        else if (item.kind == Kind::Line)
            painter.drawLine(page.rect(item.band, item.x, item.y, item.w, 0).topLeft(),
                             page.rect(item.band, item.x, item.y, item.w, 0).topRight());
    }
    for (const Item& item : items()) {
        if (item.kind != Kind::Bar)
            continue;
        painter.fillRect(page.rect(item.band, item.x, item.y, item.w, item.h), kBarColor);
        // A bar's label serves as both its name and its content, drawn bold in white on the grey
        // fill.
        drawText(painter, page, item, text(item.text), text(item.text), reportFont(family, item.pt, true), Qt::white,
                 drawn);
    }
    for (const Item& item : items()) {
        if (!isText(item.kind))
            continue;
        const QString name = text(item.text);
        // Value items are looked up by label, while captions and titles draw their label text
        // itself.
        drawText(painter, page, item, name, isValue(item.kind) ? value(name) : name, reportFont(family, item.pt, false),
                 Qt::black, drawn);
    }
    // Pairing save() with restore() hands the painter back to the caller in its earlier state.
    painter.restore();
    return drawn;
}

void TFORMMODOPACIMETRO::print(QPrinter& printer)
{
    // Filled before the job starts, so a failure while filling prints nothing.
    REFERTOOPABeforePrint();
    // Full-page mode puts the origin at the paper's corner, so the mm layout, margin included, is
    // measured from the sheet's edge.
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setFullPage(true);
    printer.setCopyCount(1);
    printer.setDocName(QStringLiteral("Referto ") + NOMEFILE);
    QPainter painter;
    // begin() fails when the printer or the PDF file cannot be opened; the ReportError carries
    // this back to printResult.
    if (!painter.begin(&printer))
        throw ReportError(QStringLiteral("la stampa non si avvia"));
    render(painter);
    // Failures that appear only as the job ends are caught both from end() and from the printer's
    // state.
    if (!painter.end() || printer.printerState() == QPrinter::Error)
        throw ReportError(QStringLiteral("errore durante la stampa"));
}

// With no name configured, the system default is used if it is installed. Otherwise an exact match
// wins, then the first match ignoring case, else an empty string. E.g. "office" against ["OFFICE",
// "office"] gives "office", and against ["OFFICE"] gives "OFFICE".
QString choosePrinter(const QString& name, const QStringList& available, const QString& defaultPrinter)
{
    if (name.isEmpty())
        return available.contains(defaultPrinter) ? defaultPrinter : QString();
    if (available.contains(name))
        return name;
    for (const QString& printer : available)
        if (printer.compare(name, Qt::CaseInsensitive) == 0)
            return printer;
    return QString();
}

namespace {

// Sets printer to the PDF folder of KESTROVA_PRINT_TO_PDF, or to the chosen printer.
void choosePrintTarget(QPrinter& printer, const TStationState& state, const TDM& dm)
{
    // When the PDF-folder variable is set, it replaces the configured printer entirely.
    const QString pdfDir = qEnvironmentVariable("KESTROVA_PRINT_TO_PDF");
    if (!pdfDir.isEmpty()) {
        if (!QFileInfo(pdfDir).isDir())
            throw ReportError(QStringLiteral("la cartella ") + QDir::toNativeSeparators(pdfDir) + " non esiste");
        // The PDF is named after the protocol only when the protocol is a plain file name;
        // otherwise the fixed stem "referto" is used.
        const QString stem = isPlainStem(state.PROTOCOLLO) ? state.PROTOCOLLO : QStringLiteral("referto");
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QDir(pdfDir).filePath(stem + QLatin1String(".pdf")));
        return;
    }
    const QString wanted = dm.CONFIGURAZIONESTAMPANTE.asString();
    const QString name =
        choosePrinter(wanted, QPrinterInfo::availablePrinterNames(), QPrinterInfo::defaultPrinterName());
    // The message tells apart two cases: no printer is available at all, or the configured printer
    // is missing.
    if (name.isEmpty())
        throw ReportError(wanted.isEmpty() ? QStringLiteral("nessuna stampante disponibile")
                                           : QStringLiteral("stampante \"") + wanted + "\" non disponibile");
    printer.setOutputFormat(QPrinter::NativeFormat);
    printer.setPrinterName(name);
}

} // namespace

bool printResult(const TStationState& state, TDM& dm, const QString& DIR_ACC, const QString& TIPOVEICOLO,
                 const OpaResult& result, QWidget* parent)
{
    // The result is saved before anything is printed, and a failed save returns here without
    // printing.
    if (!saveResult(state.EXE_DIR, result, parent))
        return false;
    TFORMMODOPACIMETRO form(state, dm);
    // The booking folder depends on the vehicle type, and the protocol serves as the booking
    // file's stem.
    form.DIR_ACC = bookingFolder(state, DIR_ACC, TIPOVEICOLO);
    form.NOMEFILE = state.PROTOCOLLO;
    try {
        // HighResolution gives the printer's full resolution, which PageMapper scales the mm
        // layout to.
        QPrinter printer(QPrinter::HighResolution);
        choosePrintTarget(printer, state, dm);
        form.print(printer);
        if (printer.outputFormat() == QPrinter::PdfFormat)
            qCInfo(lcResult).noquote() << "report written:" << QDir::toNativeSeparators(printer.outputFileName());
        else
            qCInfo(lcResult).noquote() << "report printed on" << printer.printerName();
        return true;
    } catch (const std::exception& e) {
        const QString message = QString::fromLatin1(kPrintError) + QStringLiteral(": ") + QString::fromUtf8(e.what());
        showMessage(message, parent);
        logResultError(message);
        return false;
    }
}
