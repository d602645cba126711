/*
 * Tests a panel made of a caption label above a value label. The panel fits both labels to its
 * height, sets the value label's colours from a numeric state, and greys the value's font when it
 * is made inactive. The tests drive it through its setters and through setProperty, and read the
 * labels back through read-only accessors. Hidden panels get no resize events, so fitting is
 * called by hand on them; on a shown panel it follows resize. Order matters: a state set after
 * setAttivo(false) overwrites the grey font colour while attivo stays false.
 */
#include "NumDisplay.h"

#include <QtTest>

class TestNumDisplay : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fittingFollowsHeight_data();
    void fittingFollowsHeight();
    void refitsOnResize();
    void stateColours_data();
    void stateColours();
    void otherStatesLeaveValueAlone_data();
    void otherStatesLeaveValueAlone();
    void attivoFalseGreysOnceOnly();
    void attivoTrueRestoresColourEveryTime();
    void stateAfterAttivoFalseWins();
    void freshPanel();
    void formPropertiesApply();
    void labelsAreTheOwnedChildren();
};

using Colours = std::tuple<QColor, QColor, QColor>;

// Packs the three colours into a tuple, so a single QCOMPARE checks them all and prints them
// together.
static Colours coloursOf(const LbStaticText* l)
{
    return {l->color(), l->fontColor(), l->lightColor()};
}

void TestNumDisplay::fittingFollowsHeight_data()
{
    QTest::addColumn<int>("panelHeight");
    QTest::addColumn<int>("captionHeight");
    QTest::addColumn<int>("captionFont");
    QTest::addColumn<int>("valueHeight");
    QTest::addColumn<int>("valueFont");
    // Value label = panel - 2 px of inset - caption; fonts 70 % and 80 %, halves to even.
    QTest::newRow("97: as designed") << 97 << 32 << 22 << 63 << 50;
    // The caption is 75 / 3 = 25 and the value is 75 - 2 - 25 = 48. The caption font is 0.7 x 25 =
    // 17.5, which rounds to the even 18. The value font is 0.8 x 48 = 38.4, which gives 38.
    QTest::newRow("75: 17.5 tie goes up to 18") << 75 << 25 << 18 << 48 << 38;
    // The caption is 225 / 3 = 75 and the value is 225 - 2 - 75 = 148. The caption font is 0.7 x
    // 75 = 52.5, which rounds to the even 52. The value font is 0.8 x 148 = 118.4, which gives
    // 118.
    QTest::newRow("225: 52.5 tie goes down to 52") << 225 << 75 << 52 << 148 << 118;
    // Integer 2 / 3 gives a caption of 0, and the value gets 2 - 2 - 0 = 0. Both fonts would be 0,
    // so they are held at 1.
    QTest::newRow("2: fonts never below 1 px") << 2 << 0 << 1 << 0 << 1;
}

void TestNumDisplay::fittingFollowsHeight()
{
    QFETCH(int, panelHeight);
    QFETCH(int, captionHeight);
    QFETCH(int, captionFont);
    QFETCH(int, valueHeight);
    QFETCH(int, valueFont);

    TNumDisplay panel;
    panel.resize(150, panelHeight);   // hidden: no resize event, so fit by hand
    panel.fitLabels();
    // A 1 px inset all round gives a width of 150 - 2 = 148, and the value label starts right
    // under the caption.
    QCOMPARE(panel.lbTesto()->geometry(), QRect(1, 1, 148, captionHeight));
    QCOMPARE(panel.lbValore()->geometry(), QRect(1, 1 + captionHeight, 148, valueHeight));
    QCOMPARE(panel.lbTesto()->font().pixelSize(), captionFont);
    QCOMPARE(panel.lbValore()->font().pixelSize(), valueFont);
}

void TestNumDisplay::refitsOnResize()
{
    // The panel is shown inside a parent window so that it receives real resize events.
    QWidget window;
    auto* panel = new TNumDisplay(&window);
    panel->setGeometry(0, 0, 150, 97);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // 50 is the value font for a height of 97, so the panel was fitted when it was shown, without
    // any call to fitLabels.
    QCOMPARE(panel->lbValore()->font().pixelSize(), 50);

    // A resize alone refits the labels to the fonts of the 225 row.
    panel->resize(150, 225);
    QCOMPARE(panel->lbTesto()->font().pixelSize(), 52);
    QCOMPARE(panel->lbValore()->font().pixelSize(), 118);
}

void TestNumDisplay::stateColours_data()
{
    QTest::addColumn<int>("stato");
    QTest::addColumn<QColor>("color");
    QTest::addColumn<QColor>("fontColor");
    QTest::addColumn<QColor>("lightColor");
    QTest::newRow("1 grey") << 1 << QColor(202, 202, 202) << QColor(0, 0, 0) << QColor(255, 255, 255);
    QTest::newRow("2 green") << 2 << QColor(0, 128, 0) << QColor(255, 255, 255) << QColor(0, 185, 0);
    QTest::newRow("3 red") << 3 << QColor(255, 0, 0) << QColor(255, 255, 0) << QColor(255, 102, 102);
    QTest::newRow("4 yellow") << 4 << QColor(255, 255, 0) << QColor(0, 0, 0) << QColor(255, 255, 206);
}

void TestNumDisplay::stateColours()
{
    QFETCH(int, stato);
    QFETCH(QColor, color);
    QFETCH(QColor, fontColor);
    QFETCH(QColor, lightColor);

    TNumDisplay panel;
    // Start from another state so every colour has to change.
    panel.setStato(stato == 3 ? 2 : 3);
    panel.setStato(quint8(stato));
    QCOMPARE(panel.stato(), quint8(stato));
    // Only the value label takes the state colours. A valid state also turns both labels to the
    // Modern style.
    QCOMPARE(coloursOf(panel.lbValore()), Colours(color, fontColor, lightColor));
    QCOMPARE(panel.lbValore()->style(), LbStaticText::Modern);
    QCOMPARE(panel.lbTesto()->style(), LbStaticText::Modern);
}

void TestNumDisplay::otherStatesLeaveValueAlone_data()
{
    QTest::addColumn<int>("stato");
    // States outside 1 to 4, up to quint8's 255, are stored but change nothing else.
    for (int s : {0, 5, 7, 255})
        QTest::newRow(qPrintable(QString::number(s))) << s;
}

void TestNumDisplay::otherStatesLeaveValueAlone()
{
    QFETCH(int, stato);
    TNumDisplay panel;
    LbStaticText* value = panel.lbValore();
    // Distinct colours set beforehand show that nothing was written over them.
    value->setColor(Qt::cyan);
    value->setFontColor(Qt::magenta);
    value->setLightColor(Qt::darkRed);

    panel.setStato(quint8(stato));
    QCOMPARE(panel.stato(), quint8(stato));
    QCOMPARE(coloursOf(value), Colours(Qt::cyan, Qt::magenta, Qt::darkRed));
    QCOMPARE(value->style(), LbStaticText::Normal);
    QCOMPARE(panel.lbTesto()->style(), LbStaticText::Modern);
}

void TestNumDisplay::attivoFalseGreysOnceOnly()
{
    TNumDisplay panel;
    // The grey is written only when attivo goes from true to false.
    panel.setAttivo(false);
    QCOMPARE(panel.lbValore()->fontColor(), QColor(103, 103, 103));

    // Already false: the colour someone set in between stays.
    panel.lbValore()->setFontColor(Qt::red);
    panel.setAttivo(false);
    QCOMPARE(panel.attivo(), false);
    QCOMPARE(panel.lbValore()->fontColor(), QColor(Qt::red));
}

void TestNumDisplay::attivoTrueRestoresColourEveryTime()
{
    TNumDisplay panel;
    // attivoColor is the font colour that setAttivo(true) writes back on every call.
    panel.setAttivoColor(Qt::blue);
    panel.setAttivo(false);
    panel.setAttivo(true);
    QCOMPARE(panel.lbValore()->fontColor(), QColor(Qt::blue));

    // Already true: written again all the same.
    panel.lbValore()->setFontColor(Qt::red);
    panel.setAttivo(true);
    QCOMPARE(panel.lbValore()->fontColor(), QColor(Qt::blue));
}

void TestNumDisplay::stateAfterAttivoFalseWins()
{
    TNumDisplay panel;
    panel.setAttivo(false);
    // State 2 writes a white font over the grey, and attivo is not updated to match.
    panel.setStato(2);
    QCOMPARE(panel.lbValore()->fontColor(), QColor(255, 255, 255));
    QCOMPARE(panel.attivo(), false);
}

void TestNumDisplay::freshPanel()
{
    TNumDisplay panel;
    // A default LbStaticText is the reference, so the check does not depend on what its defaults
    // are.
    const LbStaticText plain;
    QCOMPARE(panel.stato(), quint8(0));
    QCOMPARE(panel.attivo(), true);
    QCOMPARE(panel.attivoColor(), QColor(Qt::black));
    QCOMPARE(panel.tag(), 0);
    QCOMPARE(coloursOf(panel.lbValore()), coloursOf(&plain));
    QCOMPARE(coloursOf(panel.lbTesto()), Colours(QColor(0, 0, 64), QColor(Qt::white), QColor(0, 64, 128)));
    QCOMPARE(panel.lbTesto()->alignment(), Qt::Alignment(Qt::AlignCenter));
    QCOMPARE(panel.lbValore()->alignment(), Qt::Alignment(Qt::AlignCenter));
}

// A form description sets these through setProperty after construction.
void TestNumDisplay::formPropertiesApply()
{
    TNumDisplay panel;
    // setProperty returns true only for declared properties; a false would mean the form
    // description cannot set that value.
    QVERIFY(panel.setProperty("stato", 1));
    QVERIFY(panel.setProperty("attivoColor", QColor(Qt::black)));
    QVERIFY(panel.setProperty("tag", 99));
    QVERIFY(panel.setProperty("testoCaption", QStringLiteral("Giri motore")));
    QVERIFY(panel.setProperty("valoreCaption", QStringLiteral("0000")));

    QCOMPARE(panel.stato(), quint8(1));
    // State 1 given as a property greys the background just as setStato(1) does.
    QCOMPARE(panel.lbValore()->color(), QColor(202, 202, 202));
    QCOMPARE(panel.tag(), 99);
    QCOMPARE(panel.lbTesto()->caption(), QStringLiteral("Giri motore"));
    QCOMPARE(panel.lbValore()->caption(), QStringLiteral("0000"));
}

void TestNumDisplay::labelsAreTheOwnedChildren()
{
    TNumDisplay panel;
    QCOMPARE(panel.findChild<LbStaticText*>(QStringLiteral("VALORE")), panel.lbValore());
    QCOMPARE(panel.findChild<LbStaticText*>(QStringLiteral("TESTO")), panel.lbTesto());
    QCOMPARE(panel.lbValore()->parentWidget(), &panel);
    // Only read accessors: neither label can be swapped from outside.
    const QMetaObject* mo = panel.metaObject();
    // -1 means there is no property by that name, so a form description cannot replace either
    // label.
    QCOMPARE(mo->indexOfProperty("lbValore"), -1);
    QCOMPARE(mo->indexOfProperty("lbTesto"), -1);
}

QTEST_MAIN(TestNumDisplay)
#include "tst_NumDisplay.moc"
