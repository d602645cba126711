// A line that fills during a whole test: the opacimeter stops reading it while
// the engine accelerates. The failed write shows its box, the run ends as a
// stopped one once the line reads again, and the next test on the same screen
// runs to its verdict.
#include "WholeTestStation.h"

#include "Preconditions.h"

class TestWholeTestFullLine : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void fullLineDuringAnAccelerationThenAGoodTest();
};

void TestWholeTestFullLine::fullLineDuringAnAccelerationThenAGoodTest()
{
    WholeTestStation t;
    if (!t.ready())
        QSKIP_UNLESS_REQUIRED(kestrova_test::kNoPseudoTerminal);
    // The run that fails takes the first two peaks; the next one a positive cleaning run.
    t.setPeaks({2.0, 2.5, 2.0, 2.5, 2.4});
    InstrumentSim& opacimeter = t.station.opa;
    bool filled = false;
    t.when(QStringLiteral("Accelerare oltre 3200 giri"), [&] { filled = opacimeter.fillLine(); }, 2);
    // The line reads again while the operator reads the box; then OK.
    QStringList boxes;
    const ScopedPromptHandler operatorPressesOk([&](const PromptRequest& box) {
        boxes << box.text;
        opacimeter.releaseLine();
        return QMessageBox::Ok;
    });
    QVERIFY(t.open());

    t.press(Qt::Key_F5);

    QVERIFY(filled);
    QVERIFY(!t.gaveUp);
    QCOMPARE(boxes, QStringList(QStringLiteral("Errore durante l'invio sulla porta \\\\.\\")
                                + opacimeter.portPath()));
    QVERIFY(!t.control<QWidget>("PANELRIEPILOGO")->isHidden());
    QCOMPARE(t.caption("ESITOFINALE"), QString());
    QVERIFY(t.showedInOrder({"2ª accelerata di pulizia.", "Accelerare oltre 3200 giri", "PROVA INTERROTTA"}));

    t.press(Qt::Key_F1);   // "[F1]Ripeti"
    t.press(Qt::Key_F5);

    QVERIFY(!t.gaveUp);
    QVERIFY(!t.clock.stalled());
    QCOMPARE(boxes.size(), 1);
    QVERIFY(!t.control<QWidget>("PANELRIEPILOGO")->isHidden());
    QCOMPARE(t.caption("ESITOFINALE"), QStringLiteral("POSITIVO"));
    QCOMPARE(t.screen->numAccelerate, 3);
    QCOMPARE(t.caption("ACCELERATA3"), QStringLiteral("2.40"));
}

QTEST_MAIN(TestWholeTestFullLine)
#include "tst_WholeTestFullLine.moc"
