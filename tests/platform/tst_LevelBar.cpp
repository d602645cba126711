/*
 * Tests LevelBar: the position is kept inside the range, and lowering the maximum pulls the
 * position down with it. The level steps up at 20 and 60 percent and again at full, and the fill
 * is painted in the colour set for the current level. Each test builds its own bar, so no state
 * passes between tests.
 */
#include "LevelBar.h"

#include <QtTest>

namespace {

// The colour a little inside the left end of the bar, half way down.
QColor fillAtLeft(LevelBar& bar)
{
    // A 200 x 24 bar sampled at (8, 12) is read eight pixels in from the left and at mid height,
    // which even a 10 % fill of 20 pixels covers.
    bar.resize(200, 24);
    const QImage image = bar.grab().toImage();
    return image.pixelColor(8, 12);
}

} // namespace

class TestLevelBar : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void positionStaysInTheRange_data();
    void positionStaysInTheRange();
    void narrowerRangeMovesThePosition();
    void levels_data();
    void levels();
    void fillTakesTheLevelColour();
};

void TestLevelBar::positionStaysInTheRange_data()
{
    QTest::addColumn<int>("asked");
    QTest::addColumn<int>("kept");
    QTest::newRow("below") << -25 << 0;
    QTest::newRow("inside") << 75 << 75;
    QTest::newRow("above") << 150 << 100;
}

void TestLevelBar::positionStaysInTheRange()
{
    QFETCH(int, asked);
    QFETCH(int, kept);
    LevelBar bar;
    // Starting from 50 means a clamped result can't be mistaken for an untouched default.
    bar.setPosition(50);
    bar.setPosition(asked);
    QCOMPARE(bar.position(), kept);
}

void TestLevelBar::narrowerRangeMovesThePosition()
{
    LevelBar bar;
    bar.setPosition(75);
    // The position 75 lies above the new maximum of 50, so it is expected to drop to 50, which is
    // 100 % of the narrower range.
    bar.setMaximum(50);
    QCOMPARE(bar.position(), 50);
    QCOMPARE(bar.percent(), 100);
}

void TestLevelBar::levels_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("level");
    // The rows sit on both sides of each step: 19 and 20 give levels 0 and 1, 59 and 60 give 1 and
    // 2, and only 100 reaches 3.
    QTest::newRow("empty") << 0 << 0;
    QTest::newRow("19 %") << 19 << 0;
    QTest::newRow("20 %") << 20 << 1;
    QTest::newRow("59 %") << 59 << 1;
    QTest::newRow("60 %") << 60 << 2;
    QTest::newRow("99 %") << 99 << 2;
    QTest::newRow("full") << 100 << 3;
}

void TestLevelBar::levels()
{
    QFETCH(int, position);
    QFETCH(int, level);
    LevelBar bar;
    bar.setPosition(position);
    QCOMPARE(bar.level(), level);
}

void TestLevelBar::fillTakesTheLevelColour()
{
    LevelBar bar;
    bar.setLevel0Color(QColor(255, 0, 0));
    bar.setLevel2Color(QColor(0, 0, 255));
    // Position 10 is in level 0 and 75 is in level 2. The checks only bound the main channels, so
    // shading or smoothing of the fill doesn't fail them.
    bar.setPosition(10);
    const QColor low = fillAtLeft(bar);
    QVERIFY2(low.red() > 200 && low.green() < 60 && low.blue() < 60, qPrintable(low.name()));
    bar.setPosition(75);
    const QColor high = fillAtLeft(bar);
    QVERIFY2(high.blue() > 200 && high.red() < 60, qPrintable(high.name()));
    bar.setPosition(0);
    const QColor empty = fillAtLeft(bar);   // the trough only
    // At position 0 nothing is filled, so the sample is the light trough and not either level
    // colour.
    QVERIFY2(empty.red() > 150 && empty.green() > 150 && empty.blue() > 150, qPrintable(empty.name()));
}

QTEST_MAIN(TestLevelBar)
#include "tst_LevelBar.moc"
