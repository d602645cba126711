// The port-search window on its own.
#include "BusyIndicator.h"
#include "FormRicercaSeriale.h"
#include "LbButton.h"
#include "LibMctcNet.h"

#include <QLabel>
#include <QScreen>
#include <QtTest>

// Every test builds its own TFORMRICERCASERIALE, so no text, link or visibility carries over from
// one test to the next.
class TestFormRicercaSeriale : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void textOfEachState_data();
    void textOfEachState();
    void otherStatesLeaveTheText();
    void borderlessWhiteCentredOnTop();
    void annullaRicercaStopsTheLinkInHandOnly();
};

// CHANGE's first argument picks one of six messages, 0 to 5, each with the port name put into the
// text; the speed and the last argument appear in none of them.
void TestFormRicercaSeriale::textOfEachState_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("text");
    QTest::newRow("0") << 0 << "Settaggio porta COM3 in corso...";
    QTest::newRow("1") << 1 << "Apertura della porta COM3 in corso...";
    QTest::newRow("2") << 2 << "Ricerca apparecchiatura sulla porta COM3 in corso...";
    QTest::newRow("3") << 3 << "Apparecchiatura trovata sulla porta COM3";
    QTest::newRow("4") << 4 << "Apparecchiatura non trovata sulla porta COM3";
    QTest::newRow("5") << 5 << "Apertura della COM3 non riusita";
}

void TestFormRicercaSeriale::textOfEachState()
{
    QFETCH(int, state);
    QFETCH(QString, text);
    TFORMRICERCASERIALE window;
    window.CHANGE(state, "COM3", "9600", "1");
    QCOMPARE(window.TESTO->text(), text);
}

// After state 2 sets a message, the out-of-range states -2, -1, 6 and 7 must leave it untouched,
// which is why those calls pass COM4 while the check still expects COM3.
void TestFormRicercaSeriale::otherStatesLeaveTheText()
{
    TFORMRICERCASERIALE window;
    window.CHANGE(2, "COM3", "9600", "1");
    for (int state : {-2, -1, 6, 7})
        window.CHANGE(state, "COM4", "9600", "1");
    QCOMPARE(window.TESTO->text(), "Ricerca apparecchiatura sulla porta COM3 in corso...");
}

void TestFormRicercaSeriale::borderlessWhiteCentredOnTop()
{
    TFORMRICERCASERIALE window;
    QCOMPARE(window.objectName(), "FORMRICERCASERIALE");
    QVERIFY(window.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(window.windowFlags() & Qt::WindowStaysOnTopHint);
    QCOMPARE(window.size(), QSize(511, 137));
    QCOMPARE(window.palette().color(QPalette::Window), QColor(Qt::white));
    QCOMPARE(window.TESTO->font().pixelSize(), 16);
    QVERIFY(window.TESTO->alignment() & Qt::AlignVCenter);
    QVERIFY(!window.isVisible());
    // The spinner turns only while the window is shown: idle after construction, turning once
    // exposed, stopped again by hide().
    QVERIFY(!window.AdvCircularProgress1->isTurning());

    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.geometry().center(), window.screen()->availableGeometry().center());
    QVERIFY(window.AdvCircularProgress1->isTurning());
    window.hide();
    QVERIFY(!window.AdvCircularProgress1->isTurning());
}

void TestFormRicercaSeriale::annullaRicercaStopsTheLinkInHandOnly()
{
    TFORMRICERCASERIALE window;
    auto link = std::make_unique<TCONNECTAPPA>();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // No search: the button does nothing.
    QTest::mouseClick(window.LbButton1, Qt::LeftButton);
    QVERIFY(!link->StopRicerca);

    // Once setLink() is given the object, a click sets its StopRicerca flag.
    window.setLink(link.get());
    QTest::mouseClick(window.LbButton1, Qt::LeftButton);
    QVERIFY(link->StopRicerca);

    // A link freed meanwhile is not touched.
    link.reset();
    QCOMPARE(window.link(), nullptr);
    QTest::mouseClick(window.LbButton1, Qt::LeftButton);
}

QTEST_MAIN(TestFormRicercaSeriale)
#include "tst_FormRicercaSeriale.moc"
