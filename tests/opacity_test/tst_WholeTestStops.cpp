// Whole tests that do not reach a verdict: Stop in each phase, instruments
// that fail, presses of Start that must not start anything, and Esc.
#include "WholeTestStation.h"

#include "CheckedHelpers.h"
#include "LbButton.h"
#include "LogCapture.h"
#include "NumDisplay.h"
#include "NumberText.h"
#include "Preconditions.h"
#include "Prompter.h"
#include "ReportText.h"

namespace {

bool startLook(WholeTestStation& t)
{
    auto* button = t.control<LbButton>("StartStopOPA");
    return button->text() == QLatin1String("Start") && button->color() == QColor(0, 128, 0)
        && button->lightColor() == QColor(0, 185, 0) && button->fontColor() == QColor(Qt::white);
}

// The summary of a run that ended without a verdict, with these rows and the
// mean of its last verdict step.
void checkSummaryWithoutVerdict(WholeTestStation& t, const QStringList& rows, double mean = 0)
{
    QVERIFY(!t.gaveUp);
    QVERIFY(!t.control<QWidget>("PANELRIEPILOGO")->isHidden());
    QVERIFY(t.screen->provaopaterminata);
    QVERIFY(!t.screen->inizioprovaopa);
    QVERIFY(!t.screen->ESITOPOSITIVO);
    QVERIFY(!t.screen->ESITONEGATIVO);
    QCOMPARE(t.caption("ESITOFINALE"), QString());
    QCOMPARE(t.control<LbStaticText>("ESITOFINALE")->color(), QColor(192, 192, 192));
    QCOMPARE(t.control<LbStaticText>("LBMEDIA")->color(), QColor(Qt::white));
    QCOMPARE(t.caption("LBMEDIA"), FormatFloat(QStringLiteral("#0.00"), mean));
    QCOMPARE(t.screen->OPACITAMEDIA, mean);
    QCOMPARE(t.screen->numAccelerate, rows.size());
    for (int i = 1; i <= 8; ++i) {
        auto* value = t.control<LbStaticText>(("ACCELERATA" + QByteArray::number(i)).constData());
        QCOMPARE(!value->isHidden(), i <= rows.size());
        if (i <= rows.size())
            QCOMPARE(value->caption(), rows[i - 1]);
    }
    QVERIFY(startLook(t));
    QVERIFY(t.showedInOrder({"PROVA INTERROTTA"}));
    QCOMPARE(commandsOf(t.station.opa).last(), QByteArray("SB"));
}

// A cleaning run that passes, to its summary.
bool positiveRunToSummary(WholeTestStation& t)
{
    t.setPeaks({2.0, 2.5, 2.4});
    if (!t.open())
        return false;
    t.press(Qt::Key_F5);
    return t.caption("ESITOFINALE") == QLatin1String("POSITIVO");
}

void stopWhen(WholeTestStation& t, const QString& prefix, int occurrence = 1, qint64 afterMs = 0)
{
    t.when(prefix, [&t] { t.press(Qt::Key_F5); }, occurrence, afterMs);
}

// A cleaning run that passes (2.00, 2.50, 2.40), whose end steps' "ST" is
// not answered until answerEndSteps.
void passWithSilentEndSteps(WholeTestStation& t)
{
    t.setPeaks({2.0, 2.5, 2.4});
    // The first "ST" after the third acceleration's "AP" confirms its peak; the second is the end steps'.
    WholeTestStation::silentFrom(t.station.opa, 3, "ST", 2);
}

void answerEndSteps(WholeTestStation& t)
{
    t.station.opa.setScript({});
}

// After an earlier test's failed end steps, Start runs a whole test to its
// verdict: the cleaning run's peaks repeat the last, 2.40.
void checkAGoodTestRuns(WholeTestStation& t)
{
    QVERIFY(!t.control<QWidget>("PANELPROVAOPA")->isHidden());
    const int shown = t.lines.count(QStringLiteral("Inizio procedura di misura..."));
    t.press(Qt::Key_F5);
    QVERIFY(!t.gaveUp);
    QCOMPARE(t.lines.count(QStringLiteral("Inizio procedura di misura...")), shown + 1);
    QVERIFY(!t.control<QWidget>("PANELRIEPILOGO")->isHidden());
    QCOMPARE(t.caption("ESITOFINALE"), QStringLiteral("POSITIVO"));
    QCOMPARE(t.caption("LBMEDIA"), QStringLiteral("2.40"));
    QCOMPARE(t.screen->numAccelerate, 3);
    QCOMPARE(t.station.messages.size(), 1);
}

} // namespace

class TestWholeTestStops : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void stopWhileWarmingUpAfterAnEarlierVerdict();
    void stopDuringTheOilWait();
    void stopInTheIdlePhaseIsNotJudged();
    void stopAfterADiscardedCleaningRun();
    void stopInTheMeasurement();
    void saveAfterAStopWritesAnInterruptedTest();
    void stopAtTheQuestion();
    void stopWithTheOpacimeterInStandBy();
    void opacimeterSilentMidMeasurement();
    void diagnosticsTellTheStory();
    void failedRequestRestoresStart_data();
    void failedRequestRestoresStart();
    void statusWithoutByte_data();
    void statusWithoutByte();
    void startOnTheSummaryIsIgnored();
    void stopDuringTheEndStepsStartsNothingUntilTheyAreOver();
    void stopDuringTheEndStepsThenTheirFailure();
    void repeatDuringTheEndStepsThenTheirFailure();
    void startAfterAFailedEndIsIgnored_data();
    void startAfterAFailedEndIsIgnored();
    void printAndExitWaitForTheConnection();
    void escClosesOnceTheTestHasEnded();
};

// "[F3] Stampa" and "[F4] Uscita" pressed while the screen still connects do
// nothing: the window could not close then, and a booking would go with the
// screen left open.
void TestWholeTestStops::printAndExitWaitForTheConnection()
{
    WholeTestStation t;
    if (!t.ready())
        QSKIP_UNLESS_REQUIRED(kestrova_test::kNoPseudoTerminal);
    t.when(QStringLiteral("Connessione opacimetro in corso..."), [&] {
        t.press(Qt::Key_F3);
        t.press(Qt::Key_F4);
    }, 1, 1);
    QVERIFY(t.open());

    QCOMPARE(t.caption("MESSAGGIOOPERATOREOPA"), QStringLiteral("Premere START o F5 per iniziare"));
    QVERIFY(t.screen->isVisible());
    QVERIFY(!QFileInfo::exists(QDir::current().filePath(QStringLiteral("referto.opa"))));
    QVERIFY(t.station.messages.isEmpty());
}

// A stopped run shows none of the earlier run's verdict, mean or speeds.
void TestWholeTestStops::stopWhileWarmingUpAfterAnEarlierVerdict()
{
    WholeTestStation t;
    if (!t.ready())
        QSKIP_UNLESS_REQUIRED(kestrova_test::kNoPseudoTerminal);
    QVERIFY(positiveRunToSummary(t));
    t.press(Qt::Key_F1);   // "[F1]Ripeti"
    QVERIFY(!t.control<QWidget>("PANELPROVAOPA")->isHidden());
    // The opacimeter warms up again, and is stopped there.
    t.station.opa.followEngine(t.engine, {100, false, 1});
    stopWhen(t, QStringLiteral("Riscaldamento in corso... "), 4);

    t.press(Qt::Key_F5);

    CHECKED(checkSummaryWithoutVerdict(t, {}));
    QCOMPARE(t.screen->maxPiccoGiri, 0);
    QCOMPARE(t.caption("lbmassimopiccogiri"), QStringLiteral("0"));
    QCOMPARE(t.screen->NumGiriMotoreMinMis, 1000);
}

void TestWholeTestStops::stopDuringTheOilWait()
{
    WholeTestStation t;
    if (!t.ready())
        QSKIP_UNLESS_REQUIRED(kestrova_test::kNoPseudoTerminal);
    t.engine->setOilTemperature(60);
    stopWhen(t, QStringLiteral("Portare la temperatura oltre 80° C"), 1, 5000);
    // While the stopped run still winds down, a further press starts nothing
    // and the result is not handed over.
    t.when(QStringLiteral("Non inserire la sonda"), [&] {
        t.press(Qt::Key_F5);
        t.press(Qt::Key_F4);
    }, 1, 1000);
    QVERIFY(t.open());

    t.press(Qt::Key_F5);

    CHECKED(checkSummaryWithoutVerdict(t, {}));
    QVERIFY(t.showedInOrder({"Portare la temperatura oltre 80° C", "Non inserire la sonda", "Autozero in corso...",
                             "PROVA INTERROTTA"}));
    QCOMPARE(t.lines.count(QStringLiteral("Inizio procedura di misura...")), 1);
    QVERIFY(t.screen->isVisible());
    QCOMPARE(t.control<TNumDisplay>("PANELTEMPOLIOOPA")->valoreCaption(), QStringLiteral("60.0"));
    const QByteArrayList sent = commandsOf(t.station.opa);
    QCOMPARE(sent.count("AZ"), 1);
    QCOMPARE(sent.mid(sent.lastIndexOf("AZ")), QByteArrayList({"AZ", "ST", "SB"}));
}

// Stopped in the third idle phase after 2.0 and 2.4: the empty third pair is not judged.
void TestWholeTestStops::stopInTheIdlePhaseIsNotJudged()
{
    WholeTestStation t;
    if (!t.ready())
        QSKIP_UNLESS_REQUIRED(kestrova_test::kNoPseudoTerminal);
    t.setPeaks({2.0, 2.4});
    stopWhen(t, QStringLiteral("Mantenere il minino per 3 s"), 3, 1000);
    QVERIFY(t.open());

    t.press(Qt::Key_F5);

    CHECKED(checkSummaryWithoutVerdict(t, {"2.00", "2.40", "0.00"}));
    QCOMPARE(t.screen->NumGiriMotoreMinMis, 800);   // kept by the Stop
    QCOMPARE(t.station.messages, QStringList());
}

// After a discarded cleaning run, a measuring run stopped at its second
// acceleration shows no value of the cleaning run as its own.
void TestWholeTestStops::stopAfterADiscardedCleaningRun()
{
    WholeTestStation t;
    if (!t.ready())
        QSKIP_UNLESS_REQUIRED(kestrova_test::kNoPseudoTerminal);
    t.setPeaks({2.0, 2.6, 1.0, 2.2});
    stopWhen(t, QStringLiteral("2ª accelerata"), 2, 1500);
    QVERIFY(t.open());

    t.press(Qt::Key_F5);

    CHECKED(checkSummaryWithoutVerdict(t, {"2.20", "0.00"}));
}

void TestWholeTestStops::stopInTheMeasurement()
{
    WholeTestStation t;
    if (!t.ready())
        QSKIP_UNLESS_REQUIRED(kestrova_test::kNoPseudoTerminal);
    stopWhen(t, QStringLiteral("Accelerare oltre 3200 giri"), 1, 500);
    QVERIFY(t.open());

    t.press(Qt::Key_F5);

    CHECKED(checkSummaryWithoutVerdict(t, {"0.00"}));
    QVERIFY(t.showedInOrder({"Accelerare oltre 3200 giri", "Accelerata non valida.", "PROVA INTERROTTA"}));
    QCOMPARE(t.caption("LbAccelerata1"), QStringLiteral("0.00"));
}

// "[F2] Salva" after a run stopped in its third acceleration: "referto.opa" in
// the program folder holds the values the summary shows, the later ones empty,
// and the verdict of a test that did not pass.
void TestWholeTestStops::saveAfterAStopWritesAnInterruptedTest()
{
    WholeTestStation t;
    if (!t.ready())
        QSKIP_UNLESS_REQUIRED(kestrova_test::kNoPseudoTerminal);
    t.station.state.EXE_DIR = t.station.station.programDir();
    t.setPeaks({2.0, 2.4});
    stopWhen(t, QStringLiteral("Accelerare oltre"), 3, 500);
    QVERIFY(t.open());
    t.press(Qt::Key_F5);
    const QStringList rows{"2.00", "2.40", "0.00"};
    CHECKED(checkSummaryWithoutVerdict(t, rows));

    t.press(Qt::Key_F2);

    QCOMPARE(t.station.messages, QStringList());
    const QString file = QDir(t.station.state.EXE_DIR).filePath(QStringLiteral("referto.opa"));
    QCOMPARE(resultValue(file, "Esito"), QStringLiteral("I"));
    QStringList values;
    for (int i = 1; i <= 8; ++i)
        values << resultValue(file, QStringLiteral("ValoreK") + QString::number(i));
    QCOMPARE(values, rows + QStringList(8 - rows.size(), QString()));
    QVERIFY(t.screen->isVisible());
}

void TestWholeTestStops::stopAtTheQuestion()
{
    WholeTestStation t;
    if (!t.ready())
        QSKIP_UNLESS_REQUIRED(kestrova_test::kNoPseudoTerminal);
    t.setPeaks({3.0});
    stopWhen(t, QStringLiteral("Esito negativo"), 1, 5000);
    QVERIFY(t.open());

    t.press(Qt::Key_F5);

    CHECKED(checkSummaryWithoutVerdict(t, QStringList(6, QStringLiteral("3.00")), 3.0));
    QVERIFY(t.screen->tastoPremuto.isEmpty());
    QCOMPARE(t.lines.filter(QStringLiteral("7ª accelerata")).size(), 0);
}

// The opacimeter already in stand-by when the stopped run ends: no summary.
void TestWholeTestStops::stopWithTheOpacimeterInStandBy()
{
    WholeTestStation t;
    if (!t.ready())
        QSKIP_UNLESS_REQUIRED(kestrova_test::kNoPseudoTerminal);
    t.status.warmupPolls = 100;
    t.when(QStringLiteral("Riscaldamento in corso... "), [&] {
        t.press(Qt::Key_F5);
        t.station.opa.setAnswer("ST", {QByteArray(1, char(InstrumentSim::StatusStandBy))});
    }, 2);
    QVERIFY(t.open());

    t.press(Qt::Key_F5);

    QVERIFY(!t.gaveUp);
    QVERIFY(!t.control<QWidget>("PANELPROVAOPA")->isHidden());
    QVERIFY(!t.screen->provaopaterminata);
    QVERIFY(!t.screen->inizioprovaopa);
    QVERIFY(startLook(t));
    QCOMPARE(t.caption("MESSAGGIOOPERATOREOPA"), QStringLiteral("PROVA INTERROTTA"));
    QCOMPARE(commandsOf(t.station.opa).count("SB"), 0);
}

// Silent from the third "VA" of the second acceleration: the measurement
// fails, the end steps fail too, and no summary follows.
void TestWholeTestStops::opacimeterSilentMidMeasurement()
{
    WholeTestStation t;
    if (!t.ready())
        QSKIP_UNLESS_REQUIRED(kestrova_test::kNoPseudoTerminal);
    WholeTestStation::silentFrom(t.station.opa, 2, "VA", 3);
    t.setPeaks({2.0, 2.5});
    QVERIFY(t.open());

    t.press(Qt::Key_F5);

    QVERIFY(!t.gaveUp);
    QCOMPARE(t.station.messages, QStringList(2, QStringLiteral("Nessuna risposta dal comando")));
    QVERIFY(!t.control<QWidget>("PANELPROVAOPA")->isHidden());
    QVERIFY(!t.screen->inizioprovaopa);
    QVERIFY(!t.screen->provaopaterminata);
    QVERIFY(!t.screen->ESITOPOSITIVO && !t.screen->ESITONEGATIVO);
    QCOMPARE(t.screen->numAccelerate, 2);
    QCOMPARE(t.screen->valoriopa[2].opacita, 0.0);
    QVERIFY(startLook(t));
    QVERIFY(t.showedInOrder({"2ª accelerata di pulizia.", "Accelerare oltre 3200 giri", "PROVA INTERROTTA"}));
}

// With "kestrova.test" at info, a field engineer reads each phase, the stop
// and the failed exchanges of the run above.
void TestWholeTestStops::diagnosticsTellTheStory()
{
    WholeTestStation t;
    QVERIFY2(t.ready(), "no pseudo-terminal can be made here");
    WholeTestStation::silentFrom(t.station.opa, 2, "VA", 3);
    t.setPeaks({2.0, 2.5});
    QVERIFY(t.open());
    QLoggingCategory::setFilterRules(QStringLiteral("kestrova.test.info=true"));
    LogCapture log;

    t.press(Qt::Key_F5);

    QLoggingCategory::setFilterRules(QString());
    QCOMPARE(log.messages("kestrova.test"),
             QStringList({"test started: target engine speed 3500 rpm", "phase: status poll", "phase: oil wait",
                          "phase: autozero", "phase: idle hold", "acceleration 1 (cleaning run)",
                          "phase: accelerating", "acceleration 1 stored: peak 2.00 1/m at 3300 rpm",
                          "verdict after acceleration 1 of the cleaning run: open, no mean yet, k 2.5 1/m",
                          "phase: idle hold", "acceleration 2 (cleaning run)", "phase: accelerating",
                          "OPA-(VA) failed: Nessuna risposta dal comando", "test stopped: failed request VA",
                          "phase: ending", "OPA-(ST) failed: Nessuna risposta dal comando", "phase: ready"}));
}

void TestWholeTestStops::failedRequestRestoresStart_data()
{
    QTest::addColumn<QByteArrayList>("answer");
    QTest::addColumn<QString>("shown");
    QTest::newRow("instrument error code") << QByteArrayList{"COD", "E12"} << "OPA-(ST): COD E12";
    QTest::newRow("refused") << QByteArrayList{QByteArray(1, '\x15')} << "OPA-(ST): NAK";
}

// The box says what failed, the button is Start again, and Start runs a new test.
void TestWholeTestStops::failedRequestRestoresStart()
{
    QFETCH(QByteArrayList, answer);
    QFETCH(QString, shown);
    WholeTestStation t;
    if (!t.ready())
        QSKIP_UNLESS_REQUIRED(kestrova_test::kNoPseudoTerminal);
    QVERIFY(t.open());
    t.station.opa.setAnswer("ST", answer);

    t.press(Qt::Key_F5);

    QCOMPARE(t.station.messages, QStringList{shown});
    QVERIFY(startLook(t));
    QVERIFY(!t.screen->inizioprovaopa);
    QVERIFY(!t.control<QWidget>("PANELPROVAOPA")->isHidden());
    QCOMPARE(t.caption("MESSAGGIOOPERATOREOPA"), QStringLiteral("Inizio procedura di misura..."));

    t.station.opa.clearAnswer("ST");
    stopWhen(t, QStringLiteral("Riscaldamento in corso... "));
    t.press(Qt::Key_F5);

    CHECKED(checkSummaryWithoutVerdict(t, {}));
    QCOMPARE(t.station.messages.size(), 1);
}

void TestWholeTestStops::statusWithoutByte_data()
{
    QTest::addColumn<QByteArray>("stato");
    QTest::addColumn<int>("statoopa");   // the status byte kept
    QTest::newRow("empty: no byte") << QByteArray() << 0;
    QTest::newRow("top bit clear") << QByteArray("\x10") << 0x10;
}

// Polled on, and nothing else asked, until Stop; the end steps then leave it in stand-by.
void TestWholeTestStops::statusWithoutByte()
{
    QFETCH(QByteArray, stato);
    QFETCH(int, statoopa);
    WholeTestStation t;
    if (!t.ready())
        QSKIP_UNLESS_REQUIRED(kestrova_test::kNoPseudoTerminal);
    QVERIFY(t.open());
    t.station.opa.setAnswer("ST", {stato});
    const int before = t.station.opa.requestCount();
    t.clock.after(10000, [&] { t.press(Qt::Key_F5); });

    t.press(Qt::Key_F5);

    CHECKED(checkSummaryWithoutVerdict(t, {}));
    const QByteArrayList sent = commandsOf(t.station.opa).mid(before);
    QVERIFY(sent.size() >= 10);
    // Passes of "@RD" and "ST", then the end steps' "ST" and "SB".
    for (qsizetype i = 0; i + 2 < sent.size(); ++i)
        QCOMPARE(sent[i], i % 2 ? QByteArray("ST") : QByteArray("@RD"));
    QCOMPARE(sent.mid(sent.size() - 2), QByteArrayList({"ST", "SB"}));
    QCOMPARE(t.screen->statoopa, statoopa);
    QCOMPARE(t.lines.mid(t.lineIndex(QStringLiteral("Inizio"))),
             QStringList({"Inizio procedura di misura...", "PROVA INTERROTTA"}));
}

void TestWholeTestStops::startOnTheSummaryIsIgnored()
{
    WholeTestStation t;
    if (!t.ready())
        QSKIP_UNLESS_REQUIRED(kestrova_test::kNoPseudoTerminal);
    QVERIFY(positiveRunToSummary(t));
    const int asked = t.station.opa.requestCount();

    t.press(Qt::Key_F5);

    QCOMPARE(t.station.opa.requestCount(), asked);
    QVERIFY(!t.screen->inizioprovaopa);
    QVERIFY(!t.control<QWidget>("PANELRIEPILOGO")->isHidden());
    QVERIFY(t.screen->ESITOPOSITIVO);
    QCOMPARE(t.screen->valoriopa[2].opacita, 2.5);
    QCOMPARE(t.caption("ACCELERATA3"), QStringLiteral("2.40"));
    QCOMPARE(t.screen->numAccelerate, 3);
}

// Stop while the end steps' "ST" waits: the summary, and "[F1]Ripeti" leaves
// the end steps running; F5 then starts nothing inside them. The opacimeter
// hears only the end steps from there: "ST" again, then "SB".
void TestWholeTestStops::stopDuringTheEndStepsStartsNothingUntilTheyAreOver()
{
    WholeTestStation t;
    if (!t.ready())
        QSKIP_UNLESS_REQUIRED(kestrova_test::kNoPseudoTerminal);
    passWithSilentEndSteps(t);
    bool summaryOnStop = false;
    t.when(QStringLiteral("PROVA TERMINATA"), [&] {
        t.press(Qt::Key_F5);   // Stop
        summaryOnStop = !t.control<QWidget>("PANELRIEPILOGO")->isHidden();
        t.press(Qt::Key_F1);   // "[F1]Ripeti"
        t.press(Qt::Key_F5);
        answerEndSteps(t);   // the "ST" written again is answered
    }, 1, 500);
    QVERIFY(t.open());

    t.press(Qt::Key_F5);

    QVERIFY(!t.gaveUp);
    QVERIFY(summaryOnStop);
    // After the third acceleration's last "VA".
    const QByteArrayList heard = commandsOf(t.station.opa);
    QCOMPARE(heard.mid(heard.lastIndexOf("VA") + 1), QByteArrayList({"ST", "ST", "SB"}));
    QCOMPARE(t.lines.count(QStringLiteral("Inizio procedura di misura...")), 1);
    QCOMPARE(t.station.messages, QStringList());
    // The end steps, over, show the summary again.
    QVERIFY(!t.control<QWidget>("PANELRIEPILOGO")->isHidden());
    QCOMPARE(t.caption("ESITOFINALE"), QStringLiteral("POSITIVO"));
    QVERIFY(!t.screen->inizioprovaopa);
    QVERIFY(startLook(t));
}

// Stop while the end steps' "ST" waits, and the "ST" then fails: the summary
// stays, "[F1]Ripeti" leaves it, and Start runs a good test.
void TestWholeTestStops::stopDuringTheEndStepsThenTheirFailure()
{
    WholeTestStation t;
    if (!t.ready())
        QSKIP_UNLESS_REQUIRED(kestrova_test::kNoPseudoTerminal);
    passWithSilentEndSteps(t);
    t.when(QStringLiteral("PROVA TERMINATA"), [&] { t.press(Qt::Key_F5); }, 1, 500);
    QVERIFY(t.open());
    t.press(Qt::Key_F5);
    QVERIFY(!t.gaveUp);
    QCOMPARE(t.station.messages, QStringList({"Nessuna risposta dal comando"}));
    QVERIFY(!t.control<QWidget>("PANELRIEPILOGO")->isHidden());
    QCOMPARE(t.caption("ESITOFINALE"), QStringLiteral("POSITIVO"));

    t.press(Qt::Key_F1);   // "[F1]Ripeti"
    answerEndSteps(t);

    CHECKED(checkAGoodTestRuns(t));
}

// Stop and "[F1]Ripeti" while the end steps' "ST" waits, and the "ST" then
// fails: the test panel, and Start runs a good test.
void TestWholeTestStops::repeatDuringTheEndStepsThenTheirFailure()
{
    WholeTestStation t;
    if (!t.ready())
        QSKIP_UNLESS_REQUIRED(kestrova_test::kNoPseudoTerminal);
    passWithSilentEndSteps(t);
    t.when(QStringLiteral("PROVA TERMINATA"), [&] {
        t.press(Qt::Key_F5);
        t.press(Qt::Key_F1);
    }, 1, 500);
    QVERIFY(t.open());
    t.press(Qt::Key_F5);
    QVERIFY(!t.gaveUp);
    QCOMPARE(t.station.messages, QStringList({"Nessuna risposta dal comando"}));
    QVERIFY(t.control<QWidget>("PANELRIEPILOGO")->isHidden());
    QVERIFY(!t.screen->provaopaterminata);

    answerEndSteps(t);

    CHECKED(checkAGoodTestRuns(t));
}

void TestWholeTestStops::startAfterAFailedEndIsIgnored_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("printed, then handed over") << false;
    QTest::newRow("left with Esc") << true;
}

// A positive verdict, then the end steps' "ST" is not answered: the box, no
// summary, and the verdict stays: F5 starts nothing over it. What is printed,
// handed over or left behind is the test's own result, its mean and its
// highest peak speed with it.
void TestWholeTestStops::startAfterAFailedEndIsIgnored()
{
    QFETCH(bool, escape);
    WholeTestStation t;
    if (!t.ready())
        QSKIP_UNLESS_REQUIRED(kestrova_test::kNoPseudoTerminal);
    const BookingFolders folders(t);
    const ScopedEnv toPdf("KESTROVA_PRINT_TO_PDF", folders.pdfFolder());
    passWithSilentEndSteps(t);
    QVERIFY(t.open());
    // The operator answers the box a minute after it came up.
    QDateTime boxShown;
    {
        const ScopedPromptHandler slowOk([&](const PromptRequest& r) {
            t.station.messages << r.text;
            boxShown = t.clock.localNow();
            t.clock.advance(60000);
            return QMessageBox::Ok;
        });
        t.press(Qt::Key_F5);
    }
    QVERIFY(!t.gaveUp);
    QCOMPARE(t.station.messages, QStringList({"Nessuna risposta dal comando"}));
    QVERIFY(t.screen->ESITOPOSITIVO);
    QVERIFY(t.screen->provaopaterminata);
    QVERIFY(!t.screen->inizioprovaopa);
    QVERIFY(!t.control<QWidget>("PANELPROVAOPA")->isHidden());
    QVERIFY(startLook(t));
    const int asked = t.station.opa.requestCount();

    t.press(Qt::Key_F5);

    QCOMPARE(t.station.opa.requestCount(), asked);
    QCOMPARE(t.station.messages.size(), 1);
    QVERIFY(!t.screen->inizioprovaopa);
    QVERIFY(t.screen->ESITOPOSITIVO);
    QVERIFY(t.screen->provaopaterminata);
    QCOMPARE(t.screen->numAccelerate, 3);
    QCOMPARE(t.screen->valoriopa[3].opacita, 2.4);
    QCOMPARE(t.caption("LbAccelerata3"), QStringLiteral("2.40"));
    QVERIFY(t.control<QWidget>("PANELRIEPILOGO")->isHidden());

    if (escape) {
        const ScopedLogRules rules(QStringLiteral("kestrova.test.info=true"));
        const LogCapture log;
        t.press(Qt::Key_Escape);
        QCOMPARE(log.messages("kestrova.test"),
                 QStringList{"Esc: the result (positive, mean 2.30 1/m) is discarded, not handed over"});
        QVERIFY(!t.screen->isVisible());
        QVERIFY(QFile::exists(folders.booking()));
        QVERIFY(!QFile::exists(folders.handedOver()));
        return;
    }

    t.press(Qt::Key_F3);
    QVERIFY(QFile::exists(folders.report()));
    QCOMPARE(resultValue(folders.resultFile(), "Esito"), QStringLiteral("R"));
    QCOMPARE(resultValue(folders.resultFile(), "OpacitaMedia"), QStringLiteral("2.30"));
    QCOMPARE(resultValue(folders.resultFile(), "NumGiriMotoreMax"), QStringLiteral("3300"));
    QCOMPARE(resultValue(folders.resultFile(), "ValoreK3"), QStringLiteral("2.40"));
    // The test ended when its end steps failed, not when the box was answered.
    QCOMPARE(t.screen->fineMisura, boxShown);
    QCOMPARE(resultValue(folders.resultFile(), "FineMisura"), t.screen->fineMisura.toString(QStringLiteral("HHmmss")));
    QCOMPARE(resultValue(folders.resultFile(), "DataMisura"), t.screen->fineMisura.toString(QStringLiteral("ddMMyyyy")));
    t.press(Qt::Key_F4);

    QCOMPARE(t.station.messages.size(), 1);
    QVERIFY(!t.screen->isVisible());
    QVERIFY(!QFile::exists(folders.booking()));
    QFile written(folders.resultFile());
    QFile handedOver(folders.handedOver());
    QVERIFY(written.open(QIODevice::ReadOnly) && handedOver.open(QIODevice::ReadOnly));
    QCOMPARE(handedOver.readAll(), written.readAll());
    QCOMPARE(resultValue(folders.handedOver(), "OpacitaMedia"), QStringLiteral("2.30"));
    QCOMPARE(resultValue(folders.handedOver(), "NumGiriMotoreMax"), QStringLiteral("3300"));

    // The report, read from the file printed: the verdict with its mean and speed.
    if (pdfToText().isEmpty())
        QSKIP_UNLESS_REQUIRED("poppler-utils is not installed (scripts/install-deps installs it): the report's text "
                              "is not read");
    const QString report = pdfText(folders.report());
    QVERIFY2(report.contains(QLatin1String("POSITIVO")), qPrintable(report));
    QVERIFY2(report.contains(QLatin1String("2.30")), qPrintable(report));
    QVERIFY2(report.contains(QLatin1String("3300")), qPrintable(report));
}

// Esc during a test marks the modal screen to close; it closes once the test has ended.
void TestWholeTestStops::escClosesOnceTheTestHasEnded()
{
    WholeTestStation t;
    if (!t.ready())
        QSKIP_UNLESS_REQUIRED(kestrova_test::kNoPseudoTerminal);
    t.setPeaks({2.0, 2.5, 2.4});
    QVERIFY(t.open());
    t.screen->hide();
    bool visibleAtTheEnd = false;
    t.when(QStringLiteral("PROVA TERMINATA"), [&] { visibleAtTheEnd = t.screen->isVisible(); });
    t.when(QStringLiteral("2ª accelerata di pulizia."), [&] { t.press(Qt::Key_Escape); }, 1, 500);
    // Shown modally again; the operator presses F5 once it is up.
    t.clock.after(1000, [&] { t.press(Qt::Key_F5); });

    const int result = t.screen->showModal();

    QCOMPARE(result, int(mrCancel));
    QVERIFY(visibleAtTheEnd);
    QVERIFY(!t.screen->isVisible());
    QVERIFY(t.screen->ESITOPOSITIVO);
    QVERIFY(t.screen->provaopaterminata);
}

QTEST_MAIN(TestWholeTestStops)
#include "tst_WholeTestStops.moc"
