// Pictures of the test screen as a whole test runs: the idle and target
// bands of the speed gauge, the live rows, the operator's question, and the
// summary with each kind of ending. Kept beside the test program for review.
#include "Preconditions.h"
#include "WholeTestStation.h"

#include "DialGauge.h"

#include <QDir>

namespace {

QString pictureFolder()
{
    // mkpath also succeeds when the folder already exists, so every call can create it.
    const QString dir = QCoreApplication::applicationDirPath() + QLatin1String("/layout-screens");
    QDir().mkpath(dir);
    return dir;
}

// The screen at its design size, saved as test-sequence-<name>.png.
bool snap(WholeTestStation& t, const QString& name)
{
    // grab renders the screen at its current size. A null picture or a failed save returns false,
    // so only pictures that were written are listed.
    const QPixmap picture = t.screen->grab();
    return !picture.isNull()
        && picture.save(pictureFolder() + QLatin1String("/test-sequence-") + name + QLatin1String(".png"));
}

} // namespace

class TestSequencePictures : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void duringTheTest();
    void summaries_data();
    void summaries();
};

void TestSequencePictures::duringTheTest()
{
    WholeTestStation t;
    if (!t.ready())
        QSKIP_UNLESS_REQUIRED(kestrova_test::kNoPseudoTerminal);
    t.setPeaks({2.0, 2.6, 1.0, 3.0, 3.0, 3.0, 3.0, 3.0, 3.0});
    QVERIFY(t.open());
    t.screen->showNormal();
    t.screen->resize(800, 600);
    QStringList saved;
    double idleBandEnd = 0;
    double targetBandStart = 0;
    // Each callback runs while its named prompt is on screen, so the gauge bands and the picture
    // belong to that step.
    t.when(QStringLiteral("Mantenere il minimo per 2 s"), [&] {
        // The end of band 0 and the start of band 1 are compared after the run, with 1000 and
        // 3200.
        idleBandEnd = child<DialGauge>(*t.screen, "COMPASSRPMOPA")->section(0).endValue;
        if (snap(t, QStringLiteral("idle")))
            saved << QStringLiteral("idle");
    }, 2);
    t.when(QStringLiteral("Mantenere costante numero giri"), [&] {
        targetBandStart = child<DialGauge>(*t.screen, "COMPASSRPMOPA")->section(1).startValue;
        if (snap(t, QStringLiteral("at-speed")))
            saved << QStringLiteral("at-speed");
    }, 3);
    t.when(QStringLiteral("1ª accelerata"), [&] {
        if (snap(t, QStringLiteral("cleaning-discarded")))
            saved << QStringLiteral("cleaning-discarded");
    }, 2);
    t.when(QStringLiteral("Esito negativo"), [&] {
        if (snap(t, QStringLiteral("question")))
            saved << QStringLiteral("question");
        // Answering N to the question leads to the negative summary.
        t.press(Qt::Key_N);
    }, 1, 500);

    t.press(Qt::Key_F5);

    // The list shows that each prompt was reached, and in this order.
    QCOMPARE(saved, QStringList({"idle", "at-speed", "cleaning-discarded", "question"}));
    QCOMPARE(idleBandEnd, 1000.0);
    QCOMPARE(targetBandStart, 3200.0);
    QCOMPARE(t.caption("ESITOFINALE"), QStringLiteral("NEGATIVO"));
    QVERIFY(snap(t, QStringLiteral("summary-negative")));
}

void TestSequencePictures::summaries_data()
{
    QTest::addColumn<QList<double>>("peaks");
    QTest::addColumn<QString>("verdict");
    QTest::newRow("positive") << QList<double>{2.0, 2.5, 2.4} << "POSITIVO";
    // The stopped row has an empty verdict: F5 at the idle prompt stops the test before any result
    // is written.
    QTest::newRow("stopped") << QList<double>{2.0, 2.4} << "";
}

void TestSequencePictures::summaries()
{
    QFETCH(QList<double>, peaks);
    QFETCH(QString, verdict);
    WholeTestStation t;
    if (!t.ready())
        QSKIP_UNLESS_REQUIRED(kestrova_test::kNoPseudoTerminal);
    t.setPeaks(peaks);
    // The hook is registered only for the stopped row, and before open.
    if (verdict.isEmpty())
        t.when(QStringLiteral("Mantenere il minino per 3 s"), [&] { t.press(Qt::Key_F5); }, 3, 1000);
    QVERIFY(t.open());
    t.screen->showNormal();
    t.screen->resize(800, 600);

    t.press(Qt::Key_F5);

    QCOMPARE(t.caption("ESITOFINALE"), verdict);
    // Pictures are named after the data tag, so they come out as summary-positive and
    // summary-stopped.
    QVERIFY(snap(t, QLatin1String("summary-") + QLatin1String(QTest::currentDataTag())));
}

QTEST_MAIN(TestSequencePictures)
#include "tst_SequencePictures.moc"
