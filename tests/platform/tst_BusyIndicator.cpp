#include "BusyIndicator.h"

#include <QtTest>

class TestBusyIndicator : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void turnsOnlyWhileActiveAndShown();
    void showsWhereTheBrightBlockIs();
    void ringWithFewBlocksStillTurns();
};

namespace {

QImage picture(BusyIndicator& indicator)
{
    return indicator.grab().toImage();
}

} // namespace

void TestBusyIndicator::turnsOnlyWhileActiveAndShown()
{
    QWidget window;
    window.resize(100, 100);
    auto* indicator = new BusyIndicator(&window);
    indicator->setGeometry(10, 10, 60, 60);
    indicator->setInterval(10);

    // Active but never shown: nothing turns.
    indicator->setActive(true);
    QVERIFY(!indicator->isTurning());

    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(indicator->isTurning());
    QTRY_VERIFY_WITH_TIMEOUT(indicator->step() >= 2, 5000);

    // Hidden with its window: it stops where it was.
    window.hide();
    QVERIFY(!indicator->isTurning());
    const int stoppedAt = indicator->step();
    QTest::qWait(50);
    QCOMPARE(indicator->step(), stoppedAt);

    // Shown again it goes on; switched off it stops although shown.
    window.show();
    QVERIFY(indicator->isTurning());
    indicator->setActive(false);
    QVERIFY(!indicator->isTurning());
}

void TestBusyIndicator::showsWhereTheBrightBlockIs()
{
    QWidget window;
    auto* indicator = new BusyIndicator(&window);
    indicator->resize(64, 64);
    indicator->setInterval(10);

    // Switched off, every block is equally faint: the picture has no bright part.
    const QImage idle = picture(*indicator);
    indicator->setActive(true);
    const QImage first = picture(*indicator);
    QVERIFY(first != idle);

    // Hidden again after a few steps, it holds still: its picture shows another bright block.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY_WITH_TIMEOUT(indicator->step() != 0, 5000);
    window.hide();
    QVERIFY(picture(*indicator) != first);
}

void TestBusyIndicator::ringWithFewBlocksStillTurns()
{
    QWidget window;
    auto* indicator = new BusyIndicator(&window);
    indicator->resize(30, 30);
    indicator->setBlocks(1);   // taken as the smallest ring, three blocks
    QCOMPARE(indicator->blocks(), 3);
    indicator->setInterval(10);
    indicator->setActive(true);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY_WITH_TIMEOUT(indicator->step() == 2, 5000);
    QTRY_VERIFY_WITH_TIMEOUT(indicator->step() == 0, 5000);
}

QTEST_MAIN(TestBusyIndicator)
#include "tst_BusyIndicator.moc"
