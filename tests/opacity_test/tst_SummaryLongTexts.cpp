// The summary shows texts from outside (the operator, the plate, the
// emission directive) in their boxes at every station size: a text that fits
// at some size is drawn whole, as small as it takes; one longer than its box
// can show shows its start cut with "…", and only that start is drawn. What a
// label draws is read back from a recording paint device. Pictures of the
// summary with long texts and with a directive of the lists file, in both
// brands, go to "screens-pictures" beside the test program.
#include "TestScreenStation.h"

#include "CheckedHelpers.h"
#include "LbStaticText.h"
#include "LongTexts.h"
#include "ScreenChecks.h"
#include "TextRecorder.h"
#include "WholeCaption.h"

using namespace long_texts;

namespace {

const QChar kEllipsis(0x2026);

QString sizeName(const QSize& size)
{
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

// A plate as long as the data entry lets one through from a booking: its
// field takes 32,767 characters.
const QString& longPlate()
{
    static const QString text = repeated(QStringLiteral("AB123CD "), 32767);
    return text;
}

// Emission directives as the lists file names them.
const char* const kDirectives[] = {"1999/96/CE B - 2001/27/CE", "2007/715/CE-2008/692/CE EURO 5",
                                   "2005/55/CE B2 - 2006/51/CE"};

const QSize kStationSizes[] = {QSize(800, 600), QSize(1024, 768), QSize(1280, 1024), QSize(1920, 1080)};

// The screen shown at `size`, then the summary of a positive test of a
// vehicle whose operator and plate are long, with that directive, as the end
// of a test fills it.
std::unique_ptr<TFORMDISPLAYGASAUTO> summaryAt(ScreenStation& s, const QSize& size,
                                               const QString& directive = hugeDirective())
{
    s.addBothRows();
    auto screen = s.makeScreen();
    screen->LIMITEK = 2.5;
    screen->LIMITETOLIO = QStringLiteral("80");
    screen->FormShow();
    screen->setWindowState(Qt::WindowNoState);
    screen->resize(size);
    screen->show();
    if (!QTest::qWaitForWindowExposed(screen.get()))
        return nullptr;
    QCoreApplication::processEvents();

    VEICOLO& card = s.state.VEICOLOINESAME;
    card.OPERATORE = longOperator();
    card.TARGA = longPlate();
    card.NSCARICHI = 2;
    card.DIRETTIVAEMISSIONI = directive;
    screen->numAccelerate = 3;
    screen->valoriopa[1] = {2.0, 3300};
    screen->valoriopa[2] = {2.5, 3350};
    screen->valoriopa[3] = {2.4, 3250};
    screen->VERIFICA_ESITO();   // a measuring run's third: positive, mean 2.30
    screen->TEMPERATURAOLIO = 85.3;
    child<QWidget>(*screen, "PANELPROVAOPA")->hide();
    child<QWidget>(*screen, "PANELRIEPILOGO")->show();
    screen->VISUALIZZA_RIEPILOGO_FINALE();
    return screen;
}

struct LongText {
    const char* label;
    const QString& text;
};

const LongText kLongTexts[] = {
    {"LBLOPERATORE", longOperator()},
    {"lbltarga", longPlate()},
    {"lbldirettivaemissione", hugeDirective()},
};

} // namespace

class TestSummaryLongTexts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void longTextsShowTheirStartInTheirBox_data();
    void longTextsShowTheirStartInTheirBox();
    void directivesOfTheListsFileAreDrawnWhole_data();
    void directivesOfTheListsFileAreDrawnWhole();
    void paintingTheSummaryAgainFitsNothing();
    void pictures_data();
    void pictures();
};

void TestSummaryLongTexts::longTextsShowTheirStartInTheirBox_data()
{
    QTest::addColumn<QSize>("size");
    for (const QSize& size : kStationSizes)
        QTest::addRow("%s", qPrintable(sizeName(size))) << size;
}

// Each label holds its whole text and draws its start, cut with "…", inside
// its box; the short texts beside them are drawn whole.
void TestSummaryLongTexts::longTextsShowTheirStartInTheirBox()
{
    QFETCH(QSize, size);
    ScreenStation s;
    auto screen = summaryAt(s, size);
    QVERIFY(screen);
    for (const LongText& t : kLongTexts) {
        auto* label = child<LbStaticText>(*screen, t.label);
        QVERIFY(label->isVisibleTo(screen.get()));
        QCOMPARE(label->caption().size(), t.text.size());
        TextRecorder drawn(label->size());
        label->render(&drawn);
        const QString all = drawn.allText();
        QVERIFY2(all.size() < 1000, t.label);
        QVERIFY2(all.endsWith(kEllipsis), qPrintable(QLatin1String(t.label) + QLatin1String(": ") + all));
        QVERIFY2(all.size() > 4 && t.text.startsWith(all.chopped(1)), qPrintable(all));
        const QRect area = label->captionArea();
        for (const TextRecorder::Text& run : drawn.texts) {
            QVERIFY2(run.rect.left() >= area.left() - 0.5 && run.rect.right() <= area.right() + 1.5,
                     qPrintable(QStringLiteral("%1: %2 to %3 in %4 to %5")
                                    .arg(QLatin1String(t.label))
                                    .arg(run.rect.left())
                                    .arg(run.rect.right())
                                    .arg(area.left())
                                    .arg(area.right())));
            QCOMPARE(run.font.pixelSize(), std::min(QFontInfo(label->font()).pixelSize(), kSmallestFittedPixels));
        }
    }
    for (const char* whole : {"ESITOFINALE", "LBMEDIA", "lblnumeroscarichi"}) {
        auto* label = child<LbStaticText>(*screen, whole);
        TextRecorder drawn(label->size());
        label->render(&drawn);
        QCOMPARE(drawn.allText(), label->caption());
    }
}

void TestSummaryLongTexts::directivesOfTheListsFileAreDrawnWhole_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<QString>("directive");
    for (const QSize& size : kStationSizes)
        for (const char* directive : kDirectives)
            QTest::addRow("%s, %s", qPrintable(sizeName(size)), directive) << size << QString::fromLatin1(directive);
}

// A directive of the lists file is drawn whole at every station size, at the
// size its whole caption fits at, however small that is.
void TestSummaryLongTexts::directivesOfTheListsFileAreDrawnWhole()
{
    QFETCH(QSize, size);
    QFETCH(QString, directive);
    ScreenStation s;
    auto screen = summaryAt(s, size, directive);
    QVERIFY(screen);
    auto* label = child<LbStaticText>(*screen, "lbldirettivaemissione");
    QVERIFY(label->autoResizeText());
    const int px = whole_caption::shrunkSize(directive, label->font(), label->captionArea(), label->textFlags());
    QVERIFY2(px > 0, "the directive must fit at some size");
    TextRecorder drawn(label->size());
    label->render(&drawn);
    QCOMPARE(drawn.allText(), directive);
    for (const TextRecorder::Text& run : drawn.texts)
        QCOMPARE(run.font.pixelSize(), px);
}

// Painting the summary again, as the window system asks for it, fits none
// of its captions again.
void TestSummaryLongTexts::paintingTheSummaryAgainFitsNothing()
{
    ScreenStation s;
    auto screen = summaryAt(s, QSize(800, 600));
    QVERIFY(screen);
    auto* panel = child<QWidget>(*screen, "PANELRIEPILOGO");
    panel->grab();
    QList<int> fitted;
    const QList<LbStaticText*> labels = panel->findChildren<LbStaticText*>();
    for (const LbStaticText* label : labels)
        fitted << label->fittings();
    for (const LongText& t : kLongTexts)
        QVERIFY2(child<LbStaticText>(*screen, t.label)->fittings() >= 1, t.label);
    panel->grab();
    screen->grab();
    for (int i = 0; i < labels.size(); ++i)
        QVERIFY2(labels[i]->fittings() == fitted[i], qPrintable(labels[i]->objectName()));
}

void TestSummaryLongTexts::pictures_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("alternateBrand");
    QTest::addColumn<QString>("directive");
    QTest::addColumn<QString>("name");
    for (const QSize& size : kStationSizes)
        for (bool alternate : {false, true}) {
            const QString suffix = sizeName(size) + (alternate ? QLatin1String("-alternate") : QString());
            const char* brand = alternate ? ", alternate brand" : "";
            QTest::addRow("%s%s", qPrintable(sizeName(size)), brand)
                << size << alternate << hugeDirective() << QLatin1String("test-screen-summary-long-texts-") + suffix;
            QTest::addRow("%s%s, a directive of the lists file", qPrintable(sizeName(size)), brand)
                << size << alternate << QString::fromLatin1(kDirectives[1])
                << QLatin1String("test-screen-summary-directive-") + suffix;
        }
}

// The summary with long texts, and with a long operator and plate beside a
// directive of the lists file, for a reviewer.
void TestSummaryLongTexts::pictures()
{
    QFETCH(QSize, size);
    QFETCH(bool, alternateBrand);
    QFETCH(QString, directive);
    QFETCH(QString, name);
    ScreenStation s;
    s.state.programmaMIRANDEL = alternateBrand;
    auto screen = summaryAt(s, size, directive);
    QVERIFY(screen);
    CHECKED(savePicture(*screen, name));
    QCOMPARE(s.messages, QStringList());
}

QTEST_MAIN(TestSummaryLongTexts)
#include "tst_SummaryLongTexts.moc"
