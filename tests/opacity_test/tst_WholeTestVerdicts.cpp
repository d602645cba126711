// Whole tests to their verdict through the real screen: the simulated
// opacimeter and counter on pseudo-terminals, the operator's keys, a lockstep
// clock. Limit k 2.5, oil limit 80 °C, a light vehicle: target 3500 rpm.
#include "WholeTestStation.h"

#include "CheckedHelpers.h"
#include "LbButton.h"
#include "NumDisplay.h"
#include "NumberText.h"
#include "Preconditions.h"

namespace {

// The summary a whole test should end on: rows holds the captions of the stored accelerations in
// order, and its size is how many of the eight rows must be visible.
struct Expected {
    QString verdict;          // ESITOFINALE
    QString mean;             // LBMEDIA
    QStringList rows;         // ACCELERATA1.. as shown; the others hidden
};

// Checks that the test reached the summary panel with no give-up and no stalled clock, with the
// expected verdict, mean and rows, and with no message box raised. A failing QVERIFY or QCOMPARE
// here returns only from this helper, which is why callers wrap it in CHECKED.
void checkSummary(WholeTestStation& t, const Expected& e)
{
    QVERIFY(!t.gaveUp);
    QVERIFY(!t.clock.stalled());
    QVERIFY(t.control<QWidget>("PANELPROVAOPA")->isHidden());
    QVERIFY(!t.control<QWidget>("PANELRIEPILOGO")->isHidden());
    QCOMPARE(t.caption("ESITOFINALE"), e.verdict);
    QCOMPARE(t.caption("LBMEDIA"), e.mean);
    // Row i shows its value and its lblacc label only while i <= rows.size(). With three rows,
    // rows 1 to 3 are shown and rows 4 to 8 are hidden.
    for (int i = 1; i <= 8; ++i) {
        const QByteArray name = "ACCELERATA" + QByteArray::number(i);
        auto* value = t.control<LbStaticText>(name.constData());
        QCOMPARE(!value->isHidden(), i <= e.rows.size());
        QCOMPARE(!t.control<QWidget>(("lblacc" + QByteArray::number(i)).constData())->isHidden(), i <= e.rows.size());
        if (i <= e.rows.size())
            QCOMPARE(value->caption(), e.rows[i - 1]);
    }
    // The screen's own count of accelerations must agree with the number of rows shown.
    QCOMPARE(t.screen->numAccelerate, e.rows.size());
    QVERIFY(t.screen->provaopaterminata);
    QVERIFY(!t.screen->inizioprovaopa);
    QCOMPARE(t.station.messages, QStringList());   // no message box
}

} // namespace

class TestWholeTestVerdicts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void positiveCleaningRun();
    void discardedCleaningRunThenThreeMeasuring();
    void negativeAtTheThird();
    void negativeByTheOperatorAtTheSixth();
    void eighthAcceleration_data();
    void eighthAcceleration();
};

void TestWholeTestVerdicts::positiveCleaningRun()
{
    WholeTestStation t;
    // Skipped when no pseudo-terminal is available, unless the run requires it.
    if (!t.ready())
        QSKIP_UNLESS_REQUIRED(kestrova_test::kNoPseudoTerminal);
    // The opacimeter starts in stand-by, so the screen has to leave it first; this is why
    // "Opacimetro in Stand-by" is expected and why SB is counted twice.
    t.status.standby = true;
    // Three cleaning accelerations give a mean of (2.0 + 2.5 + 2.4) / 3 = 2.30, at or below k 2.5,
    // so the verdict is positive.
    t.setPeaks({2.0, 2.5, 2.4});
    // Still at speed when the next acceleration is asked for: the idle phase waits for it.
    SimEngine::Script engine = t.engine->script();
    // With 3500 ms at speed, the engine is still revved when the next idle phase starts, so
    // "Decelerare sotto i 1000 giri" must appear before the idle hold.
    engine.holdMs = 3500;
    t.engine->setScript(engine);
    QVERIFY(t.open());
    QCOMPARE(t.caption("MESSAGGIOOPERATOREOPA"), QStringLiteral("Premere START o F5 per iniziare"));

    t.press(Qt::Key_F5);

    CHECKED(checkSummary(t, {QStringLiteral("POSITIVO"), QStringLiteral("2.30"),
                             {QStringLiteral("2.00"), QStringLiteral("2.50"), QStringLiteral("2.40")}}));
    QVERIFY(t.screen->ESITOPOSITIVO);
    QVERIFY(!t.screen->ESITONEGATIVO);
    QCOMPARE(t.screen->OPACITAMEDIA, (2.0 + 2.5 + 2.4) / 3);
    QCOMPARE(t.screen->maxPiccoGiri, 3300);
    QCOMPARE(t.caption("lbmassimopiccogiri"), QStringLiteral("3300"));
    QCOMPARE(t.caption("LBTOLIO"), QStringLiteral("85.3"));
    QCOMPARE(t.caption("LBLIMITEKAPPA"), QStringLiteral("2.5"));
    QCOMPARE(t.caption("LBLOPERATORE"), QStringLiteral("MARIO ROSSI"));
    QCOMPARE(t.caption("lbltarga"), QStringLiteral("AB123CD"));
    QCOMPARE(t.caption("lblnumeroscarichi"), QStringLiteral("2"));
    QCOMPARE(t.caption("lbldirettivaemissione"), QStringLiteral("98/69/CEE"));
    QCOMPARE(t.screen->NumGiriMotoreMinMis, 800);
    QCOMPARE(t.screen->numeroGiriMax, 3500);
    QCOMPARE(t.screen->TEMPERATURAOLIO, 85.3);
    // valoriopa is indexed from 1, one entry per stored acceleration.
    for (int i = 1; i <= 3; ++i)
        QCOMPARE(t.screen->valoriopa[i].giri, 3300.0);

    // A value equal to the limit: red on the live row and on the summary.
    auto* esito = t.control<LbStaticText>("ESITOFINALE");
    QCOMPARE(esito->color(), QColor(0, 128, 0));
    QCOMPARE(esito->lightColor(), QColor(0, 185, 0));
    QCOMPARE(esito->fontColor(), QColor(Qt::white));
    QCOMPARE(t.control<LbStaticText>("LBMEDIA")->color(), QColor(0, 128, 0));
    const QColor green(0, 128, 0), red(255, 0, 0);
    QCOMPARE(t.control<LbStaticText>("ACCELERATA1")->color(), green);
    // The second peak, 2.50, equals the limit, and it is red even though the verdict is green.
    QCOMPARE(t.control<LbStaticText>("ACCELERATA2")->color(), red);
    QCOMPARE(t.control<LbStaticText>("ACCELERATA3")->color(), green);
    QCOMPARE(t.caption("LbAccelerata2"), QStringLiteral("2.50"));
    QCOMPARE(t.control<LbStaticText>("LbAccelerata2")->color(), red);
    QCOMPARE(t.control<LbStaticText>("LbAccelerata3")->color(), green);
    QCOMPARE(t.control<LbButton>("StartStopOPA")->text(), QStringLiteral("Start"));

    QVERIFY2(t.showedInOrder({
                 "Inizio procedura di misura...",
                 "Riscaldamento in corso... ",
                 "Opacimetro in Stand-by",
                 "Non inserire la sonda",
                 "Autozero in corso...",
                 "Inserire sonda nello scarico",
                 "1ª accelerata di pulizia.",
                 "Mantenere il minino per 3 s",
                 "Mantenere il minimo per 2 s",
                 "Accelerare oltre 3200 giri",
                 "Mantenere costante numero giri",
                 "Picco memorizzato",
                 "Portare il motore al minimo dei giri.",
                 "2ª accelerata di pulizia.",
                 "Mantenere il minino per 3 s",
                 "Decelerare sotto i 1000 giri",
                 "Mantenere il minimo per 1 s",
                 "3ª accelerata di pulizia.",
                 "PROVA TERMINATA",
             }),
             "the message line");
    // The stand-by is left, the autozero sent once, and the opacimeter put back in stand-by.
    const QByteArrayList sent = commandsOf(t.station.opa);
    // Autozero is sent once and AP once per acceleration (three in all). SB goes out twice, and
    // the last one puts the opacimeter back in stand-by after the test.
    QCOMPARE(sent.count("AZ"), 1);
    QCOMPARE(sent.count("AP"), 3);
    QCOMPARE(sent.count("SB"), 2);
    QCOMPARE(sent.last(), QByteArray("SB"));
}

void TestWholeTestVerdicts::discardedCleaningRunThenThreeMeasuring()
{
    WholeTestStation t;
    if (!t.ready())
        QSKIP_UNLESS_REQUIRED(kestrova_test::kNoPseudoTerminal);
    // The first three peaks form a cleaning run that does not decide the verdict; the last three
    // are measuring accelerations with a mean of (2.2 + 2.4 + 2.3) / 3 = 2.30.
    t.setPeaks({2.0, 2.6, 1.0, 2.2, 2.4, 2.3});
    QStringList rowsAfterDiscard;
    QList<QColor> coloursAfterDiscard;
    // Takes a snapshot of the four live rows when the first measuring acceleration is announced,
    // before any measuring peak is stored.
    t.when(QStringLiteral("1ª accelerata"), [&] {
        for (const char* row : {"LbAccelerata1", "LbAccelerata2", "LbAccelerata3", "LbAccelerata4"}) {
            rowsAfterDiscard << t.caption(row);
            coloursAfterDiscard << t.control<LbStaticText>(row)->color();
        }
    }, 2);
    QVERIFY(t.open());

    t.press(Qt::Key_F5);

    CHECKED(checkSummary(t, {QStringLiteral("POSITIVO"), QStringLiteral("2.30"),
                             {QStringLiteral("2.20"), QStringLiteral("2.40"), QStringLiteral("2.30")}}));
    // The cleaning rows cleared; the fourth, never used, as Start left it.
    QCOMPARE(rowsAfterDiscard, QStringList({"00,00", "00,00", "00,00", "0.00"}));
    QCOMPARE(coloursAfterDiscard, QList<QColor>(4, QColor(192, 192, 192)));
    QVERIFY(t.showedInOrder({"3ª accelerata di pulizia.", "1ª accelerata", "2ª accelerata", "3ª accelerata",
                             "PROVA TERMINATA"}));
    // Exactly three cleaning announcements, so the cleaning run was not repeated.
    QCOMPARE(t.lines.filter(QStringLiteral("accelerata di pulizia.")).size(), 3);
    QCOMPARE(t.screen->OPACITAMEDIA, (2.2 + 2.4 + 2.3) / 3);
}

void TestWholeTestVerdicts::negativeAtTheThird()
{
    WholeTestStation t;
    if (!t.ready())
        QSKIP_UNLESS_REQUIRED(kestrova_test::kNoPseudoTerminal);
    // The measuring peaks 3.9, 3.8 and 3.7 give a mean of 3.80, above k 2.5, so the test ends
    // negative after the third measuring acceleration.
    t.setPeaks({2.0, 2.6, 1.0, 3.9, 3.8, 3.7});
    QVERIFY(t.open());

    t.press(Qt::Key_F5);

    CHECKED(checkSummary(t, {QStringLiteral("NEGATIVO"), QStringLiteral("3.80"),
                             {QStringLiteral("3.90"), QStringLiteral("3.80"), QStringLiteral("3.70")}}));
    QVERIFY(t.screen->ESITONEGATIVO);
    QVERIFY(!t.screen->ESITOPOSITIVO);
    auto* esito = t.control<LbStaticText>("ESITOFINALE");
    QCOMPARE(esito->color(), QColor(255, 0, 0));
    QCOMPARE(esito->lightColor(), QColor(255, 102, 102));
    QCOMPARE(esito->fontColor(), QColor(255, 255, 0));
    QCOMPARE(t.control<LbStaticText>("LBMEDIA")->color(), QColor(255, 0, 0));
    for (const char* row : {"ACCELERATA1", "ACCELERATA2", "ACCELERATA3", "LbAccelerata1", "LbAccelerata3"})
        QCOMPARE(t.control<LbStaticText>(row)->color(), QColor(255, 0, 0));
}

void TestWholeTestVerdicts::negativeByTheOperatorAtTheSixth()
{
    WholeTestStation t;
    if (!t.ready())
        QSKIP_UNLESS_REQUIRED(kestrova_test::kNoPseudoTerminal);
    // Nine peaks: three cleaning accelerations, then six measuring ones, each at 3.0, above the
    // limit.
    t.setPeaks({3.0, 3.0, 3.0, 3.0, 3.0, 3.0, 3.0, 3.0, 3.0});
    // The operator answers N to the negative-verdict question, which ends the test on the current
    // rows.
    t.when(QStringLiteral("Esito negativo"), [&] { t.press(Qt::Key_N); }, 0, 1500);
    QVERIFY(t.open());

    t.press(Qt::Key_F5);

    CHECKED(checkSummary(t, {QStringLiteral("NEGATIVO"), QStringLiteral("3.00"),
                             QStringList(6, QStringLiteral("3.00"))}));
    // The question is asked only once, after the sixth measuring acceleration.
    QCOMPARE(t.lines.filter(QStringLiteral("Esito negativo, procedere con ulteriori accelerate (S/N)? ")).size(), 1);
    QCOMPARE(t.screen->tastoPremuto, QStringLiteral("N"));
    // Nine AP commands, one for each acceleration: three cleaning and six measuring.
    QCOMPARE(commandsOf(t.station.opa).count("AP"), 9);
}

void TestWholeTestVerdicts::eighthAcceleration_data()
{
    QTest::addColumn<double>("eighth");
    QTest::addColumn<QString>("verdict");
    QTest::addColumn<QString>("mean");
    // With an eighth peak of 2.0, the last four peaks are 2.0, 3.6, 2.0 and 2.0, with a mean of
    // 9.6 / 4 = 2.40 (positive). With an eighth peak of 3.0, the last five peaks are 2.0, 2.0,
    // 3.6, 2.0 and 3.0, with a mean of 12.6 / 5 = 2.52 (negative).
    QTest::newRow("positive on the last four") << 2.0 << "POSITIVO" << "2.40";
    QTest::newRow("negative on the last five") << 3.0 << "NEGATIVO" << "2.52";
}

// Measuring 3.0, 3.0, 3.6, 2.0, 2.0, 3.6 (S at the sixth), 2.0, then the eighth.
void TestWholeTestVerdicts::eighthAcceleration()
{
    QFETCH(double, eighth);
    QFETCH(QString, verdict);
    QFETCH(QString, mean);
    WholeTestStation t;
    if (!t.ready())
        QSKIP_UNLESS_REQUIRED(kestrova_test::kNoPseudoTerminal);
    // Three cleaning peaks of 3.0 come first; the eight measuring peaks follow.
    t.setPeaks({3.0, 3.0, 3.0, 3.0, 3.0, 3.6, 2.0, 2.0, 3.6, 2.0, eighth});
    // Answering S keeps the test going past the sixth acceleration, up to the eighth.
    t.when(QStringLiteral("Esito negativo"), [&] { t.press(Qt::Key_S); }, 0, 800);
    QVERIFY(t.open());

    t.press(Qt::Key_F5);

    const QStringList rows = {"3.00", "3.00", "3.60", "2.00", "2.00", "3.60", "2.00",
                              FormatFloat(QStringLiteral("#0.00"), eighth)};
    CHECKED(checkSummary(t, {verdict, mean, rows}));
    // After the S answer, the message line must go on to the seventh and eighth accelerations
    // before the end.
    QVERIFY(t.showedInOrder({"6ª accelerata", "Esito negativo", "7ª accelerata", "8ª accelerata", "PROVA TERMINATA"}));
}

QTEST_MAIN(TestWholeTestVerdicts)
#include "tst_WholeTestVerdicts.moc"
