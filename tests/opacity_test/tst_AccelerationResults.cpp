// One acceleration measured on its own, on the real screen against the
// simulated instruments: the number each measurement gives back for each way
// it can end, on which the test measures the same acceleration again (1) or
// goes on to judge it (0), and what it stores.
#include "WholeTestStation.h"

#include "Preconditions.h"

namespace {

enum class End { Stored, Invalid, Stopped, Failed };

} // namespace

Q_DECLARE_METATYPE(End)

class TestAccelerationResults : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void numberedByHowItEnds_data();
    void numberedByHowItEnds();
};

void TestAccelerationResults::numberedByHowItEnds_data()
{
    QTest::addColumn<bool>("typed");   // DIAGRAMMA_OPA_E, else DIAGRAMMA_OPA_F_D
    QTest::addColumn<End>("end");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("shown");   // the message line at the end
    const QString invalid = QStringLiteral("Accelerata non valida.");
    QTest::newRow("measured speed, stored") << false << End::Stored << 0 << "Portare il motore al minimo dei giri.";
    QTest::newRow("measured speed, not valid") << false << End::Invalid << 1 << invalid;
    QTest::newRow("measured speed, stopped") << false << End::Stopped << 1 << invalid;
    QTest::newRow("measured speed, exchange failed") << false << End::Failed << 0 << "Accelerare oltre 3200 giri";
    QTest::newRow("typed speed, stored") << true << End::Stored << 0
                                         << "Inserire manualmente il regime giri raggiunto";
    QTest::newRow("typed speed, not valid") << true << End::Invalid << 1 << "Accelerata non valida";
    QTest::newRow("typed speed, stopped") << true << End::Stopped << 0
                                          << "Inserire manualmente il regime giri raggiunto";
    QTest::newRow("typed speed, exchange failed") << true << End::Failed << 0 << "Accelerare oltre 3500 giri";
}

void TestAccelerationResults::numberedByHowItEnds()
{
    QFETCH(bool, typed);
    QFETCH(End, end);
    QFETCH(int, result);
    QFETCH(QString, shown);
    WholeTestStation t;
    if (!t.ready())
        QSKIP_UNLESS_REQUIRED(kestrova_test::kNoPseudoTerminal);
    SimEngine::Script engine = t.engine->script();
    engine.peaks = {2.0};
    engine.pedalDelayMs = 24 * 3600 * 1000;   // the pedal goes down when the operator is told
    if (end == End::Invalid && !typed)
        engine.peakRpm = 3000;   // never at the threshold: out of time after 120 s
    t.engine->setScript(engine);
    QVERIFY(t.open());
    if (typed) {
        t.typeManually(Qt::Key_F1, QStringLiteral("1500"));
        QCOMPARE(t.control<QComboBox>("comboRPM")->currentText(), QStringLiteral("MANUALE"));
    }
    // As the test leaves the screen when it announces its first acceleration.
    TFORMDISPLAYGASAUTO& screen = *t.screen;
    screen.inizioprovaopa = true;
    screen.numeroGiriMax = 3500;
    screen.NumGiriMotoreMinMis = 1000;
    screen.numAccelerate = 1;

    switch (end) {
    case End::Stored:
        t.engine->pressPedal();
        if (typed)
            t.clock.after(2000, [&] { t.typeManually(Qt::Key_F1, QStringLiteral("3300")); });
        break;
    case End::Invalid:
        if (typed)   // the operator switches back to the counter: no speed is typed any more
            t.clock.after(1000, [&] { QVERIFY(t.pickSpeedSource(QStringLiteral("AUTOMATICO"))); });
        else
            t.engine->pressPedal();
        break;
    case End::Stopped:
        t.clock.after(1000, [&] { t.press(Qt::Key_F5); });
        break;
    case End::Failed:
        WholeTestStation::silentFrom(t.station.opa, 0, "VA", 2);
        break;
    }

    const int got = typed ? screen.DIAGRAMMA_OPA_E() : screen.DIAGRAMMA_OPA_F_D(screen.contagiriinterno);

    QVERIFY(!t.gaveUp);
    QCOMPARE(got, result);
    QCOMPARE(t.caption("MESSAGGIOOPERATOREOPA"), shown);
    QCOMPARE(screen.inizioprovaopa, end == End::Stored || end == End::Invalid);
    QCOMPARE(t.station.messages, end == End::Failed ? QStringList{"Nessuna risposta dal comando"} : QStringList());
    // Only a stored acceleration has a pair.
    QCOMPARE(screen.valoriopa[1].opacita > 0, end == End::Stored);
    QCOMPARE(screen.valoriopa[1].giri, end == End::Stored ? 3300.0 : 0.0);
}

QTEST_MAIN(TestAccelerationResults)
#include "tst_AccelerationResults.moc"
