// The verdict step alone over its cases, the summary it leads to, and the
// status-bit test, on a screen with no instrument.
#include "TestScreenStation.h"

#include "LbStaticText.h"
#include "NumberText.h"

#include <cmath>

namespace {

enum class Answer { None, S, N, Stop };

struct Run {
    ScreenStation station;
    FakeTimebase clock;
    ScopedTimebase scopedClock{clock};
    std::unique_ptr<TFORMDISPLAYGASAUTO> screen = station.makeScreen();

    // The opacities of accelerations 1 to n, and the step run on them.
    void judge(const QList<double>& values, bool cleaning, Answer answer = Answer::None)
    {
        screen->LIMITEK = 2.5;
        screen->inizioprovaopa = true;
        screen->cleaningRun = cleaning;
        screen->numAccelerate = int(values.size());
        for (int i = 1; i <= values.size(); ++i)
            screen->valoriopa[i] = {values[i - 1], 3300};
        screen->runMean = -1;   // what an earlier step left
        clock.after(2000, [this, answer] {
            switch (answer) {
            case Answer::S: QTest::keyClick(screen.get(), Qt::Key_S); break;
            case Answer::N: QTest::keyClick(screen.get(), Qt::Key_N, Qt::ShiftModifier); break;
            case Answer::Stop: screen->inizioprovaopa = false; break;
            case Answer::None: break;
            }
        });
        screen->VERIFICA_ESITO();
    }
    QString caption(const char* name) { return child<LbStaticText>(*screen, name)->caption(); }
};

} // namespace

class TestVerdictStep : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void verdict_data();
    void verdict();
    void discardedCleaningRunLeavesNoMean();
    void summaryOfAVerdict_data();
    void summaryOfAVerdict();
    void summaryWithoutVerdictShowsNone();
    void statusBits_data();
    void statusBits();
};

void TestVerdictStep::verdict_data()
{
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<bool>("cleaning");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("expected");   // "+", "-" or "" (none)
    QTest::addColumn<double>("mean");        // -1: the earlier step's mean is kept
    const auto s = int(Answer::S), n = int(Answer::N), stop = int(Answer::Stop), none = int(Answer::None);
    using L = QList<double>;

    QTest::newRow("first") << L{9.0} << false << none << "" << -1.0;
    QTest::newRow("second") << L{9.0, 9.0} << false << none << "" << -1.0;
    QTest::newRow("second of the cleaning run") << L{1.0, 1.0} << true << none << "" << -1.0;
    QTest::newRow("cleaning run within the limit") << L{2.0, 2.5, 2.4} << true << none << "+" << 2.3;
    QTest::newRow("third at 1.5 K and above") << L{3.9, 3.8, 3.7} << false << none << "-" << 3.8;
    QTest::newRow("third at exactly 1.5 K") << L{3.75, 3.75, 3.75} << false << none << "" << 3.75;
    QTest::newRow("third summing to 1.5 K") << L{3.45, 4.58, 3.22} << false << none << "" << 3.75;
    QTest::newRow("third summing to K") << L{2.06, 2.24, 3.20} << false << none << "+" << 2.5;
    QTest::newRow("mean equal to K") << L{2.4, 2.5, 2.6} << false << none << "+" << 2.5;
    QTest::newRow("fourth within") << L{9, 2.5, 2.5, 2.4} << false << none << "+" << (2.5 + 2.5 + 2.4) / 3;
    QTest::newRow("fourth above") << L{9, 2.0, 2.6, 3.0} << false << none << "" << (2.0 + 2.6 + 3.0) / 3;
    QTest::newRow("fifth above") << L{9, 9, 9, 9, 9} << false << none << "" << 9.0;
    QTest::newRow("sixth within: no question") << L{9, 9, 9, 2, 2, 2} << false << none << "+" << 2.0;
    QTest::newRow("sixth above, N") << L{9, 9, 9, 3, 3, 3} << false << n << "-" << 3.0;
    QTest::newRow("sixth above, S") << L{9, 9, 9, 3, 3, 3} << false << s << "" << 3.0;
    QTest::newRow("sixth above, stopped") << L{9, 9, 9, 3, 3, 3} << false << stop << "" << 3.0;
    QTest::newRow("seventh above") << L{9, 9, 9, 9, 3, 3, 3} << false << none << "" << 3.0;
    const L sevenOpen = {3.0, 3.0, 3.6, 2.0, 2.0, 3.6, 2.0};
    QTest::newRow("eighth, the last three") << (sevenOpen.mid(0, 5) << 2.0 << 2.0 << 2.0) << false << none << "+" << 2.0;
    QTest::newRow("eighth, the last four") << (L(sevenOpen) << 2.0) << false << none << "+" << 2.4;
    QTest::newRow("eighth, none of them") << (L(sevenOpen) << 3.0) << false << none << "-" << 2.52;
}

void TestVerdictStep::verdict()
{
    QFETCH(QList<double>, values);
    QFETCH(bool, cleaning);
    QFETCH(int, answer);
    QFETCH(QString, expected);
    QFETCH(double, mean);
    Run run;

    run.judge(values, cleaning, Answer(answer));

    QCOMPARE(run.screen->ESITOPOSITIVO, expected == QLatin1String("+"));
    QCOMPARE(run.screen->ESITONEGATIVO, expected == QLatin1String("-"));
    QCOMPARE(run.screen->provaopaterminata, !expected.isEmpty());
    QVERIFY2(std::abs(run.screen->runMean - mean) < 1e-9, qPrintable(QString::number(run.screen->runMean)));
    QCOMPARE(run.screen->numAccelerate, int(values.size()));
    const bool asked = run.caption("MESSAGGIOOPERATOREOPA").startsWith(QLatin1String("Esito negativo"));
    QCOMPARE(asked, answer != int(Answer::None));
    if (asked)
        QCOMPARE(run.caption("MESSAGGIOOPERATOREOPA"),
                 QStringLiteral("Esito negativo, procedere con ulteriori accelerate (S/N)? "));
}

void TestVerdictStep::discardedCleaningRunLeavesNoMean()
{
    Run run;
    for (const char* row : {"LbAccelerata1", "LbAccelerata2", "LbAccelerata3", "LbAccelerata4"})
        child<LbStaticText>(*run.screen, row)->setCaption(QStringLiteral("2.60"));

    run.judge({2.0, 2.6, 1.0}, true);

    QVERIFY(!run.screen->ESITOPOSITIVO);
    QVERIFY(!run.screen->ESITONEGATIVO);
    QVERIFY(!run.screen->provaopaterminata);
    QCOMPARE(run.screen->numAccelerate, 0);
    QVERIFY(!run.screen->cleaningRun);
    QCOMPARE(run.screen->runMean, 0.0);
    for (int i = 1; i <= 3; ++i)
        QCOMPARE(run.screen->valoriopa[i].opacita, 0.0);
    for (const char* row : {"LbAccelerata1", "LbAccelerata2", "LbAccelerata3"}) {
        QCOMPARE(run.caption(row), QStringLiteral("00,00"));
        QCOMPARE(child<LbStaticText>(*run.screen, row)->color(), QColor(192, 192, 192));
    }
    QCOMPARE(run.caption("LbAccelerata4"), QStringLiteral("2.60"));
}

void TestVerdictStep::summaryOfAVerdict_data()
{
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<QList<double>>("speeds");
    QTest::addColumn<QStringList>("colours");   // "g" green, "r" red, per shown row
    QTest::addColumn<QString>("maxSpeed");
    QTest::newRow("equal to K is red") << QList<double>{2.0, 2.5, 2.4} << QList<double>{3300, 3350, 3200}
                                       << QStringList{"g", "r", "g"} << "3350";
    QTest::newRow("just below K is green")
        << QList<double>{2.496, 2.4999, 1.0, 2.0} << QList<double>{3300.5, 3301.5, 0, 3302.5}
        << QStringList{"g", "g", "g", "g"} << "3302";
}

void TestVerdictStep::summaryOfAVerdict()
{
    QFETCH(QList<double>, values);
    QFETCH(QList<double>, speeds);
    QFETCH(QStringList, colours);
    QFETCH(QString, maxSpeed);
    Run run;
    run.screen->LIMITEK = 2.5;
    run.screen->numAccelerate = int(values.size());
    for (int i = 1; i <= values.size(); ++i)
        run.screen->valoriopa[i] = {values[i - 1], speeds[i - 1]};
    run.screen->ESITOPOSITIVO = true;
    run.screen->runMean = 2.3;
    run.screen->TEMPERATURAOLIO = 85.25;
    run.station.state.VEICOLOINESAME.NSCARICHI = 1;

    run.screen->VISUALIZZA_RIEPILOGO_FINALE();

    for (int i = 1; i <= 8; ++i) {
        auto* value = child<LbStaticText>(*run.screen, ("ACCELERATA" + QByteArray::number(i)).constData());
        auto* unit = child<LbStaticText>(*run.screen, ("lblunit" + QByteArray::number(i)).constData());
        QCOMPARE(!value->isHidden(), i <= values.size());
        QCOMPARE(!unit->isHidden(), i <= values.size());
        if (i > values.size())
            continue;
        QCOMPARE(value->caption(), FormatFloat(QStringLiteral("#0.00"), values[i - 1]));
        QCOMPARE(value->color(), colours[i - 1] == QLatin1String("g") ? QColor(0, 128, 0) : QColor(255, 0, 0));
    }
    QCOMPARE(run.caption("lbmassimopiccogiri"), maxSpeed);
    QCOMPARE(run.caption("LBMEDIA"), QStringLiteral("2.30"));
    QCOMPARE(run.screen->OPACITAMEDIA, 2.3);
    QCOMPARE(run.caption("LBTOLIO"), QStringLiteral("85.3"));
    QCOMPARE(run.caption("lblnumeroscarichi"), QStringLiteral("1"));
    QCOMPARE(run.caption("ESITOFINALE"), QStringLiteral("POSITIVO"));
}

// After an earlier verdict: with neither flag the summary shows none, in neutral faces.
void TestVerdictStep::summaryWithoutVerdictShowsNone()
{
    Run run;
    run.screen->ESITONEGATIVO = true;
    run.screen->VISUALIZZA_RIEPILOGO_FINALE();
    QCOMPARE(run.caption("ESITOFINALE"), QStringLiteral("NEGATIVO"));

    run.screen->ESITONEGATIVO = false;
    run.screen->VISUALIZZA_RIEPILOGO_FINALE();

    auto* esito = child<LbStaticText>(*run.screen, "ESITOFINALE");
    QCOMPARE(esito->caption(), QString());
    QCOMPARE(esito->color(), QColor(192, 192, 192));
    QCOMPARE(esito->fontColor(), QColor(Qt::black));
    auto* media = child<LbStaticText>(*run.screen, "LBMEDIA");
    QCOMPARE(media->color(), QColor(Qt::white));
    QCOMPARE(media->fontColor(), QColor(Qt::black));
}

void TestVerdictStep::statusBits_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<int>("bit");
    QTest::addColumn<bool>("active");
    QTest::newRow("warm-up") << 0x81 << 1 << true;
    QTest::newRow("warm-up, top bit clear") << 0x01 << 1 << false;
    QTest::newRow("stand-by") << 0x82 << 2 << true;
    QTest::newRow("autozero") << 0x84 << 3 << true;
    QTest::newRow("state 4") << 0x88 << 4 << true;
    QTest::newRow("ready") << 0x90 << 5 << true;
    QTest::newRow("ready, top bit clear") << 0x10 << 5 << false;
    QTest::newRow("another bit") << 0x90 << 1 << false;
    QTest::newRow("two bits, the lower") << 0x91 << 1 << true;
    QTest::newRow("two bits, the higher") << 0x91 << 5 << true;
    QTest::newRow("every bit") << 0xFF << 3 << true;
    QTest::newRow("top bit alone") << 0x80 << 2 << false;
    QTest::newRow("nothing") << 0x00 << 4 << false;
}

void TestVerdictStep::statusBits()
{
    QFETCH(int, status);
    QFETCH(int, bit);
    QFETCH(bool, active);
    QCOMPARE(TFORMDISPLAYGASAUTO::BITATTIVO(quint8(status), quint8(bit)), active);
}

QTEST_MAIN(TestVerdictStep)
#include "tst_VerdictStep.moc"
