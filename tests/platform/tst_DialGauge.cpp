/*
 * These tests cover DialGauge: the angle its scale gives a value, how a value is written through a
 * digit mask, its two coloured sections, and what its rendered picture shows. The picture tests
 * grab the widget at 201 x 201 through Picture. Picture locates points by angle, counted
 * anticlockwise from the right as on a unit circle, and by a fraction of the radius from the
 * centre. It then compares colours within a tolerance or finds the lightest grey near a point or
 * inside a box.
 */
#include "DialGauge.h"

#include <QtMath>
#include <QtTest>
#include <cmath>

namespace {

// An odd side puts the centre at 100.5, and the radius used is 99.5 pixels.
constexpr int kSide = 201;
// The colour the needle is expected to be drawn in.
const QColor kNeedle(255, 70, 30);

// The dial's picture, and points on it by angle and fraction of the radius.
struct Picture {
    // The gauge is resized before each grab, so the point arithmetic holds whatever size the gauge
    // had before.
    explicit Picture(DialGauge& gauge)
    {
        gauge.resize(kSide, kSide);
        image = gauge.grab().toImage();
    }
    QColor at(double degrees, double fraction) const
    {
        // y is subtracted because image rows grow downward. For example, 90 degrees at 0.5 gives x
        // = int(100.5) = 100 and y = int(100.5 - 49.75) = 50.
        const double r = kSide / 2.0 - 1;
        const double a = qDegreesToRadians(degrees);
        const QPointF c(kSide / 2.0, kSide / 2.0);
        return image.pixelColor(QPoint(int(c.x() + fraction * r * std::cos(a)), int(c.y() - fraction * r * std::sin(a))));
    }
    // The lightest grey level within a pixel of that point.
    int lightestNear(double degrees, double fraction) const
    {
        const double r = kSide / 2.0 - 1;
        const double a = qDegreesToRadians(degrees);
        const QPoint p(int(kSide / 2.0 + fraction * r * std::cos(a)), int(kSide / 2.0 - fraction * r * std::sin(a)));
        // The 3 x 3 block around the point is searched, so a tick one pixel off the computed spot
        // still counts.
        int lightest = 0;
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                lightest = std::max(lightest, qGray(image.pixel(p + QPoint(dx, dy))));
        return lightest;
    }
    // The lightest grey level in a box given in fractions of the radius from the centre.
    int lightestIn(double left, double top, double width, double height) const
    {
        const double r = kSide / 2.0 - 1;
        // The box is given as offsets from the centre in radii, with top growing downward, so a
        // top of 0.18 lies below the centre.
        const QRect box(int(kSide / 2.0 + left * r), int(kSide / 2.0 + top * r), int(width * r), int(height * r));
        int lightest = 0;
        for (int x = box.left(); x <= box.right(); ++x)
            for (int y = box.top(); y <= box.bottom(); ++y)
                lightest = std::max(lightest, qGray(image.pixel(x, y)));
        return lightest;
    }
    QImage image;
};

// Two colours match when each of their channels is within the tolerance.
bool near(const QColor& a, const QColor& b, int tolerance = 40)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance
        && std::abs(a.blue() - b.blue()) <= tolerance;
}

} // namespace

class TestDialGauge : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void angles_data();
    void angles();
    void valueThroughItsMask_data();
    void valueThroughItsMask();
    void refusesAMaskItCannotWrite();
    void twoSectionsOnly();
    void needlePointsAtTheValue();
    void sectionsShowByOpacity();
    void thresholdOverTheArc();
    void ticksAtTheDivisions();
    void dialTextUnderTheCentre();
    void tooSmallToDraw();
};

void TestDialGauge::angles_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("angle");
    // The scale runs clockwise over 270 degrees, from 225 down to -45. Half of 6000 is 3000, which
    // lands at 90, straight up.
    QTest::newRow("minimum") << 0.0 << 225.0;
    QTest::newRow("middle") << 3000.0 << 90.0;
    QTest::newRow("maximum") << 6000.0 << -45.0;
    // Values outside 0 to the maximum are pinned to the ends of the scale.
    QTest::newRow("below the scale") << -500.0 << 225.0;
    QTest::newRow("beyond the scale") << 9000.0 << -45.0;
}

void TestDialGauge::angles()
{
    QFETCH(double, value);
    QFETCH(double, angle);
    DialGauge g;
    g.setMaximum(6000);
    QCOMPARE(g.angleOf(value), angle);

    DialGauge empty;
    empty.setMaximum(0);
    QCOMPARE(empty.angleOf(value), 225.0);   // no range: the needle rests at the start
}

void TestDialGauge::valueThroughItsMask_data()
{
    QTest::addColumn<QString>("mask");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    // The mask fixes how many digits are written: 850 under 0000 gains a leading zero, and 5 under
    // 00.0 becomes 05.0.
    QTest::newRow("engine speed") << "0000" << 850.0 << "0850";
    QTest::newRow("oil temperature") << "00.0" << 85.25 << "85.3";
    QTest::newRow("oil temperature, one digit") << "00.0" << 5.0 << "05.0";
}

void TestDialGauge::valueThroughItsMask()
{
    QFETCH(QString, mask);
    QFETCH(double, value);
    QFETCH(QString, text);
    DialGauge g;
    g.setValueFormat(mask);
    g.setValue(value);
    QCOMPARE(g.valueText(), text);
}

void TestDialGauge::refusesAMaskItCannotWrite()
{
    DialGauge g;
    g.setValueFormat(QStringLiteral("0000"));
    // A mask it cannot write throws invalid_argument, and the mask set before stays in place.
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, g.setValueFormat(QStringLiteral("#,##0")));
    QCOMPARE(g.valueFormat(), QStringLiteral("0000"));
}

void TestDialGauge::twoSectionsOnly()
{
    DialGauge g;
    // The section fields go in this order: colour, start value, end value, opacity, inner margin.
    // sectionsShowByOpacity uses the same order.
    g.setSection(1, {Qt::blue, 10, 20, 230, 100});
    QCOMPARE(g.section(1).color, QColor(Qt::blue));
    QCOMPARE(g.section(1).innerMargin, 100);
    // Only indexes 0 and 1 exist. Any other index throws out_of_range, both when reading and when
    // writing.
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, g.section(2));
    QVERIFY_THROWS_EXCEPTION(std::out_of_range, g.setSection(-1, {}));
}

void TestDialGauge::needlePointsAtTheValue()
{
    DialGauge g;
    g.setMaximum(100);
    g.setValue(50);   // straight up
    const Picture up(g);
    // Halfway along the radius the upward needle shows its colour, while the same radius at 0
    // degrees does not.
    QVERIFY(near(up.at(90, 0.5), kNeedle));
    QVERIFY(!near(up.at(0, 0.5), kNeedle));

    g.setValue(100);
    const Picture right(g);
    QVERIFY(near(right.at(-45, 0.5), kNeedle));
    QVERIFY(!near(right.at(90, 0.5), kNeedle));
}

void TestDialGauge::sectionsShowByOpacity()
{
    DialGauge g;
    g.setMaximum(100);
    g.setValue(100);
    g.setSection(0, {QColor(0, 0, 255), 0, 50, 0, 250});
    const double inBand = g.angleOf(25);
    // With opacity 0, the band from 0 to 50 does not show even at 25, 0.72 of the radius out.
    QVERIFY(!near(Picture(g).at(inBand, 0.72), QColor(0, 0, 255)));

    g.setSection(0, {QColor(0, 0, 255), 0, 50, 255, 250});
    const Picture shown(g);
    QVERIFY(near(shown.at(inBand, 0.72), QColor(0, 0, 255)));
    QVERIFY(!near(shown.at(g.angleOf(75), 0.72), QColor(0, 0, 255)));
    // Its inner margin: a quarter of the radius in from the scale's edge, no further.
    QVERIFY(!near(shown.at(inBand, 0.55), QColor(0, 0, 255)));
}

void TestDialGauge::thresholdOverTheArc()
{
    DialGauge g;
    g.setMaximum(6000);
    g.setArcColor(Qt::red);
    g.setThresholdColor(QColor(0, 255, 0));
    g.setThresholdEndValue(3000);
    const Picture p(g);
    // At 0.855 of the radius the arc is drawn in the threshold colour up to the threshold end at
    // 3000, and in the arc colour past it.
    QVERIFY(near(p.at(g.angleOf(1000), 0.855), QColor(0, 255, 0)));
    QVERIFY(near(p.at(g.angleOf(5000), 0.855), QColor(255, 0, 0)));
}

// A division's tick reaches in past the subdivisions' ticks, light on the dark face.
void TestDialGauge::ticksAtTheDivisions()
{
    DialGauge g;
    g.setMaximum(100);
    g.setValue(0);
    g.setSubdivisionCount(1);
    g.setDivisionCount(4);
    const Picture four(g);
    g.setDivisionCount(3);
    const Picture three(g);
    // With four divisions, 25, 50 and 75 carry division ticks that reach in to 0.78 of the radius.
    // With three divisions they do not, but 33.3 does.
    for (const double v : {25.0, 50.0, 75.0}) {
        QVERIFY2(four.lightestNear(g.angleOf(v), 0.78) > 180, qPrintable(QString::number(v)));
        QVERIFY2(three.lightestNear(g.angleOf(v), 0.78) < 120, qPrintable(QString::number(v)));
    }
    QVERIFY(three.lightestNear(g.angleOf(100.0 / 3), 0.78) > 180);
}

void TestDialGauge::dialTextUnderTheCentre()
{
    DialGauge g;
    g.setMaximum(100);
    g.setValue(50);   // the needle points up, away from the text
    const Picture empty(g);
    g.setDialText(QStringLiteral("rpm"));
    const Picture written(g);
    // The box is 0.6 radii wide and runs from 0.18 to 0.34 radii below the centre. It stays dark
    // without dial text and turns light with it.
    QVERIFY(empty.lightestIn(-0.3, 0.18, 0.6, 0.16) < 120);
    QVERIFY(written.lightestIn(-0.3, 0.18, 0.6, 0.16) > 150);
}

void TestDialGauge::tooSmallToDraw()
{
    DialGauge g;
    g.resize(6, 6);
    // Even at 6 x 6 the gauge must still give a picture rather than a null one.
    QVERIFY(!g.grab().isNull());
}

QTEST_MAIN(TestDialGauge)
#include "tst_DialGauge.moc"
