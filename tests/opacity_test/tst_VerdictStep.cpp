// The verdict step on the screen (its rule is tested on plain values in
// test_rules_test): the operator's question at the sixth, and the summary it
// leads to, on a screen with no instrument. The cleaning run's part is seen in
// the whole tests.
#include "TestScreenStation.h"

#include "LbStaticText.h"
#include "NumberText.h"


namespace {

// Stored in the test data as an int and cast back with Answer(answer). S and N are keys for the
// operator's question. Stop answers nothing and instead clears inizioprovaopa while the step runs.
// None does nothing.
enum class Answer { None, S, N, Stop };

// Members are built in declaration order, so the fake clock is made current through scopedClock
// before makeScreen builds the screen. They are torn down in reverse, screen first.
struct Run {
    ScreenStation station;
    FakeTimebase clock;
    ScopedTimebase scopedClock{clock};
    std::unique_ptr<TFORMDISPLAYGASAUTO> screen = station.makeScreen();

    // The opacities of measuring accelerations 1 to n, and the step run on them.
    void judge(const QList<double>& values, Answer answer = Answer::None)
    {
        // A limit of 2.5 and a started test. numAccelerate counts the given values, which fill
        // valoriopa from index 1, each at 3300 rpm.
        screen->LIMITEK = 2.5;
        screen->inizioprovaopa = true;
        screen->numAccelerate = int(values.size());
        for (int i = 1; i <= values.size(); ++i)
            screen->valoriopa[i] = {values[i - 1], 3300};
        // Registered before VERIFICA_ESITO so that, 2000 ms into the step on the fake clock, the
        // answer arrives while the step is running.
        clock.after(2000, [this, answer] {
            switch (answer) {
            case Answer::S: QTest::keyClick(screen.get(), Qt::Key_S); break;
            // N goes with Shift, S without.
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
    void question_data();
    void question();
    void summaryOfAVerdict_data();
    void summaryOfAVerdict();
    void summaryWithoutVerdictShowsNone();
};

void TestVerdictStep::question_data()
{
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("negative");
    // The last three readings, 3, 3 and 3, lie above the 2.5 limit, so the sixth brings the
    // question. In the last row the last three are 2, below the limit, so the step ends positive
    // without asking.
    const QList<double> above = {9, 9, 9, 3, 3, 3};
    QTest::newRow("N: negative") << above << int(Answer::N) << true;
    QTest::newRow("S: a seventh acceleration") << above << int(Answer::S) << false;
    QTest::newRow("stopped with no answer") << above << int(Answer::Stop) << false;
    QTest::newRow("within the limit: not asked") << QList<double>{9, 9, 9, 2, 2, 2} << int(Answer::None) << false;
}

// At the sixth, above the limit, the operator is asked and the answer keys decide.
void TestVerdictStep::question()
{
    QFETCH(QList<double>, values);
    QFETCH(int, answer);
    QFETCH(bool, negative);
    Run run;

    run.judge(values, Answer(answer));

    // Positive only when the step never asked. Terminated on a negative or an unasked verdict. S
    // and Stop leave the test open. Every row keeps the count at 6.
    const bool asked = answer != int(Answer::None);
    QCOMPARE(run.screen->ESITONEGATIVO, negative);
    QCOMPARE(run.screen->ESITOPOSITIVO, !asked);
    QCOMPARE(run.screen->provaopaterminata, negative || !asked);
    QCOMPARE(run.screen->numAccelerate, 6);
    QCOMPARE(run.caption("MESSAGGIOOPERATOREOPA") == QLatin1String("Esito negativo, procedere con ulteriori accelerate (S/N)? "),
             asked);
}

void TestVerdictStep::summaryOfAVerdict_data()
{
    QTest::addColumn<QList<double>>("values");
    QTest::addColumn<QList<double>>("speeds");
    QTest::addColumn<QStringList>("colours");   // "g" green, "r" red, per shown row
    QTest::addColumn<QString>("maxSpeed");
    QTest::addColumn<QString>("mean");
    QTest::addColumn<double>("exactMean");   // OPACITAMEDIA, for the result file
    // The mean is (2.0 + 2.5 + 2.4) / 3 = 2.30. A reading equal to K, 2.5, is red. The highest
    // speed is 3350.
    QTest::newRow("equal to K is red") << QList<double>{2.0, 2.5, 2.4} << QList<double>{3300, 3350, 3200}
                                       << QStringList{"g", "r", "g"} << "3350" << "2.30" << (2.0 + 2.5 + 2.4) / 3;
    // Four readings, but the mean takes the last three: (2.4999 + 1.0 + 2.0) / 3 = 1.8333, shown
    // "1.83". 2.496 shows as "2.50" yet stays green. The peak 3302.5 shows as "3302".
    QTest::newRow("just below K is green")
        << QList<double>{2.496, 2.4999, 1.0, 2.0} << QList<double>{3300.5, 3301.5, 0, 3302.5}
        << QStringList{"g", "g", "g", "g"} << "3302" << "1.83" << (2.4999 + 1.0 + 2.0) / 3;
}

void TestVerdictStep::summaryOfAVerdict()
{
    QFETCH(QList<double>, values);
    QFETCH(QList<double>, speeds);
    QFETCH(QStringList, colours);
    QFETCH(QString, maxSpeed);
    QFETCH(QString, mean);
    QFETCH(double, exactMean);
    Run run;
    run.screen->LIMITEK = 2.5;
    run.screen->numAccelerate = int(values.size());
    for (int i = 1; i <= values.size(); ++i)
        run.screen->valoriopa[i] = {values[i - 1], speeds[i - 1]};
    run.screen->TEMPERATURAOLIO = 85.25;
    run.station.state.VEICOLOINESAME.NSCARICHI = 1;
    run.screen->VERIFICA_ESITO();   // a measuring run's: positive on its last three

    run.screen->VISUALIZZA_RIEPILOGO_FINALE();

    // The summary has eight rows. Each row past the last reading hides both its value and its
    // unit.
    for (int i = 1; i <= 8; ++i) {
        auto* value = child<LbStaticText>(*run.screen, ("ACCELERATA" + QByteArray::number(i)).constData());
        auto* unit = child<LbStaticText>(*run.screen, ("lblunit" + QByteArray::number(i)).constData());
        QCOMPARE(!value->isHidden(), i <= values.size());
        QCOMPARE(!unit->isHidden(), i <= values.size());
        if (i > values.size())
            continue;
        QCOMPARE(value->caption(), FormatFloat(QStringLiteral("#0.00"), values[i - 1]));
        // Green is (0, 128, 0), red (255, 0, 0).
        QCOMPARE(value->color(), colours[i - 1] == QLatin1String("g") ? QColor(0, 128, 0) : QColor(255, 0, 0));
    }
    QCOMPARE(run.caption("lbmassimopiccogiri"), maxSpeed);
    QCOMPARE(run.caption("LBMEDIA"), mean);
    QCOMPARE(FormatFloat(QStringLiteral("#0.00"), run.screen->OPACITAMEDIA), mean);
    // The exact mean must agree to 1e-9. On failure it is printed at 17 digits.
    QVERIFY2(qAbs(run.screen->OPACITAMEDIA - exactMean) < 1e-9, qPrintable(QString::number(run.screen->OPACITAMEDIA, 'g', 17)));
    // 85.25 is shown with one decimal as "85.3".
    QCOMPARE(run.caption("LBTOLIO"), QStringLiteral("85.3"));
    QCOMPARE(run.caption("lblnumeroscarichi"), QStringLiteral("1"));
    QCOMPARE(run.caption("ESITOFINALE"), QStringLiteral("POSITIVO"));
}

// After an earlier verdict: with neither flag the summary shows none, in neutral faces.
void TestVerdictStep::summaryWithoutVerdictShowsNone()
{
    Run run;
    // A negative verdict is shown first, so the second call must clear a caption and colours
    // already set.
    run.screen->ESITONEGATIVO = true;
    run.screen->VISUALIZZA_RIEPILOGO_FINALE();
    QCOMPARE(run.caption("ESITOFINALE"), QStringLiteral("NEGATIVO"));

    run.screen->ESITONEGATIVO = false;
    run.screen->VISUALIZZA_RIEPILOGO_FINALE();

    auto* esito = child<LbStaticText>(*run.screen, "ESITOFINALE");
    QCOMPARE(esito->caption(), QString());
    // No verdict leaves a grey (192, 192, 192) box with black text. The mean's box turns white.
    QCOMPARE(esito->color(), QColor(192, 192, 192));
    QCOMPARE(esito->fontColor(), QColor(Qt::black));
    auto* media = child<LbStaticText>(*run.screen, "LBMEDIA");
    QCOMPARE(media->color(), QColor(Qt::white));
    QCOMPARE(media->fontColor(), QColor(Qt::black));
}

QTEST_MAIN(TestVerdictStep)
#include "tst_VerdictStep.moc"
