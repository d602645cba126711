/*
 * Tests the opacity-test report form: how it fills its values from the station's configuration
 * row, the booking file and the result file, how it draws them into boxes, and how printResult
 * turns it into a PDF. ReportTest sets up a test database with one configuration row, a booking in
 * each of two input folders and the confirmed vehicle card. Its filled() prepares the form the way
 * printing does, and tests then read values by label. RenderedPage draws the form on a recording
 * A4 device and matches each text render() reports with the runs the device got;
 * expectEveryTextInItsBox checks those against the layout items. PrintTest sends printing to PDF
 * files through an environment variable and reads them back with pdftotext and pdfinfo, skipping
 * when those tools are missing.
 */
#include "Report.h"

#include "DataModule.h"
#include "ReportLayout.h"
#include "ErrorGuard.h"
#include "Preconditions.h"
#include "ResultTestSupport.h"
#include "LongTexts.h"
#include "TextRecorder.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

using namespace long_texts;
using namespace result_test;

namespace {

// A station with its configuration row, a booking of an official test in the
// MCTC-Net input folder, another in the motorcycle folder, and the card the
// data-entry screen confirmed.
class ReportTest : public testing::Test {
protected:
    ReportTest()
    {
        // The printer name matches no installed printer, so the "no such printer" case in
        // FailuresAreShownAndLogged fails once PDF output is switched off.
        m_db.exec(QStringLiteral("INSERT INTO Configurazione (RAGIONESOCIALE, INDIRIZZO, CAP, CITTA, PROV, "
                                 "TELEFONO, FAX, STAMPANTE) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                  {"Centro Revisioni Rossi & C.", "Via Roma 1", "00100", "Roma", "RM", "06 1234", "06 5678",
                   "Stampante-che-non-esiste"});
        // The dataset must be opened on the test database before filling;
        // ConfigurationNotOpenFailsTheFilling shows that filling throws when it is closed.
        m_dm.CONFIGURAZIONE->setDatabaseName(m_db.databaseDir());
        m_dm.CONFIGURAZIONE->open();

        // EXE_DIR is where the tests write the result file that filling reads (REFERTO.OPA); with
        // no file there, every result value stays blank.
        state().EXE_DIR = m_db.programDir();
        // The protocol names the booking file, 12345678.ACC, and later the PDF, 12345678.pdf.
        state().PROTOCOLLO = QStringLiteral("12345678");
        state().VEICOLOINESAME.DIRETTIVAEMISSIONI = QStringLiteral("98/69/CEE");
        // The card's FIAT differs from the booking's IVECO, so a test can tell whether a value
        // came from the card or from the booking.
        state().VEICOLOINESAME.FABBRICA = QStringLiteral("FIAT");
        // Booking lines get CRLF endings, and the key "Cilindarata" is written as the form reads
        // it; its value reaches the "cilindrata" label.
        writeFile(QDir(state().MCTC_DIR_IN_OPA).filePath("12345678.ACC"),
                  crlf("[DatiLibrettoVeicolo]\nFabbrica=IVECO\nTipo=DAILY\nDenominazioneCommerciale=35C15\n"
                       "Telaio=ZCFC35A0000000001\nTarga=AB123CD\nKm=120000\nCilindarata=2998\n"
                       "CambioRapporti=MANUALE\nAnnoPrimaImm=2015\nNumScarichi=1\nNumCilindri=4\n"));
        // The motorcycle booking has only Fabbrica, so DUCATI shows which folder was read, and its
        // missing keys show up as empty values.
        writeFile(QDir(state().MOTO_DIR_IN_OPA).filePath("12345678.ACC"),
                  crlf("[DatiLibrettoVeicolo]\nFabbrica=DUCATI\n"));
    }

    TStationState& state() { return m_folders.state; }

    // The report filled as "[F3] Stampa" fills it for a booking listed from folder.
    std::unique_ptr<TFORMMODOPACIMETRO> filled(const QString& folder = QString(),
                                               const QString& kind = QStringLiteral("A"))
    {
        // A new form each call, so no value carries over from one fill to the next.
        auto form = std::make_unique<TFORMMODOPACIMETRO>(state(), m_dm);
        // With an empty folder, kind picks the folder: "A" gives the MCTC-Net booking (IVECO) and
        // "M" the motorcycle one (DUCATI).
        form->DIR_ACC = bookingFolder(state(), folder, kind);
        form->NOMEFILE = state().PROTOCOLLO;
        // This fills the values that value(label) returns and that render() draws.
        form->REFERTOOPABeforePrint();
        return form;
    }

    // Members are built in declaration order, so the folders and their state exist before the
    // database and data module.
    StationFolders m_folders;
    TestStation m_db;
    TDM m_dm;
};

// Units and marks are added while filling: "85.3" becomes "85.3 °C", and the '#' on the pressure
// marks a typed value. Dates and times keep their digits as written. positiveRun has three peaks,
// so PICCO4 and PICCO8 stay empty.
TEST_F(ReportTest, ValuesFromConfigurationBookingAndResultFile)
{
    ASSERT_TRUE(CREA_FILE_OPA(state().EXE_DIR, positiveRun()));
    const auto form = filled();
    const std::vector<std::pair<const char*, const char*>> expected{
        {"ragioneSociale", "Centro Revisioni Rossi & C."},
        {"indirizzoCentro", "Via Roma 1 - 00100 Roma(RM)"},
        {"telefonoCentro", "06 1234 - 06 5678"},
        {"marcaTipoOpacimetro", "ACME OP1"},
        {"omologazioneOpacimetro", "OM123"},
        {"serieOpacimetro", "SN456"},
        {"scadenzaOpacimetro", "31122030"},
        {"marcaTipoContagiri", "ACME RC1"},
        {"omologazioneContagiri", "OM789"},
        {"serieContagiri", "SN012"},
        {"scadenzaContagiri", "30062031"},
        {"fabbrica", "IVECO"},
        {"tipo", "DAILY"},
        {"denominazioneCommerciale", "35C15"},
        {"telaio", "ZCFC35A0000000001"},
        {"targa", "AB123CD"},
        {"km", "120000"},
        {"cilindrata", "2998"},
        {"direttivaEmissioni", "98/69/CEE"},
        {"cambio", "MANUALE"},
        {"annoPrimaImm", "2015"},
        {"numScarichi", "1"},
        {"numCilindri", "4"},
        {"tipoMotore", ""},
        {"PICCO1", "2.00"},
        {"PICCO2", "2.50"},
        {"PICCO3", "2.40"},
        {"PICCO4", ""},
        {"PICCO8", ""},
        {"valoreLimite", "2.5 1/m"},
        {"opacitaMedia", "2.30 1/m"},
        {"tempOlio", "85.3 °C"},
        {"tempMinOlio", "80 °C"},
        {"giriMinimo", "800 giri/min"},
        {"giriMassimo", "3300 giri/min"},
        {"esito", "POSITIVO"},
        {"tempAmbiente", "21"},
        {"pressione", "#101.3"},
        {"umidita", "55"},
        {"dataMisura", "05032024"},
        {"oraFineMisura", "103512"},
    };
    // Streaming the label names the value that differs when a check fails.
    for (const auto& [label, text] : expected)
        EXPECT_EQ(form->value(label), QString::fromUtf8(text)) << label;
}

TEST_F(ReportTest, TypedValuesKeepTheirMark)
{
    OpaResult r = positiveRun();
    // Typed flags add a leading '#': a typed 3300 maximum becomes "#3300 giri/min". The
    // temperature string already carrying '#' passes through as "#21".
    r.maxPiccoGiriTyped = true;
    r.TEMPERATURAOLIOTyped = true;
    r.TEMPERATURAOLIO = 85.5;
    r.DATIAMBIENTALIINS.TEMPERATURA = "#21";
    ASSERT_TRUE(CREA_FILE_OPA(state().EXE_DIR, r));
    const auto form = filled();
    EXPECT_EQ(form->value("giriMassimo"), "#3300 giri/min");
    EXPECT_EQ(form->value("tempOlio"), QString::fromUtf8("#85.5 °C"));
    EXPECT_EQ(form->value("tempAmbiente"), "#21");
}

TEST_F(ReportTest, VerdictIsPositiveOnlyForR)
{
    struct Case {
        const char* esito;
        const char* shown;
    };
    // Only an uppercase "R" gives POSITIVO; "I", an empty verdict and a lowercase "r" all give
    // NEGATIVO.
    for (const Case& c : {Case{"R", "POSITIVO"}, Case{"I", "NEGATIVO"}, Case{"", "NEGATIVO"}, Case{"r", "NEGATIVO"}}) {
        // Each round overwrites the result file with just the Esito key, so each fill sees only
        // that round's verdict.
        writeFile(QDir(state().EXE_DIR).filePath("REFERTO.OPA"),
                  crlf("[AnalisiOpacita]\nEsito=" + QByteArray(c.esito) + "\n"));
        EXPECT_EQ(filled()->value("esito"), c.shown) << c.esito;
    }
}

// With no result file, the verdict shows "-" rather than NEGATIVO, and every result value is
// empty. The booking is still read, since fabbrica is IVECO.
TEST_F(ReportTest, NoResultFileLeavesResultsBlank)
{
    const auto form = filled();
    EXPECT_EQ(form->value("esito"), "-");
    for (const char* label : {"valoreLimite", "opacitaMedia", "tempOlio", "giriMassimo", "PICCO1", "marcaTipoOpacimetro",
                              "tempAmbiente", "dataMisura"})
        EXPECT_EQ(form->value(label), "") << label;
    EXPECT_EQ(form->value("fabbrica"), "IVECO");
}

TEST_F(ReportTest, FreeTestPrintsTheCard)
{
    // An empty protocol makes a free test: the values come from the card, card numbers never set
    // show "0", and card texts never set stay empty.
    state().PROTOCOLLO.clear();
    VEICOLO& card = state().VEICOLOINESAME;
    card.TIPO = "DUCATO";
    card.TARGA = "AB123CD";
    card.KM = "120000";
    card.NSCARICHI = 1;
    const auto form = filled();
    EXPECT_EQ(form->value("fabbrica"), "FIAT");
    EXPECT_EQ(form->value("tipo"), "DUCATO");
    EXPECT_EQ(form->value("targa"), "AB123CD");
    EXPECT_EQ(form->value("km"), "120000");
    EXPECT_EQ(form->value("direttivaEmissioni"), "98/69/CEE");
    EXPECT_EQ(form->value("numScarichi"), "1");
    EXPECT_EQ(form->value("cilindrata"), "0");
    EXPECT_EQ(form->value("numCilindri"), "0");
    EXPECT_EQ(form->value("denominazioneCommerciale"), "");
}

TEST_F(ReportTest, BookingFoundOnlyInItsFolderAndByAPlainName)
{
    // Both calls fill a new form from the motorcycle folder.
    EXPECT_EQ(filled(QString(), "M")->value("fabbrica"), "DUCATI");
    EXPECT_EQ(filled(QString(), "M")->value("tipo"), "");   // a key missing from the booking

    struct Case {
        const char* protocol;
        const char* why;
    };
    // "../in/DIR_OPA/12345678" would reach the MCTC-Net booking from the motorcycle folder.
    for (const Case& c : {Case{"99999999", "booking gone"}, Case{"../in/DIR_OPA/12345678", "not a plain name"}}) {
        // A missing booking and a protocol with path parts both blank every booking value, and the
        // directive, which otherwise comes from the card, is blank too.
        state().PROTOCOLLO = c.protocol;
        const auto form = filled(QString(), "M");
        for (const char* label : {"fabbrica", "targa", "direttivaEmissioni", "numCilindri"})
            EXPECT_EQ(form->value(label), "") << c.why << ' ' << label;
    }
}

TEST_F(ReportTest, ConfigurationNotOpenFailsTheFilling)
{
    // Closing the dataset after the fixture opened it makes filling throw instead of printing
    // blanks.
    m_dm.CONFIGURAZIONE->close();
    EXPECT_THROW(filled(), std::exception);
}

// ---- every text in its box -------------------------------------------------

const QChar kEllipsis(0x2026);

// An emission directive of 120 characters, its words numbered: "DIR01 DIR02 …".
QString directive120()
{
    QString text;
    // Each word is six characters ("DIR01 "), so the loop stops after DIR20 at exactly 120
    // characters, and left(120) keeps them all.
    for (int i = 1; text.size() < 120; ++i)
        text += QStringLiteral("DIR%1 ").arg(i, 2, 10, QLatin1Char('0'));
    return text.left(120);
}

// 300 characters that start with the key they stand for.
QString longValue(const char* key)
{
    // Putting the key first lets a cut value still be traced to the column or key it came from.
    return repeated(QString::fromLatin1(key) + QStringLiteral(" ABCDEFGHIJ 0123456789 "), 300);
}

bool overlap(const QRectF& a, const QRectF& b)
{
    // Boxes that only share an edge give an intersection with no area, and they do not count as
    // overlapping.
    const QRectF common = a.intersected(b);
    return common.width() > 1e-6 && common.height() > 1e-6;
}

bool within(const QRectF& inner, const QRectF& outer, double tolerance)
{
    // The tolerance widens the outer box on every side; at 0.05, a text 0.03 mm past its box still
    // passes.
    return outer.adjusted(-tolerance, -tolerance, tolerance, tolerance).contains(inner);
}

QString mm(const QRectF& r)
{
    // Used only in failure messages.
    return QStringLiteral("%1,%2 to %3,%4 mm").arg(r.left()).arg(r.top()).arg(r.right()).arg(r.bottom());
}

// A font wider than Arial, as a station without Arial's metrics may draw
// the report in (scripts/install-deps installs it).
const QString kWiderFamily = QStringLiteral("DejaVu Sans");

bool isValueLabel(const QString& name)
{
    // A value label is the text of any layout item of kind Value or ValueRight; every other drawn
    // text is one of the report's own.
    for (const report_layout::Item& item : report_layout::items())
        if ((item.kind == report_layout::Kind::Value || item.kind == report_layout::Kind::ValueRight)
            && name == QLatin1String(item.text))
            return true;
    return false;
}

// The report's own texts, in the order the page draws them: the bars', then
// the captions and the title.
QStringList ownTexts()
{
    QStringList bars;
    QStringList others;
    for (const report_layout::Item& item : report_layout::items()) {
        // Bars are collected apart from captions and the title, so bars come first whatever their
        // place among the items.
        if (item.kind == report_layout::Kind::Bar)
            bars << QString::fromUtf8(item.text);
        else if (item.kind == report_layout::Kind::Caption || item.kind == report_layout::Kind::Title)
            others << QString::fromUtf8(item.text);
    }
    return bars + others;
}

// Every text of the page, as render() says it drew it and as the device got
// it; in Arial, or in family.
struct RenderedPage {
    // At 1200 dpi, A4 is 210/25.4*1200 ≈ 9921 by 297/25.4*1200 ≈ 14031 dots; mm values are then
    // exact to about 0.02 mm.
    static constexpr int kDpi = 1200;
    TextRecorder device{QSize(qRound(210 / 25.4 * kDpi), qRound(297 / 25.4 * kDpi)), kDpi};
    std::vector<DrawnText> texts;
    // For each of texts, what the device got of it and where that lies, in mm.
    std::vector<QString> got;
    std::vector<QRectF> lies;
    // The device's texts that render() reported.
    size_t reported = 0;

    explicit RenderedPage(const TFORMMODOPACIMETRO& form, const QString& family = QString())
    {
        {
            // The painter lives in its own scope, so painting has ended before the recorded runs
            // are read.
            QPainter painter(&device);
            texts = family.isEmpty() ? form.render(painter) : form.render(painter, family);
        }
        // The device may split one reported text into several runs. Runs are taken in order and
        // joined until they are as long as the reported text, and their rectangles are united.
        const auto& runs = device.texts;
        for (const DrawnText& t : texts) {
            QString text;
            QRectF where;
            while (text.size() < t.text.size() && reported < runs.size()) {
                text += runs[reported].text;
                where |= toMm(runs[reported].rect);
                // Runs left unconsumed after the loop are texts the device got that render() never
                // reported.
                ++reported;
            }
            got.push_back(text);
            lies.push_back(where);
        }
    }
    static QRectF toMm(const QRectF& dots)
    {
        // 1200 dots are 25.4 mm, so one dot is about 0.021 mm.
        const double f = 25.4 / kDpi;
        return QRectF(dots.x() * f, dots.y() * f, dots.width() * f, dots.height() * f);
    }
};

// Each value drawn lies in its box, the report's own texts are all drawn
// whole (in Arial, each in its box too), no two boxes overlap, and every
// value filled is drawn: whole, or its start cut with "…". In Arial, or in
// family.
void expectEveryTextInItsBox(const TFORMMODOPACIMETRO& form, const QString& family = QString())
{
    const RenderedPage page(form, family);
    QStringList own;
    for (size_t i = 0; i < page.texts.size(); ++i) {
        const DrawnText& t = page.texts[i];
        const QRectF& lies = page.lies[i];
        // The device must have got exactly the text render() reported, with nothing added or lost.
        EXPECT_EQ(page.got[i], t.text) << t.name.toStdString();
        const bool value = isValueLabel(t.name);
        if (!value) {
            own << t.name;
            // Own texts are named by their text, so a drawn text that differs from its name was
            // cut.
            EXPECT_EQ(t.text.toStdString(), t.name.toStdString()) << "the report's own text is cut";
        }
        // In the wider font, captions may run past their boxes, so only values are held to theirs.
        if (value || family.isEmpty()) {
            EXPECT_TRUE(within(lies, t.box, 0.05))
                << t.name.toStdString() << ": " << mm(lies).toStdString() << " outside " << mm(t.box).toStdString();
        }
        // Every box lies in the printable area: 10 mm margins leave 190 by 277 mm on A4.
        EXPECT_TRUE(within(t.box, QRectF(10, 10, 190, 277), 1e-6)) << t.name.toStdString();
    }
    EXPECT_EQ(page.reported, page.device.texts.size()) << "texts drawn that render() did not report";
    // Own texts must be drawn in the order ownTexts gives: bars, then captions and the title.
    EXPECT_EQ(own, ownTexts());

    for (size_t i = 0; i < page.texts.size(); ++i)
        for (size_t j = i + 1; j < page.texts.size(); ++j)
            EXPECT_FALSE(overlap(page.texts[i].box, page.texts[j].box))
                << page.texts[i].name.toStdString() << " and " << page.texts[j].name.toStdString();

    for (const report_layout::Item& item : report_layout::items()) {
        if (item.kind != report_layout::Kind::Value && item.kind != report_layout::Kind::ValueRight)
            continue;
        const QString name = QString::fromLatin1(item.text);
        const QString value = form.value(name);
        const auto drawn = std::find_if(page.texts.begin(), page.texts.end(),
                                        [&](const DrawnText& t) { return t.name == name; });
        // An empty value must not be drawn at all.
        if (value.isEmpty()) {
            EXPECT_EQ(drawn, page.texts.end()) << item.text;
            continue;
        }
        ASSERT_NE(drawn, page.texts.end()) << item.text;
        if (drawn->text == value)
            continue;
        EXPECT_TRUE(drawn->text.endsWith(kEllipsis)) << item.text << ": " << drawn->text.toStdString();
        // A cut value loses its ellipsis here; at least four characters must remain, and they must
        // be the start of the full value.
        const QString start = drawn->text.chopped(1);
        EXPECT_GE(start.size(), 4) << item.text;
        EXPECT_TRUE(value.startsWith(start)) << item.text << ": " << drawn->text.toStdString();
    }
}

TEST_F(ReportTest, EveryTextStaysInItsBox)
{
    ASSERT_TRUE(CREA_FILE_OPA(state().EXE_DIR, positiveRun()));
    struct Case {
        const char* name;
        QString directive;
    };
    // The 10 MB directive checks that the drawn text is cut whatever the value's size.
    for (const Case& c : {Case{"a short directive", QStringLiteral("98/69/CEE")},
                          Case{"a 120-character directive", directive120()},
                          Case{"a 10 MB directive", hugeDirective()}}) {
        SCOPED_TRACE(c.name);
        state().VEICOLOINESAME.DIRETTIVAEMISSIONI = c.directive;
        const auto form = filled();
        // The value keeps the whole directive; only drawing shortens it.
        ASSERT_EQ(form->value("direttivaEmissioni").size(), c.directive.size());
        expectEveryTextInItsBox(*form);
        // The wider font is checked only when installed, so the test still runs without it.
        if (QFontDatabase::families().contains(kWiderFamily))
            expectEveryTextInItsBox(*form, kWiderFamily);
        // The other values of the right column are drawn whole.
        const RenderedPage page(*form);
        // A long directive must not shorten the other values of the right column.
        for (const char* name : {"valoreLimite", "opacitaMedia", "tempOlio", "giriMinimo", "annoPrimaImm",
                                 "numScarichi", "umidita", "dataMisura", "oraFineMisura"}) {
            const auto drawn = std::find_if(page.texts.begin(), page.texts.end(),
                                            [&](const DrawnText& t) { return t.name == QLatin1String(name); });
            ASSERT_NE(drawn, page.texts.end()) << name;
            EXPECT_EQ(drawn->text, form->value(name)) << name;
        }
    }
}

// Every text from the configuration row, the booking and the result file is
// long: each one still keeps to its box.
TEST_F(ReportTest, EveryLongTextStaysInItsBox)
{
    // Every text column of the configuration row gets 300 characters.
    m_db.exec(QStringLiteral("UPDATE Configurazione SET RAGIONESOCIALE = ?, INDIRIZZO = ?, CAP = ?, CITTA = ?, "
                             "PROV = ?, TELEFONO = ?, FAX = ?"),
              {longValue("RAGIONESOCIALE"), longValue("INDIRIZZO"), longValue("CAP"), longValue("CITTA"),
               longValue("PROV"), longValue("TELEFONO"), longValue("FAX")});
    // The dataset is reopened so that filling sees the updated row.
    m_dm.CONFIGURAZIONE->close();
    m_dm.CONFIGURAZIONE->open();
    QByteArray booking = "[DatiLibrettoVeicolo]\n";
    for (const char* key : {"Fabbrica", "Tipo", "DenominazioneCommerciale", "Telaio", "Targa", "Km", "Cilindarata",
                            "CambioRapporti", "AnnoPrimaImm", "NumScarichi", "NumCilindri"})
        booking += key + QByteArray("=") + longValue(key).toLatin1() + "\n";
    writeFile(QDir(state().MCTC_DIR_IN_OPA).filePath("12345678.ACC"), crlf(booking));
    QByteArray result = "[AnalisiOpacita]\n";
    for (const char* key :
         {"MarcaOpacimetro", "TipoOpacimetro", "NumOmologaOpacimetro", "NumSerieOpacimetro", "DataScadenzaOpacimetro",
          "MarcaContagiri", "TipoContagiri", "NumOmologaContagiri", "NumSerieContagiri", "DataScadenzaCont",
          "TempAmbiente", "PressAtmosferica", "UmiditaRelativa", "LimiteK", "TempOlioMotore", "TempMinOlioMotore",
          "OpacitaMedia", "NumGiriMotoreMin", "NumGiriMotoreMax", "ValoreK1", "ValoreK2", "ValoreK3", "ValoreK4",
          "ValoreK5", "ValoreK6", "ValoreK7", "ValoreK8", "DataMisura", "FineMisura", "Operatore"})
        result += key + QByteArray("=") + longValue(key).toLatin1() + "\n";
    // The result file is written as lowercase referto.opa, and the PICCO8 check below shows
    // filling still reads it. "Esito=R" follows the long keys, so the verdict stays short.
    writeFile(QDir(state().EXE_DIR).filePath("referto.opa"), crlf(result + "Esito=R\n"));
    state().VEICOLOINESAME.DIRETTIVAEMISSIONI = hugeDirective();

    const auto form = filled();
    // Long values reach value() whole; ValoreK8 fills PICCO8.
    EXPECT_EQ(form->value("ragioneSociale"), longValue("RAGIONESOCIALE"));
    EXPECT_EQ(form->value("PICCO8"), longValue("ValoreK8"));
    expectEveryTextInItsBox(*form);
    if (QFontDatabase::families().contains(kWiderFamily))
        expectEveryTextInItsBox(*form, kWiderFamily);
}

// In a font wider than Arial, captions run past the room Arial needs: they
// are drawn whole all the same, and the values keep to their boxes.
TEST_F(ReportTest, OwnTextsDrawnWholeInAWiderFont)
{
    if (!QFontDatabase::families().contains(kWiderFamily))
        GTEST_SKIP_UNLESS_REQUIRED("the font DejaVu Sans is not installed (scripts/install-deps installs it)");
    ASSERT_TRUE(CREA_FILE_OPA(state().EXE_DIR, positiveRun()));
    const auto form = filled();
    const RenderedPage page(*form, kWiderFamily);
    ASSERT_FALSE(page.texts.empty());
    // This checks, through the font of the first recorded run, that the wider family really took
    // effect.
    ASSERT_EQ(QFontInfo(page.device.texts.front().font).family(), kWiderFamily);
    // The case shows something: some caption is wider than its room.
    int wider = 0;
    // A caption whose drawn right edge passes its box by more than 0.05 mm counts; with none, the
    // test would prove nothing.
    for (size_t i = 0; i < page.texts.size(); ++i)
        if (!isValueLabel(page.texts[i].name) && page.lies[i].right() > page.texts[i].box.right() + 0.05)
            ++wider;
    EXPECT_GT(wider, 0);
    expectEveryTextInItsBox(*form, kWiderFamily);
}

TEST(ChoosePrinter, ByNameElseDefault)
{
    const QStringList available{"Laser", "Ufficio"};
    struct Case {
        const char* name;
        const char* defaultPrinter;
        const char* chosen;
    };
    // Names match regardless of case and return the listed spelling: "ufficio" gives "Ufficio". An
    // unknown name gives empty even with a default. An empty name falls back to the default only
    // if it is listed.
    for (const Case& c : {Case{"Ufficio", "Laser", "Ufficio"}, Case{"ufficio", "Laser", "Ufficio"},
                          Case{"Altra", "Laser", ""}, Case{"", "Laser", "Laser"}, Case{"", "", ""},
                          Case{"", "Sparita", ""}})
        EXPECT_EQ(choosePrinter(c.name, available, c.defaultPrinter), c.chosen) << c.name << '/' << c.defaultPrinter;
    // With no printer listed, even a name gives empty.
    EXPECT_EQ(choosePrinter("Laser", {}, ""), "");
}

// ---- printing ---------------------------------------------------------------

QString tool(const char* name)
{
    // Empty when the tool is not on the path, which PrintTest uses to skip.
    return QStandardPaths::findExecutable(QString::fromLatin1(name));
}

QString run(const QString& program, const QStringList& args)
{
    QProcess p;
    p.start(program, args);
    // Waits at most 30 seconds, then returns whatever output there is.
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

struct Word {
    QString text;
    double xMin, yMin, xMax, yMax;   // mm from the page's top-left corner
};

std::vector<Word> words(const QString& pdf)
{
    // A PDF point is 1/72 inch, so one point is about 0.353 mm.
    constexpr double mmPerPt = 25.4 / 72;
    // With -bbox, pdftotext writes one word element per word, with its box in points.
    const QString html = run(tool("pdftotext"), {"-bbox", pdf, "-"});
    static const QRegularExpression word(
        R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
    std::vector<Word> out;
    for (auto it = word.globalMatch(html); it.hasNext();) {
        const auto m = it.next();
        // Groups 1 to 4 are the box corners and group 5 is the word's text.
        out.push_back({m.captured(5), m.captured(1).toDouble() * mmPerPt, m.captured(2).toDouble() * mmPerPt,
                       m.captured(3).toDouble() * mmPerPt, m.captured(4).toDouble() * mmPerPt});
    }
    return out;
}

// The first word of that text whose top lies between the two heights (mm).
const Word* find(const std::vector<Word>& all, const QString& text, double fromY = 0, double toY = 297)
{
    // Words are searched in pdftotext's output order.
    for (const Word& w : all)
        if (w.text == text && w.yMin >= fromY && w.yMin <= toY)
            return &w;
    return nullptr;
}

class PrintTest : public ReportTest {
protected:
    void SetUp() override
    {
        if (tool("pdftotext").isEmpty() || tool("pdfinfo").isEmpty())
            GTEST_SKIP_UNLESS_REQUIRED("poppler-utils is not installed (scripts/install-deps installs it)");
    }
    QString pdfDir() const { return m_folders.path("pdf"); }
    // The words of the report of a positive run, printed for the booking.
    std::vector<Word> printedWords()
    {
        // EXPECT rather than ASSERT, so the words are still returned when printing reports
        // failure.
        EXPECT_TRUE(printResult(state(), m_dm, state().MCTC_DIR_IN_OPA, "A", positiveRun()));
        return words(pdf("12345678.pdf"));
    }
    QString pdf(const QString& name) const { return QDir(pdfDir()).filePath(name); }

    // Printing writes PDFs into the pdf folder while the fixture lives. Members are set up in
    // order, so the variable is set and the folder made before each test body runs.
    ScopedEnv m_toPdf{"KESTROVA_PRINT_TO_PDF", m_folders.path("pdf")};
    // Prompts are captured as texts, so tests can check what would have been shown.
    CapturedPrompts m_prompts;
    bool m_made = QDir().mkpath(m_folders.path("pdf"));
};

TEST_F(PrintTest, OnePageOfA4WithEveryText)
{
    ASSERT_TRUE(printResult(state(), m_dm, state().MCTC_DIR_IN_OPA, "A", positiveRun()));
    // A successful print shows no prompt and writes the result file that matches the positive
    // fixture.
    EXPECT_TRUE(m_prompts.texts.isEmpty()) << m_prompts.texts.join('|').toStdString();
    EXPECT_EQ(readFile(m_folders.resultFile()), readFile(fixtures() + "/referto_positivo.opa"));
    const QString file = pdf("12345678.pdf");
    ASSERT_TRUE(QFileInfo::exists(file));

    const QString info = run(tool("pdfinfo"), {file});
    // One page of 595.28 by 841.89 points is A4: 210 by 297 mm.
    EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+1\\n"))) << info.toStdString();
    const auto size = QRegularExpression(R"(Page size:\s+([\d.]+) x ([\d.]+) pts)").match(info);
    ASSERT_TRUE(size.hasMatch()) << info.toStdString();
    EXPECT_NEAR(size.captured(1).toDouble(), 595.28, 1.0);
    EXPECT_NEAR(size.captured(2).toDouble(), 841.89, 1.0);

    const QString text = run(tool("pdftotext"), {"-layout", file, "-"});
    for (const char* expected :
         {"REFERTO DELLA PROVA DEI FUMI", "Dati Aziendali", "Centro Revisioni Rossi & C.", "Via Roma 1 - 00100 Roma(RM)",
          "06 1234 - 06 5678", "ACME OP1", "ACME RC1", "OM123", "SN012", "31122030", "IVECO", "DAILY", "AB123CD",
          "98/69/CEE", "N° dei cilindri:", "2.00", "2.50", "2.40", "2.5 1/m", "2.30 1/m", "85.3 °C", "800 giri/min",
          "3300 giri/min", "Esito Prova:", "POSITIVO", "Condizioni Ambientali", "Temperatura:", "Pressione:",
          "#101.3", "kPa", "Umidità:", "05032024", "103512", "Firma del Responsabile Tecnico"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected;
    // The texts "%vol" and "ppm" must not appear anywhere on this report.
    EXPECT_FALSE(text.contains("%vol"));
    EXPECT_FALSE(text.contains("ppm"));
}

TEST_F(PrintTest, EightAccelerationsPrintEveryPeak)
{
    OpaResult eight = positiveRun();
    // Eight peaks make eight acceleration values; each must be printed exactly once.
    eight.valoriopa = {1.11, 1.22, 1.33, 1.44, 1.55, 1.66, 1.77, 1.88};
    eight.numAccelerate = 8;
    ASSERT_TRUE(printResult(state(), m_dm, state().MCTC_DIR_IN_OPA, "A", eight));
    const QString text = run(tool("pdftotext"), {"-layout", pdf("12345678.pdf"), "-"});
    for (const char* peak : {"1.11", "1.22", "1.33", "1.44", "1.55", "1.66", "1.77", "1.88"})
        EXPECT_EQ(text.count(QString::fromLatin1(peak)), 1) << peak;
}

TEST_F(PrintTest, PositionsAsTheTemplateGivesThem)
{
    const auto all = printedWords();
    ASSERT_FALSE(all.empty());
    // Captions start where the template puts them: 10 mm of margin plus their place in the band.
    const Word* ragione = find(all, "Ragione");
    ASSERT_TRUE(ragione);
    EXPECT_NEAR(ragione->xMin, 10.0 + 0.8, 0.5);
    const Word* firma = find(all, "Firma");
    ASSERT_TRUE(firma);
    EXPECT_NEAR(firma->xMin, 10.0 + 141.0, 0.5);
    // In the footer band, at the bottom of the printable area.
    EXPECT_GT(firma->yMin, 297.0 - 10.0 - 29.6 + 24.6 - 0.5);
    EXPECT_LT(firma->yMax, 297.0 - 10.0);
    // A value starts at its place; an ambient value ends at its own.
    const Word* data = find(all, "05032024");
    ASSERT_TRUE(data);
    EXPECT_NEAR(data->xMin, 10.0 + 49.5, 0.5);
    // "21" may appear elsewhere, so only the band from 200 to 212 mm is searched; a right-aligned
    // value ends at 57.9 mm.
    const Word* temperatura = find(all, "21", 200.0, 212.0);
    ASSERT_TRUE(temperatura);
    EXPECT_NEAR(temperatura->xMax, 10.0 + 47.9, 0.5);
}

// In the PDF, a directive longer than its box keeps to its row: no word of
// it right of the frame or below the row, and no two words of the page on
// each other.
TEST_F(PrintTest, LongDirectiveKeepsToItsRow)
{
    state().VEICOLOINESAME.DIRETTIVAEMISSIONI = directive120();
    const auto all = printedWords();
    ASSERT_FALSE(all.empty());
    const Word* first = find(all, "DIR01");
    ASSERT_TRUE(first);
    // The directive starts at 151.8 mm; its row runs from 110 to 115.3 mm, and its frame ends at
    // 200 mm.
    EXPECT_NEAR(first->xMin, 10.0 + 141.8, 0.5);
    int shown = 0;
    for (const Word& w : all) {
        if (!w.text.startsWith("DIR"))
            continue;
        ++shown;
        EXPECT_LE(w.xMax, 10.0 + 190.0) << w.text.toStdString();
        EXPECT_GE(w.yMin, 10.0 + 100.0) << w.text.toStdString();
        EXPECT_LE(w.yMax, 10.0 + 100.0 + 5.3) << w.text.toStdString();
    }
    EXPECT_GE(shown, 3);
    // pdftotext may give the ellipsis as its own word or attached to the last DIR word shown.
    EXPECT_TRUE(find(all, QString(kEllipsis)) || std::any_of(all.begin(), all.end(), [](const Word& w) {
                    return w.text.startsWith("DIR") && w.text.endsWith(kEllipsis);
                }));
    for (size_t i = 0; i < all.size(); ++i)
        for (size_t j = i + 1; j < all.size(); ++j) {
            const QRectF a(QPointF(all[i].xMin, all[i].yMin), QPointF(all[i].xMax, all[i].yMax));
            const QRectF b(QPointF(all[j].xMin, all[j].yMin), QPointF(all[j].xMax, all[j].yMax));
            // Each box shrinks by 0.05 mm per side, so words that only touch are not counted.
            EXPECT_FALSE(overlap(a.adjusted(0.05, 0.05, -0.05, -0.05), b.adjusted(0.05, 0.05, -0.05, -0.05)))
                << all[i].text.toStdString() << " on " << all[j].text.toStdString();
        }
}

TEST_F(PrintTest, BookingReadFromTheFolderItWasListedFrom)
{
    // The booking comes from the folder passed in, even though the protocol also names a file in
    // the MCTC-Net folder.
    ASSERT_TRUE(printResult(state(), m_dm, state().MOTO_DIR_IN_OPA, "A", positiveRun()));
    const QString text = run(tool("pdftotext"), {"-layout", pdf("12345678.pdf"), "-"});
    EXPECT_TRUE(text.contains("DUCATI"));
    EXPECT_FALSE(text.contains("IVECO"));
}

TEST_F(PrintTest, FreeTestIsNamedReferto)
{
    // With no protocol, the PDF is named referto.pdf, it is the only file, and it shows the card's
    // FIAT.
    state().PROTOCOLLO.clear();
    ASSERT_TRUE(printResult(state(), m_dm, QString(), QString(), positiveRun()));
    EXPECT_EQ(QDir(pdfDir()).entryList(QDir::Files), QStringList{"referto.pdf"});
    EXPECT_TRUE(run(tool("pdftotext"), {"-layout", pdf("referto.pdf"), "-"}).contains("FIAT"));
}

TEST_F(PrintTest, ThreeAccelerationsLeaveTheLaterPeaksBlank)
{
    OpaResult r = positiveRun();
    r.valoriopa = {1.1, 1.2, 1.3, 1.4, 1.5, 1.6, 1.7, 1.8};
    r.numAccelerate = 8;
    // The result file first gets eight peaks, but printResult writes positiveRun's result before
    // printing, so only its three peaks appear.
    ASSERT_TRUE(CREA_FILE_OPA(state().EXE_DIR, r));
    ASSERT_TRUE(printResult(state(), m_dm, state().MCTC_DIR_IN_OPA, "A", positiveRun()));
    const auto all = words(pdf("12345678.pdf"));
    EXPECT_TRUE(find(all, "2.40"));
    for (const char* gone : {"1.40", "1.50", "1.80"})
        EXPECT_FALSE(find(all, gone)) << gone;
}

TEST_F(PrintTest, ResultFileThatCannotBeWrittenPrintsNothing)
{
    // Pointing EXE_DIR at a folder that does not exist stops the result file from being written,
    // so nothing is printed.
    state().EXE_DIR = m_folders.path("missing");
    EXPECT_FALSE(printResult(state(), m_dm, state().MCTC_DIR_IN_OPA, "A", positiveRun()));
    EXPECT_EQ(m_prompts.texts, QStringList{"Impossibile creare referto"});
    EXPECT_TRUE(QDir(pdfDir()).isEmpty());
}

TEST_F(PrintTest, FailuresAreShownAndLogged)
{
    struct Case {
        const char* name;
        std::function<void()> spoil;
        const char* shown;
    };
    // Each case spoils one thing; the loop restores the dataset, the folder and the variable
    // first, so each failure stands alone.
    const std::vector<Case> cases{
        {"configuration not open", [this] { m_dm.CONFIGURAZIONE->close(); },
         "Impossibile stampare il referto: "},
        {"PDF folder missing", [this] { QDir(pdfDir()).removeRecursively(); },
         "Impossibile stampare il referto: la cartella "},
        {"no such printer",
         [] { qunsetenv("KESTROVA_PRINT_TO_PDF"); },
         "Impossibile stampare il referto: stampante \"Stampante-che-non-esiste\" non disponibile"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_prompts.texts.clear();
        QFile::remove(errorLogPath());
        if (!m_dm.CONFIGURAZIONE->active())
            m_dm.CONFIGURAZIONE->open();
        QDir().mkpath(pdfDir());
        qputenv("KESTROVA_PRINT_TO_PDF", pdfDir().toLocal8Bit());
        c.spoil();
        EXPECT_FALSE(printResult(state(), m_dm, state().MCTC_DIR_IN_OPA, "A", positiveRun()));
        ASSERT_EQ(m_prompts.texts.size(), 1);
        EXPECT_TRUE(m_prompts.texts[0].startsWith(c.shown)) << m_prompts.texts[0].toStdString();
        // The log must hold the first 40 UTF-8 bytes of the prompt shown.
        EXPECT_TRUE(readFile(errorLogPath()).contains(m_prompts.texts[0].toUtf8().left(40)));
        EXPECT_FALSE(QFileInfo::exists(pdf("12345678.pdf")));
    }
}

} // namespace
