/*
 * These tests cover FormScaler, which rescales a form's child widgets from the form's last size to
 * a new one, either when scaleTo is called or on the form's own resize events. ScaleRules choose
 * how factors are taken (whole percentages or exact ratios) and how positions round. They also
 * give font rules per kind of widget, may share the smallest fitted percentage through a pointer,
 * and carry the paint, leftAlone and reportFailure callbacks. Each test builds a form of labels,
 * frames and buttons, scales it, and checks geometry, font pixel sizes, the order of visits, and
 * what was painted or reported.
 */
#include "FormScaler.h"
#include "LbStaticText.h"
#include "LongTexts.h"

#include <QComboBox>
#include <QDialog>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QtTest>

class TestFormScaler : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void geometry_data();
    void geometry();
    void nothingWhenAFactorIsZero_data();
    void nothingWhenAFactorIsZero();
    void visitsTheFormsOwnControlsInOrder();
    void resizeEventsScaleFromTheLastSize();
    void aLayoutKeepsPlacingItsControls();
    void fontByShape_data();
    void fontByShape();
    void multipliedFontFollowsEveryChange();
    void fitEndsWithTheLargestFittingPercentage_data();
    void fitEndsWithTheLargestFittingPercentage();
    void fitOfAHugeCaptionEndsAtTheFloor_data();
    void fitOfAHugeCaptionEndsAtTheFloor();
    void fitStopsAtTheFloor();
    void sharedPercentageBringsEveryFittedControlToIt();
    void sharedPercentageNotFoundYetLeavesFonts_data();
    void sharedPercentageNotFoundYetLeavesFonts();
    void aShowingWithoutAChangeOfSizeIsNoResize();
    void everyShowingPaintsWhateverTheSize_data();
    void fontsOfTheRulesAtThePresentSize();
    void everyShowingPaintsWhateverTheSize();
    void geometryFailureIsReportedWithTheName();
    void failingReportStillLeavesAWarning();
};

namespace {

// The size forms are built at; most tests scale from it.
const QSize kDesign(800, 600);

// A label whose name is its role, inside form at rect.
QLabel* control(QWidget* parent, const char* name, const QRect& rect)
{
    // The object name repeats the text, so visits and failure reports can identify the control by
    // it.
    auto* w = new QLabel(QString::fromLatin1(name), parent);
    w->setObjectName(QString::fromLatin1(name));
    w->setGeometry(rect);
    return w;
}

ScaleRules rules(ScaleFactors factors, PlaceRounding place)
{
    ScaleRules r;
    r.factors = factors;
    r.place = place;
    return r;
}

bool isLabel(const QWidget* w) { return qobject_cast<const QLabel*>(w); }

// A button at 10, 10, 160 x 28 with a 21 px font.
QPushButton* buttonAt21px(QWidget* form, const QString& caption)
{
    auto* button = new QPushButton(caption, form);
    button->setGeometry(10, 10, 160, 28);
    QFont f = button->font();
    f.setPixelSize(21);
    button->setFont(f);
    return button;
}

// Push buttons fitted with 10 px to spare, sharing the smallest percentage.
ScaleRules fittedButtons(int* smallest)
{
    ScaleRules r = rules(ScaleFactors::Percentage, PlaceRounding::Truncate);
    r.kinds = {{[](const QWidget* w) { return qobject_cast<const QPushButton*>(w); }, FontRule::fit(10, true)}};
    // The int pointed to is read and written across scalings. The tests start it at 255 (no
    // fitting yet), at 0, or at a chosen percentage.
    r.sharedPercent = smallest;
    return r;
}

} // namespace

void TestFormScaler::geometry_data()
{
    QTest::addColumn<int>("factors");
    QTest::addColumn<int>("place");
    QTest::addColumn<QSize>("from");
    QTest::addColumn<QSize>("to");
    QTest::addColumn<QRect>("before");
    QTest::addColumn<QRect>("after");

    const int pct = int(ScaleFactors::Percentage), ratio = int(ScaleFactors::Ratio);
    const int trunc = int(PlaceRounding::Truncate), round = int(PlaceRounding::Round);
    // 1024 x 768 from 800 x 600: 28 % both ways; 1920 x 1080: 140 % and 80 %.
    QTest::newRow("percentage 1024x768") << pct << trunc << kDesign << QSize(1024, 768)
                                         << QRect(100, 50, 120, 30) << QRect(128, 64, 154, 38);
    // Each axis has its own factor, 2.4 and 1.8: 100 * 2.4 = 240, 50 * 1.8 = 90, 120 * 2.4 = 288
    // and 30 * 1.8 = 54.
    QTest::newRow("percentage 1920x1080") << pct << trunc << kDesign << QSize(1920, 1080)
                                          << QRect(100, 50, 120, 30) << QRect(240, 90, 288, 54);
    QTest::newRow("ratio 1024x768") << ratio << round << kDesign << QSize(1024, 768)
                                    << QRect(100, 50, 120, 30) << QRect(128, 64, 154, 38);
    QTest::newRow("ratio 1920x1080") << ratio << round << kDesign << QSize(1920, 1080)
                                     << QRect(100, 50, 120, 30) << QRect(240, 90, 288, 54);
    // 1013 x 726 to 1280 x 1024: 26 % and 41 %; 450 high gives 634.5, a tie kept even.
    QTest::newRow("size tie goes to even") << pct << trunc << QSize(1013, 726) << QSize(1280, 1024)
                                           << QRect(609, 101, 376, 450) << QRect(767, 142, 474, 634);
    // Truncation keeps a left of 2 * 1.26 = 2.52 at 2. The sizes round: 12.6 becomes 13 and 14.1
    // becomes 14.
    QTest::newRow("left 2 truncated stays") << pct << trunc << QSize(1013, 726) << QSize(1280, 1024)
                                            << QRect(2, 2, 10, 10) << QRect(2, 2, 13, 14);
    // Round placement turns 2.52 and 2.82 into 3.
    QTest::newRow("left 2 rounded moves") << pct << round << QSize(1013, 726) << QSize(1280, 1024)
                                          << QRect(2, 2, 10, 10) << QRect(3, 3, 13, 14);
    // Positions 0 and 1 are kept as they are, even though 1 * 1.8 would round to 2.
    QTest::newRow("left 0 and top 1 keep") << pct << round << kDesign << QSize(1920, 1080)
                                           << QRect(0, 1, 10, 10) << QRect(0, 1, 24, 18);
    // A negative left is kept too, while the top, 132 * 1.8 = 237.6, is truncated to 237.
    QTest::newRow("left -1 keeps") << pct << trunc << kDesign << QSize(1920, 1080)
                                   << QRect(-1, 132, 10, 10) << QRect(-1, 237, 24, 18);
    // At a ratio of 1.5, 33 * 1.5 = 49.5 goes to the even 50, and the top 2 * 1.5 = 3.
    QTest::newRow("ratio 1.5: left 1 keeps, 2 moves") << ratio << round << kDesign << QSize(1200, 900)
                                                      << QRect(1, 2, 33, 33) << QRect(1, 3, 50, 50);
    // Halving gives 121 / 2 = 60.5 and 31 / 2 = 15.5, which go to the even 60 and 16.
    QTest::newRow("ratio shrinks") << ratio << round << kDesign << QSize(400, 300)
                                   << QRect(100, 50, 121, 31) << QRect(50, 25, 60, 16);
    // 1013 x 726 to 1920 x 1080: 90 % (89.5 rounded up) and 49 %; 1079 + 846 would pass the edge.
    QTest::newRow("right edge stays within") << pct << trunc << QSize(1013, 726) << QSize(1920, 1080)
                                             << QRect(568, 598, 445, 128) << QRect(1079, 891, 841, 189);
    // 1013 * 1.90 = 1924.7 is cut to the 1920 width, and 580 * 1.86 = 1078.8 rounds to 1079.
    QTest::newRow("whole width stays within") << pct << round << QSize(1013, 580) << QSize(1920, 1080)
                                              << QRect(0, 0, 1013, 580) << QRect(0, 0, 1920, 1079);
    // 700 + 200 already passes 800, so the result, 1680 + 480, is not held to 1920.
    QTest::newRow("already past the edge: not held") << pct << trunc << kDesign << QSize(1920, 1080)
                                                     << QRect(700, 50, 200, 30) << QRect(1680, 90, 480, 54);
}

void TestFormScaler::geometry()
{
    QFETCH(int, factors);
    QFETCH(int, place);
    QFETCH(QSize, from);
    QFETCH(QSize, to);
    QFETCH(QRect, before);
    QFETCH(QRect, after);

    QWidget form;
    form.resize(from);
    QWidget* c = control(&form, "c", before);
    FormScaler scaler(&form, rules(ScaleFactors(factors), PlaceRounding(place)));
    scaler.scaleTo(to);
    QCOMPARE(c->geometry(), after);
    QCOMPARE(scaler.lastSize(), to);
}

void TestFormScaler::nothingWhenAFactorIsZero_data()
{
    QTest::addColumn<int>("factors");
    QTest::addColumn<QSize>("to");
    // 4 / 800 is 0.5 %, which rounds to the even 0.
    QTest::newRow("percentage rounds to 0") << int(ScaleFactors::Percentage) << QSize(804, 900);
    // The height factor is 0 %, so nothing is scaled even though the width doubles.
    QTest::newRow("height unchanged") << int(ScaleFactors::Percentage) << QSize(1600, 600);
    // A zero width gives a zero ratio, so nothing moves.
    QTest::newRow("ratio of a width 0") << int(ScaleFactors::Ratio) << QSize(0, 900);
    QTest::newRow("same size") << int(ScaleFactors::Ratio) << kDesign;
}

void TestFormScaler::nothingWhenAFactorIsZero()
{
    QFETCH(int, factors);
    QFETCH(QSize, to);
    QWidget form;
    form.resize(kDesign);
    QWidget* c = control(&form, "c", QRect(100, 50, 120, 30));
    ScaleRules r = rules(ScaleFactors(factors), PlaceRounding::Round);
    int painted = 0;
    r.paint = [&](QWidget*) { ++painted; };
    FormScaler scaler(&form, std::move(r));
    scaler.scaleTo(to);
    QCOMPARE(c->geometry(), QRect(100, 50, 120, 30));
    // When nothing is scaled, nothing is painted either.
    QCOMPARE(painted, 0);
    QCOMPARE(scaler.lastSize(), to);   // the next change is measured from here
}

void TestFormScaler::visitsTheFormsOwnControlsInOrder()
{
    QWidget form;
    form.resize(kDesign);
    QFrame* panel = new QFrame(&form);
    panel->setObjectName("panel");
    control(panel, "inPanel", QRect(10, 10, 50, 20));
    QFrame* inner = new QFrame(panel);
    inner->setObjectName("inner");
    control(inner, "inInner", QRect(5, 5, 20, 20));
    auto* table = new QTableWidget(3, 2, &form);
    table->setObjectName("table");
    auto* combo = new QComboBox(&form);
    combo->setObjectName("combo");
    combo->setEditable(true);
    QLabel* leaf = control(&form, "leaf", QRect(10, 300, 100, 40));
    control(leaf, "insideLeaf", QRect(2, 2, 10, 10));
    QFrame* alone = new QFrame(&form);
    alone->setObjectName("alone");
    control(alone, "insideAlone", QRect(2, 2, 10, 10));
    auto* dialog = new QDialog(&form);
    dialog->setObjectName("dialog");

    ScaleRules r = rules(ScaleFactors::Percentage, PlaceRounding::Round);
    r.kinds = {{isLabel, FontRule::keep()}};
    r.leftAlone = [](const QWidget* w) { return w->objectName() == QLatin1String("alone"); };
    QStringList visited;
    r.paint = [&](QWidget* w) { visited << w->objectName(); };
    FormScaler scaler(&form, std::move(r));
    scaler.scaleTo(QSize(1024, 768));

    // Widgets are visited depth first in creation order. The table and the editable combo are
    // visited, but none of their inner widgets are. The label under a kind rule is visited but its
    // child is not, and neither the left-alone frame, its children, nor the dialog is visited.
    QCOMPARE(visited, (QStringList{"panel", "inPanel", "inner", "inInner", "table", "combo", "leaf"}));
    QCOMPARE(form.findChild<QLabel*>("insideAlone")->geometry(), QRect(2, 2, 10, 10));
    QCOMPARE(form.findChild<QLabel*>("insideLeaf")->geometry(), QRect(2, 2, 10, 10));
    // 5 * 1.28 = 6.4 rounds to 6 and 20 * 1.28 = 25.6 to 26, so the control two frames deep was
    // scaled.
    QCOMPARE(form.findChild<QLabel*>("inInner")->geometry(), QRect(6, 6, 26, 26));
}

void TestFormScaler::resizeEventsScaleFromTheLastSize()
{
    QWidget form;
    form.resize(kDesign);
    QWidget* c = control(&form, "c", QRect(100, 50, 120, 30));
    auto* scaler = new FormScaler(&form, rules(ScaleFactors::Ratio, PlaceRounding::Round));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Here the form's own resize event drives the scaling, so the check waits with QTRY.
    form.resize(1600, 1200);
    QTRY_COMPARE(scaler->lastSize(), QSize(1600, 1200));
    QCOMPARE(c->geometry(), QRect(200, 100, 240, 60));
    form.resize(800, 600);
    // The next resize is measured from 1600 x 1200, a factor of 0.5, which restores the original
    // geometry.
    QTRY_COMPARE(c->geometry(), QRect(100, 50, 120, 30));
}

void TestFormScaler::aLayoutKeepsPlacingItsControls()
{
    QWidget form;
    form.resize(kDesign);
    auto* box = new QFrame(&form);
    box->setGeometry(10, 10, 200, 100);
    auto* layout = new QVBoxLayout(box);
    QLabel* inLayout = control(box, "inLayout", QRect());
    layout->addWidget(inLayout);
    layout->activate();
    // The position is taken after the layout has placed the label, since the scaler must leave it
    // there.
    const QRect placed = inLayout->geometry();
    ScaleRules r = rules(ScaleFactors::Percentage, PlaceRounding::Round);
    r.kinds = {{isLabel, FontRule::byShape(50, 30)}};
    FormScaler scaler(&form, std::move(r));
    scaler.scaleTo(kDesign * 2);
    QCOMPARE(box->geometry(), QRect(20, 20, 400, 200));
    QCOMPARE(inLayout->geometry(), placed);   // left to the layout
    QCOMPARE(inLayout->font().pixelSize(), placed.height());   // half its scaled height
}

void TestFormScaler::fontByShape_data()
{
    QTest::addColumn<QRect>("before");
    QTest::addColumn<int>("pixels");
    // 50 % of the new height when lower than wide, else 30 % of the new width;
    // from 800 x 600 to 1600 x 1200 everything doubles.
    QTest::newRow("wide: half the height") << QRect(10, 10, 100, 15) << 15;
    QTest::newRow("tall: 30 % of the width") << QRect(10, 10, 15, 100) << 9;
    // A 20 x 20 square becomes 40 x 40 and takes 30 % of its width, 12.
    QTest::newRow("square counts as tall") << QRect(10, 10, 20, 20) << 12;
    // A 0 x 0 control gives 0 px, which is raised to the 1 px minimum.
    QTest::newRow("empty still 1 px") << QRect(10, 10, 0, 0) << 1;
}

void TestFormScaler::fontByShape()
{
    QFETCH(QRect, before);
    QFETCH(int, pixels);
    QWidget form;
    form.resize(kDesign);
    QWidget* c = control(&form, "c", before);
    ScaleRules r = rules(ScaleFactors::Percentage, PlaceRounding::Round);
    r.kinds = {{isLabel, FontRule::byShape(50, 30)}};
    FormScaler scaler(&form, std::move(r));
    scaler.scaleTo(QSize(1600, 1200));
    QCOMPARE(c->font().pixelSize(), pixels);
}

void TestFormScaler::multipliedFontFollowsEveryChange()
{
    QWidget form;
    form.resize(kDesign);
    QWidget* c = control(&form, "c", QRect(10, 10, 100, 30));
    QFont f = c->font();
    f.setPixelSize(20);
    c->setFont(f);
    auto* table = new QTableWidget(4, 2, &form);
    table->setGeometry(10, 100, 300, 200);
    table->verticalHeader()->setMinimumSectionSize(5);
    table->verticalHeader()->setDefaultSectionSize(20);
    QFont tf = table->font();
    tf.setPixelSize(20);
    table->setFont(tf);

    ScaleRules r = rules(ScaleFactors::Ratio, PlaceRounding::Round);
    r.kinds = {{isLabel, FontRule::multiply()},
               {[](const QWidget* w) { return qobject_cast<const QTableView*>(w); }, FontRule::multiply(true)}};
    FormScaler scaler(&form, std::move(r));

    // Two enlargements of 10 %: 20 -> 22 -> 24 (24.2).
    scaler.scaleTo(QSize(880, 660));
    QCOMPARE(c->font().pixelSize(), 22);
    scaler.scaleTo(QSize(968, 726));
    QCOMPARE(c->font().pixelSize(), 24);
    QCOMPARE(table->font().pixelSize(), 24);
    QCOMPARE(table->verticalHeader()->defaultSectionSize(), 24);
    QCOMPARE(table->rowHeight(0), 24);
    // The smaller factor counts: width x 2, height x 1.5.
    scaler.scaleTo(QSize(1936, 1089));
    // The factors from 968 x 726 are 2 and 1.5, and 24 * 1.5 = 36.
    QCOMPARE(c->font().pixelSize(), 36);
}

void TestFormScaler::fitEndsWithTheLargestFittingPercentage_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QSize>("size");
    QTest::newRow("short caption") << "Start" << QSize(120, 30);
    QTest::newRow("long caption") << "Premere START o F5 per iniziare" << QSize(150, 40);
    // Each size is the one after doubling; the control starts at half of it.
    QTest::newRow("empty caption: its height decides") << "" << QSize(100, 40);
}

void TestFormScaler::fitEndsWithTheLargestFittingPercentage()
{
    QFETCH(QString, text);
    QFETCH(QSize, size);
    const int margin = 5;
    QWidget form;
    form.resize(kDesign);
    auto* c = new LbStaticText(&form);
    c->setCaption(text);
    c->setGeometry(QRect(QPoint(10, 10), size / 2));
    ScaleRules r = rules(ScaleFactors::Percentage, PlaceRounding::Truncate);
    r.kinds = {{[](const QWidget* w) { return qobject_cast<const LbStaticText*>(w); }, FontRule::fit(margin)}};
    FormScaler scaler(&form, std::move(r));
    scaler.scaleTo(kDesign * 2);
    QCOMPARE(c->size(), size);

    // A pixel size fits when both its line height and the caption's advance fit within the size
    // less the margin.
    const auto fitsAt = [&](int pixels) {
        QFont f = c->font();
        f.setPixelSize(pixels);
        const QFontMetrics m(f);
        return m.height() <= size.height() - margin && m.horizontalAdvance(text) <= size.width() - margin;
    };
    const int pixels = c->font().pixelSize();
    QVERIFY(fitsAt(pixels));
    int percent = 100;
    // Recovers the percentage of the height the font came from, stepping down by 5. For example,
    // 40 px high with a 28 px font gives 70.
    while (roundHalfEven(size.height() * percent / 100.0) != pixels)
        percent -= 5;
    QVERIFY2(percent > 5, "the caption should fit above the floor");
    // One step of 5 % higher must not fit, so the fit chose the largest fitting step.
    if (percent < 100)
        QVERIFY(!fitsAt(roundHalfEven(size.height() * (percent + 5) / 100.0)));
}

// A caption far longer than its control, even one of characters that take no
// room, fits at no size: the font ends at the floor, and only the start of
// the caption is measured.
void TestFormScaler::fitOfAHugeCaptionEndsAtTheFloor_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("10 MB") << long_texts::hugeDirective();
    QTest::newRow("a plate and a megabyte of zero-width spaces")
        << QStringLiteral("AB123CD") + long_texts::repeated(QString(QChar(0x200B)), 1 << 20);
}

void TestFormScaler::fitOfAHugeCaptionEndsAtTheFloor()
{
    QFETCH(QString, text);
    QWidget form;
    form.resize(kDesign);
    auto* c = new LbStaticText(&form);
    c->setCaption(text);
    // 54 x 16 doubles to 108 x 32, where the caption fits at no size.
    c->setGeometry(10, 10, 54, 16);
    ScaleRules r = rules(ScaleFactors::Percentage, PlaceRounding::Truncate);
    r.kinds = {{[](const QWidget* w) { return qobject_cast<const LbStaticText*>(w); }, FontRule::fit(5)}};
    FormScaler scaler(&form, std::move(r));
    scaler.scaleTo(kDesign * 2);
    QCOMPARE(c->size(), QSize(108, 32));
    QCOMPARE(c->font().pixelSize(), roundHalfEven(32 * kFitFloorPercent / 100.0));
}

void TestFormScaler::fitStopsAtTheFloor()
{
    QWidget form;
    form.resize(kDesign);
    auto* button = new QPushButton(QStringLiteral("TEST SCARICO - (F1)"), &form);
    button->setGeometry(10, 10, 200, 4);   // 8 px high after scaling: below its 10 px margin
    int smallest = 255;
    FormScaler scaler(&form, fittedButtons(&smallest));
    scaler.scaleTo(kDesign * 2);
    // No size fits, so the shared percentage falls from 255 all the way to the floor.
    QCOMPARE(smallest, kFitFloorPercent);
    QCOMPARE(button->font().pixelSize(), 1);   // 5 % of 8 px, never below 1
}

void TestFormScaler::sharedPercentageBringsEveryFittedControlToIt()
{
    QWidget form;
    form.resize(kDesign);
    auto* hidden = new QFrame(&form);   // a panel not showing still counts
    hidden->setGeometry(0, 0, 400, 300);
    hidden->hide();
    auto* shortOne = new QPushButton(QStringLiteral("OK"), &form);
    shortOne->setGeometry(10, 10, 160, 28);
    auto* longOne = new QPushButton(QStringLiteral("TEST UFFICIALE - (F2)"), hidden);
    longOne->setGeometry(10, 10, 160, 28);
    int smallest = 255;
    FormScaler scaler(&form, fittedButtons(&smallest));
    scaler.scaleTo(kDesign * 2);

    QVERIFY(smallest < 100 && smallest > kFitFloorPercent);
    // Both buttons are 160 x 28 doubled to 320 x 56, so each gets the shared percentage of 56 px,
    // even the short caption that alone would fit larger.
    const int expected = roundHalfEven(56 * smallest / 100.0);
    QCOMPARE(shortOne->font().pixelSize(), expected);
    QCOMPARE(longOne->font().pixelSize(), expected);

    // A change too small to scale still brings the buttons to the shared percentage.
    QFont f = shortOne->font();
    f.setPixelSize(40);
    shortOne->setFont(f);
    // 1601 x 1201 from 1600 x 1200 rounds to 0 %, so the geometry stays, but the shared step still
    // resets the 40 px font.
    scaler.scaleTo(QSize(1601, 1201));
    QCOMPARE(shortOne->size(), QSize(320, 56));
    QCOMPARE(shortOne->font().pixelSize(), expected);
}

void TestFormScaler::sharedPercentageNotFoundYetLeavesFonts_data()
{
    QTest::addColumn<int>("smallest");
    QTest::newRow("0: a start-up that stopped early") << 0;
    QTest::newRow("255: no fitting yet") << 255;
}

void TestFormScaler::sharedPercentageNotFoundYetLeavesFonts()
{
    QFETCH(int, smallest);
    QWidget form;
    form.resize(kDesign);
    QPushButton* button = buttonAt21px(&form, QStringLiteral("USCITA - (F4)"));
    FormScaler scaler(&form, fittedButtons(&smallest));

    scaler.scaleTo(QSize(801, 601));   // no scaling, only the shared step
    // Neither 0 nor 255 is used as a shared percentage, so the 21 px font stays.
    QCOMPARE(button->font().pixelSize(), 21);
    const int before = smallest;
    scaler.scaleTo(kDesign * 2);   // fitted: 0 is never lowered, 255 is
    if (before == 0) {
        QCOMPARE(smallest, 0);
        QVERIFY(button->font().pixelSize() > 1);
    } else {
        QVERIFY(smallest < 100);
        QCOMPARE(button->font().pixelSize(), roundHalfEven(56 * smallest / 100.0));
    }
}

void TestFormScaler::aShowingWithoutAChangeOfSizeIsNoResize()
{
    QWidget form;
    form.resize(kDesign);
    QPushButton* button = buttonAt21px(&form, QStringLiteral("OK"));
    // 40 acts as a percentage already shared among the fitted buttons.
    int smallest = 40;
    auto* scaler = new FormScaler(&form, fittedButtons(&smallest));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Showing the form at its design size is not a resize, so the font stays at 21 px.
    QCOMPARE(button->font().pixelSize(), 21);
    scaler->scaleTo(kDesign);   // asked directly, the same size still runs the shared step
    // 28 * 0.4 = 11.2, rounded to 11.
    QCOMPARE(button->font().pixelSize(), roundHalfEven(28 * 0.4));
}

namespace {

// A form whose own show handling chooses the colour its controls are painted in.
class ColourChoosingForm : public QWidget {
public:
    // chosen is the colour the paint callback reads; each showEvent copies onShow into it.
    QColor chosen = Qt::red;
    QColor onShow = Qt::red;

protected:
    void showEvent(QShowEvent* event) override
    {
        QWidget::showEvent(event);
        chosen = onShow;
    }
};

} // namespace

void TestFormScaler::everyShowingPaintsWhateverTheSize_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("design size") << kDesign;
    QTest::newRow("another size") << QSize(1024, 768);
}

// Painted after the form's own show handling, at each showing, also when
// nothing is scaled; a scaling paints too.
void TestFormScaler::everyShowingPaintsWhateverTheSize()
{
    QFETCH(QSize, size);
    ColourChoosingForm form;
    form.resize(kDesign);
    auto* button = new QPushButton(QStringLiteral("OK"), &form);
    button->setGeometry(10, 10, 160, 28);
    ScaleRules r = rules(ScaleFactors::Percentage, PlaceRounding::Round);
    // Each paint stores the form's present chosen colour on the button, so the test can see when
    // painting ran relative to showEvent.
    r.paint = [&form](QWidget* w) {
        if (auto* b = qobject_cast<QPushButton*>(w))
            b->setProperty("painted", form.chosen);
    };
    new FormScaler(&form, std::move(r));
    form.onShow = Qt::blue;
    form.resize(size);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // Blue rather than red shows that painting ran after the form's own showEvent.
    QCOMPARE(button->property("painted").value<QColor>(), QColor(Qt::blue));

    form.hide();
    form.onShow = Qt::green;
    form.show();
    // A second showing paints again, with the colour chosen on that showing.
    QCOMPARE(button->property("painted").value<QColor>(), QColor(Qt::green));
    form.chosen = Qt::yellow;
    form.resize(size + QSize(100, 100));
    // Yellow was set with no showing, so only the scaling caused by the resize can have painted
    // it.
    QTRY_COMPARE(button->property("painted").value<QColor>(), QColor(Qt::yellow));
}

// The fonts a scaling to the present size would give, geometry untouched.
void TestFormScaler::fontsOfTheRulesAtThePresentSize()
{
    QWidget form;
    form.resize(kDesign);
    QLabel* wide = control(&form, "wide", QRect(10, 10, 200, 30));
    QLabel* tall = control(&form, "tall", QRect(10, 50, 30, 200));
    QLabel* multiplied = control(&form, "multiplied", QRect(50, 50, 100, 30));
    setFontPixels(multiplied, 17);
    ScaleRules r = rules(ScaleFactors::Percentage, PlaceRounding::Round);
    // multiplied matches both rules and keeps 17 px rather than byShape's 15, so the first
    // matching rule wins.
    r.kinds = {{[](const QWidget* w) { return w->objectName() == QLatin1String("multiplied"); }, FontRule::multiply()},
               {isLabel, FontRule::byShape(50, 30)}};
    FormScaler scaler(&form, std::move(r));
    scaler.applyFonts();
    QCOMPARE(fontPixels(wide), 15);   // 50 % of 30
    QCOMPARE(fontPixels(tall), 9);    // 30 % of 30
    QCOMPARE(fontPixels(multiplied), 17);
    QCOMPARE(wide->geometry(), QRect(10, 10, 200, 30));
    // lastSize stays at 800 x 600 because applyFonts does not scale.
    QCOMPARE(scaler.lastSize(), kDesign);
}

void TestFormScaler::geometryFailureIsReportedWithTheName()
{
    QWidget form;
    form.resize(100, 100);
    QWidget* wide = control(&form, "wide", QRect(0, 10, 200, 20));
    QWidget* narrow = control(&form, "narrow", QRect(0, 40, 10, 20));
    ScaleRules r = rules(ScaleFactors::Percentage, PlaceRounding::Round);
    r.kinds = {{isLabel, FontRule::byShape(70, 30)}};
    QStringList failures;
    r.reportFailure = [&](const QString& text) { failures << text; };
    FormScaler scaler(&form, std::move(r));

    // 16 million pixels wide: 200 px would pass the largest widget size.
    scaler.scaleTo(QSize(16'000'000, 200));
    // The factors are 160000 and 2. Only wide fails, and its report starts with the fixed text and
    // ends with ")-" and its name.
    QCOMPARE(failures.size(), 1);
    QVERIFY2(failures[0].startsWith(QLatin1String("Dimensione fuori dei limiti (")), qPrintable(failures[0]));
    QVERIFY(failures[0].endsWith(QLatin1String(")-wide")));
    QCOMPARE(wide->geometry(), QRect(0, 10, 200, 20));
    // byShape(70, 30) applied to the unscaled 200 x 20 gives 70 % of 20, which is 14.
    QCOMPARE(wide->font().pixelSize(), 14);   // its font step still ran, on its present size
    // narrow still scales: 10 * 160000 = 1 600 000 wide, 20 * 2 = 40 high, and a top of 40 * 2 =
    // 80.
    QCOMPARE(narrow->geometry(), QRect(0, 80, 1'600'000, 40));
}

void TestFormScaler::failingReportStillLeavesAWarning()
{
    QWidget form;
    form.resize(100, 100);
    control(&form, "wide", QRect(0, 10, 200, 20));
    ScaleRules r = rules(ScaleFactors::Percentage, PlaceRounding::Round);
    r.reportFailure = [](const QString&) { throw std::runtime_error("log full"); };
    FormScaler scaler(&form, std::move(r));
    // When the report callback throws, two warnings are expected: one naming the failed report and
    // its message, and one carrying the failure text itself.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("could not be reported.*log full"));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("Dimensione fuori dei limiti.*-wide"));
    scaler.scaleTo(QSize(16'000'000, 200));
}

QTEST_MAIN(TestFormScaler)
#include "tst_FormScaler.moc"
