// A static text shows what fits its box: a caption that fits is drawn whole,
// at the size it fits at, however small when it resizes its text; one that
// fits at no size is cut with "…", when it resizes at kSmallestFittedPixels.
// What is drawn is read back from a recording paint device.
#include "LbStaticText.h"

#include "Looks.h"
#include "LongTexts.h"
#include "TextRecorder.h"
#include "WholeCaption.h"
#include "WholeTexts.h"

#include <QFontMetrics>
#include <QRegularExpression>
#include <QtTest>

using namespace long_texts;
using namespace whole_caption;

namespace {

const QChar kEllipsis(0x2026);

const QString& directive120()
{
    static const QString text = repeated(QStringLiteral("2007/715/CE-2008/692/CE EURO 5 "), 120);
    return text;
}

QFont pixels(int px, bool bold = false)
{
    QFont f;
    f.setPixelSize(px);
    f.setBold(bold);
    return f;
}

QString squeezed(QString text)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return text.remove(blanks);
}

// Emission directives as the lists file names them.
const char* const kDirectives[] = {"1999/96/CE B - 2001/27/CE", "2007/715/CE-2008/692/CE EURO 5",
                                   "2005/55/CE B2 - 2006/51/CE"};

// A label's case: its caption, font, size, whether it resizes its text and
// whether it wraps.
void addLabelColumns()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QFont>("font");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("shrink");
    QTest::addColumn<bool>("wrap");
}

// The label of the test's row, set up as a screen sets one up.
void setUpFromRow(LbStaticText& label)
{
    QFETCH(QString, caption);
    QFETCH(QFont, font);
    QFETCH(QSize, size);
    QFETCH(bool, shrink);
    QFETCH(bool, wrap);
    label.resize(size);
    label.setFont(font);
    label.setAutoResizeText(shrink);
    label.setWordWrap(wrap);
    label.setAlignment(wrap ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignVCenter);
    label.setCaption(caption);
}

} // namespace

class TestLbStaticText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void captionThatFitsIsDrawnWholeAtItsSize_data();
    void captionThatFitsIsDrawnWholeAtItsSize();
    void longerCaptionIsCutToItsBox_data();
    void longerCaptionIsCutToItsBox();
    void paintingAgainFitsNothing();
    void sizeHintOfALongCaptionIsBounded();
    void cutToWidthKeepsWhatFits_data();
    void cutToWidthKeepsWhatFits();
    void cutToWidthCutsALongTextAtItsStart();
    void boundedStartSplitsNoCharacter_data();
    void boundedStartSplitsNoCharacter();
};

void TestLbStaticText::captionThatFitsIsDrawnWholeAtItsSize_data()
{
    addLabelColumns();
    // The summary's, the messages' and the main menu's texts at the station sizes.
    QTest::newRow("a peak, at its size") << "2.30" << pixels(18, true) << QSize(150, 35) << true << false;
    QTest::newRow("the verdict, a third of its size")
        << "POSITIVO" << pixels(299, true) << QSize(605, 374) << true << false;
    QTest::newRow("an operator, two thirds") << "GIANCARLO DE SANTIS" << pixels(46, true) << QSize(605, 65) << true
                                             << false;
    QTest::newRow("a directive") << "2006/96/CE" << pixels(41, true) << QSize(259, 58) << true << false;
    QTest::newRow("a question") << "Esito negativo, procedere con ulteriori accelerate (S/N)? " << pixels(26, true)
                                << QSize(520, 40) << true << false;
    QTest::newRow("a title on two lines") << "Opacimetro VKR 900" << pixels(35, true) << QSize(200, 80) << true << true;
    QTest::newRow("a caption that does not resize") << "VALORI OPACITA'" << pixels(12, true) << QSize(522, 26)
                                                    << false << false;
    QTest::newRow("a short word wider than a line") << "ABCDEFGHIJKLMNOP" << pixels(30) << QSize(120, 200) << true
                                                    << true;
    // The summary's directive at 800 x 600 and 1024 x 768, where it fits only
    // at a few pixels; and a long one at the design size, at fewer still.
    struct Box {
        const char* name;
        int px;
        QSize size;
    };
    for (const Box& box : {Box{"800x600", 12, QSize(108, 32)}, Box{"1024x768", 31, QSize(138, 41)}})
        for (const char* directive : kDirectives)
            QTest::addRow("%s, summary at %s", directive, box.name)
                << QString::fromLatin1(directive) << looks::pixelFont(looks::verdana, box.px, true) << box.size
                << true << false;
    QTest::newRow("a 120-character directive, summary at its design size")
        << directive120() << pixels(12, true) << QSize(108, 32) << true << false;
}

// A caption that fits (at some size down to a pixel, when it resizes) is
// drawn whole, at the size a pixel-by-pixel shrink over the whole caption
// finds.
void TestLbStaticText::captionThatFitsIsDrawnWholeAtItsSize()
{
    LbStaticText label;
    setUpFromRow(label);
    QFETCH(QString, caption);
    QFETCH(QFont, font);
    QFETCH(bool, shrink);
    const int expectedPx = shrink ? shrunkSize(caption, font, label.captionArea(), label.textFlags())
                                  : font.pixelSize();
    QVERIFY2(expectedPx > 0, "the case must fit");

    const ShownCaption& shown = label.shownCaption();
    QCOMPARE(shown.text, caption);
    QCOMPARE(shown.font.pixelSize(), expectedPx);

    TextRecorder drawn(label.size());
    label.render(&drawn);
    QVERIFY(!drawn.texts.empty());
    QCOMPARE(squeezed(drawn.allText()), squeezed(caption));
    for (const TextRecorder::Text& run : drawn.texts)
        QCOMPARE(run.font.pixelSize(), expectedPx);
}

void TestLbStaticText::longerCaptionIsCutToItsBox_data()
{
    addLabelColumns();
    struct Caption {
        const char* name;
        QString text;
    };
    for (const Caption& c : {Caption{"10 MB directive", hugeDirective()}, Caption{"32767-character operator", longOperator()},
                             Caption{"120-character directive", directive120()}}) {
        // The summary's directive and operator at the design size and at 1920 x 1080.
        QTest::addRow("%s, not resizing", c.name) << c.text << pixels(16, true) << QSize(252, 36) << false << false;
        QTest::addRow("%s, wrapped, not resizing", c.name) << c.text << pixels(14) << QSize(300, 60) << false << true;
        if (c.text.size() < 1000)
            continue;   // 120 characters fit these boxes at a smaller size
        QTest::addRow("%s, resizing, design size", c.name) << c.text << pixels(12, true) << QSize(108, 32) << true << false;
        QTest::addRow("%s, resizing, large", c.name) << c.text << pixels(46, true) << QSize(605, 65) << true << false;
        QTest::addRow("%s, wrapped", c.name) << c.text << pixels(35, true) << QSize(445, 44) << true << true;
    }
    // Too long for the box at a single pixel, though short enough to be measured.
    QTest::newRow("120-character directive, resizing, too narrow at any size")
        << directive120() << pixels(12, true) << QSize(64, 32) << true << false;
    // Characters that take no room fit any box; only a start is laid out, so
    // such a caption is cut all the same.
    const QString invisibleTail = QStringLiteral("AB123CD") + repeated(QString(QChar(0x200B)), 1 << 20);
    QTest::newRow("a plate and a megabyte of zero-width spaces")
        << invisibleTail << pixels(12, true) << QSize(108, 32) << true << false;
    QTest::newRow("a plate and a megabyte of zero-width spaces, wrapped")
        << invisibleTail << pixels(14) << QSize(300, 60) << false << true;
}

// A caption that fits at no size shows its start cut with "…", inside its
// box, at kSmallestFittedPixels (or its own size when smaller) when it
// resizes; only a short text is drawn, however long the caption.
void TestLbStaticText::longerCaptionIsCutToItsBox()
{
    LbStaticText label;
    setUpFromRow(label);
    QFETCH(QString, caption);
    QFETCH(QFont, font);
    QFETCH(bool, shrink);
    QFETCH(bool, wrap);
    const QRect area = label.captionArea();

    TextRecorder drawn(label.size());
    label.render(&drawn);
    const QString all = drawn.allText();
    QVERIFY2(all.size() < 2000, qPrintable(QString::number(all.size())));
    QVERIFY2(all.endsWith(kEllipsis), qPrintable(all.right(20)));
    const QString start = squeezed(all.chopped(1));
    QVERIFY2(start.size() >= 5, qPrintable(all));
    QVERIFY2(squeezed(caption.left(2 * all.size())).startsWith(start), qPrintable(all));
    for (const TextRecorder::Text& run : drawn.texts) {
        const QRectF lies = run.rect.adjusted(0.5, 0, -0.5, 0);
        QVERIFY2(lies.left() >= area.left() && lies.right() <= area.right() + 1,
                 qPrintable(QStringLiteral("%1 from %2 to %3").arg(run.text).arg(lies.left()).arg(lies.right())));
        if (wrap)
            QVERIFY2(lies.top() >= area.top() - 1 && lies.bottom() <= area.bottom() + 1, qPrintable(run.text));
        QCOMPARE(run.font.pixelSize(), shrink ? std::min(font.pixelSize(), kSmallestFittedPixels) : font.pixelSize());
    }
    QCOMPARE(squeezed(label.shownCaption().text), squeezed(all));
}

// The caption is fitted to its box once; painting again with the same
// caption, box and font measures nothing, a change of any fits it again.
void TestLbStaticText::paintingAgainFitsNothing()
{
    LbStaticText label;
    label.resize(108, 32);
    label.setFont(pixels(12, true));
    label.setAutoResizeText(true);
    label.setCaption(longOperator());
    label.grab();
    const int fitted = label.fittings();
    QVERIFY(fitted >= 1);
    label.grab();
    label.grab();
    QCOMPARE(label.fittings(), fitted);

    label.setCaption(hugeDirective());
    label.grab();
    QCOMPARE(label.fittings(), fitted + 1);
    label.resize(200, 32);
    label.grab();
    QCOMPARE(label.fittings(), fitted + 2);
    label.setFont(pixels(14, true));
    label.grab();
    QCOMPARE(label.fittings(), fitted + 3);
    label.setCaption(QStringLiteral("98/69/CE"));
    label.grab();
    label.grab();
    QCOMPARE(label.fittings(), fitted + 4);
    QCOMPARE(label.shownCaption().text, QStringLiteral("98/69/CE"));
}

// The size a caption asks for: its own on one line, and for a caption longer
// than a list shows, that of its start; it does not grow with the caption.
void TestLbStaticText::sizeHintOfALongCaptionIsBounded()
{
    LbStaticText label;
    label.setFont(pixels(16, true));
    label.setCaption(QStringLiteral("GIANCARLO DE SANTIS"));
    QCOMPARE(label.sizeHint(), label.fontMetrics().size(Qt::TextSingleLine, label.caption()) + QSize(4, 4));

    label.setCaption(hugeDirective());
    const QSize huge = label.sizeHint();
    label.setCaption(hugeDirective().left(kShownCharacters + 1));
    QCOMPARE(huge, label.sizeHint());
    QVERIFY(huge.width() < label.fontMetrics().horizontalAdvance(QLatin1Char('W')) * (kShownCharacters + 2));
}

void TestLbStaticText::cutToWidthKeepsWhatFits_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qreal>("width");
    QTest::addColumn<QString>("shown");
    QTest::newRow("fits") << "AB123CD" << qreal(400) << "AB123CD";
    QTest::newRow("line breaks as blanks") << "VIA ROMA\n1\r\nROMA" << qreal(400) << "VIA ROMA 1  ROMA";
    QTest::newRow("nothing") << "" << qreal(10) << "";
    QTest::newRow("no room") << "AB123CD" << qreal(0) << "";
}

// What one line shows: the text when it fits, else a start that fits and "…".
void TestLbStaticText::cutToWidthKeepsWhatFits()
{
    QFETCH(QString, text);
    QFETCH(qreal, width);
    QFETCH(QString, shown);
    const QFontMetricsF metrics(pixels(12));
    QCOMPARE(cutToWidth(text, metrics, width), shown);
}

// A longer text: a start with "…" that fits, the same whatever follows it.
void TestLbStaticText::cutToWidthCutsALongTextAtItsStart()
{
    const QFontMetricsF metrics(pixels(12));
    for (const QString& longer : {directive120(), longOperator(), hugeDirective()}) {
        const QString cut = cutToWidth(longer, metrics, 300);
        QVERIFY(cut.endsWith(kEllipsis));
        QVERIFY(longer.startsWith(cut.chopped(1)));
        QVERIFY(cut.size() > 10);
        QVERIFY(metrics.horizontalAdvance(cut) <= 300);
        QCOMPARE(cutToWidth(longer.left(cut.size() + 200), metrics, 300), cut);
    }
    // Characters narrower than any glyph: still a start cut with "…".
    const QString zeroWidth = repeated(QString(QChar(0x200B)), 1 << 20);
    QVERIFY(cutToWidth(zeroWidth, metrics, 300).endsWith(kEllipsis));
}

void TestLbStaticText::boundedStartSplitsNoCharacter_data()
{
    const QString plate = QStringLiteral("AB123CD");
    // U+1F697, an automobile: two UTF-16 units.
    const QString car = QString::fromUcs4(U"\U0001F697");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("bound");
    QTest::addColumn<QString>("start");
    QTest::newRow("shorter than the bound") << plate << 10 << plate;
    QTest::newRow("as long as the bound") << plate << 7 << plate;
    QTest::newRow("longer") << plate << 3 << "AB1";
    QTest::newRow("nothing") << plate << 0 << "";
    QTest::newRow("a pair ends at the bound") << "AB" + car + "CD" << 4 << "AB" + car;
    QTest::newRow("a pair across the bound") << "AB" + car + "CD" << 3 << "AB";
    QTest::newRow("a pair at the start, across the bound") << car + "CD" << 1 << "";
    QTest::newRow("a whole text ending in half a pair") << "AB" + car.left(1) << 3 << "AB" + car.left(1);
}

// The start of a text within a bound: never half of a character made of two units.
void TestLbStaticText::boundedStartSplitsNoCharacter()
{
    QFETCH(QString, text);
    QFETCH(int, bound);
    QFETCH(QString, start);
    QCOMPARE(boundedStart(text, bound), start);
}

QTEST_MAIN(TestLbStaticText)
#include "tst_LbStaticText.moc"
