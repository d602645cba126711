// Whole tests by the source of the engine speed: the opacimeter's own (a
// truck judged by its smoke), a speed typed by the operator, a counter that
// falls silent in the idle phase, and instruments that write their numbers
// with leading zeros; and an engine speed or oil temperature typed while an
// instrument is asked for it.
#include "WholeTestStation.h"

#include "LevelBar.h"
#include "LogCapture.h"
#include "NumDisplay.h"
#include "Preconditions.h"

#include <QComboBox>

namespace {

// The pedal goes down only when the test says so: the operator floors it when told.
void pedalOnlyWhenPressed(WholeTestStation& t)
{
    SimEngine::Script s = t.engine->script();
    s.pedalDelayMs = 24 * 3600 * 1000;
    t.engine->setScript(s);
}

// No counter answers, the oil temperature comes from the opacimeter, and the
// cleaning run would pass: 2.0, 2.5, 2.4.
void withoutCounter(WholeTestStation& t)
{
    silence(t.station.rpm);
    t.vehicle.temperaturainterna = true;
    t.setPeaks({2.0, 2.5, 2.4});
    pedalOnlyWhenPressed(t);
}

// Each time the screen asks for the typed speed: pedal down, then the speed typed with F1.
void typeSpeedWhenAsked(WholeTestStation& t, const QString& speed, int occurrence = 0)
{
    t.when(QStringLiteral("Accelerare oltre 3500 giri"), [&t, speed] {
        t.engine->pressPedal();
        t.clock.after(2000, [&t, speed] { t.typeManually(Qt::Key_F1, speed); });
    }, occurrence);
}

} // namespace

class TestWholeTestSpeeds : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void truckWithTheOpacimetersSpeed();
    void manualSpeedRun();
    void typedSpeedServesOneAcceleration();
    void counterSilentInTheIdlePhase();
    void speedTypedWhileTheIdleSpeedIsAsked_data();
    void speedTypedWhileTheIdleSpeedIsAsked();
    void readingsWithLeadingZeros();
    void oilTypedWhileTheDeviceIsAsked();
    void oilTypedAfterTheOilWaitIsNotTaken_data();
    void oilTypedAfterTheOilWaitIsNotTaken();
    void speedLeftAloneOnceTheAccelerationsAreOver_data();
    void speedLeftAloneOnceTheAccelerationsAreOver();
    void valuesTypedBeforeAStopAreNotMarked();
    void typedValuesTakenAreMarkedForTheirRunOnly();
    void speedTypedIntoAMeasuredAccelerationIsMarked_data();
    void speedTypedIntoAMeasuredAccelerationIsMarked();
};

// A heavy truck whose engine never reaches the threshold: its smoke above the
// truck threshold makes each acceleration count.
void TestWholeTestSpeeds::truckWithTheOpacimetersSpeed()
{
    WholeTestStation t;
    if (!t.ready())
        QSKIP_UNLESS_REQUIRED(kestrova_test::kNoPseudoTerminal);
    t.vehicle.contagiriinterno = true;
    t.vehicle.CATEGORIA = QStringLiteral("AUTOCARRO");
    t.vehicle.weightClass = QStringLiteral("PESANTE");
    t.vehicle.SOGLIAOPACITA = 1.45;   // passed near the top of each acceleration
    SimEngine::Script s = t.engine->script();
    s.peakRpm = 1250;
    s.peaks = {1.6, 1.7, 1.5};
    t.engine->setScript(s);
    QVERIFY(t.open());

    t.press(Qt::Key_F5);

    QVERIFY(!t.gaveUp);
    QCOMPARE(t.caption("ESITOFINALE"), QStringLiteral("POSITIVO"));
    QCOMPARE(t.caption("LBMEDIA"), QStringLiteral("1.60"));
    QCOMPARE(t.screen->numeroGiriMax, 1600);
    QCOMPARE(t.screen->valoriopa[2].opacita, 1.7);
    QCOMPARE(t.screen->valoriopa[2].giri, 1250.0);
    QCOMPARE(t.caption("lbmassimopiccogiri"), QStringLiteral("1250"));
    QCOMPARE(t.caption("LBTOLIO"), QStringLiteral("85.3"));   // the opacimeter's oil temperature
    QVERIFY(t.showedInOrder({"1ª accelerata di pulizia.", "Accelerare oltre 1300 giri", "Mantenere costante numero giri",
                             "Picco memorizzato", "Portare il motore al minimo dei giri."}));
    QCOMPARE(t.station.rpm.requestCount(), 0);
    QCOMPARE(t.control<QComboBox>("comboRPM")->currentText(), QStringLiteral("AUTOMATICO"));
}

// The counter silent from the start: every acceleration's speed is typed.
void TestWholeTestSpeeds::manualSpeedRun()
{
    WholeTestStation t;
    if (!t.ready())
        QSKIP_UNLESS_REQUIRED(kestrova_test::kNoPseudoTerminal);
    withoutCounter(t);
    typeSpeedWhenAsked(t, QStringLiteral("3300"));
    QVERIFY(t.open());
    QCOMPARE(t.control<QComboBox>("comboRPM")->currentText(), QStringLiteral("MANUALE"));

    t.press(Qt::Key_F5);

    QVERIFY(!t.gaveUp);
    QCOMPARE(t.caption("ESITOFINALE"), QStringLiteral("POSITIVO"));
    QCOMPARE(t.caption("LBMEDIA"), QStringLiteral("2.30"));
    for (int i = 1; i <= 3; ++i)
        QCOMPARE(t.screen->valoriopa[i].giri, 3300.0);
    QCOMPARE(t.caption("lbmassimopiccogiri"), QStringLiteral("3300"));
    QCOMPARE(t.control<TNumDisplay>("PANELGIRIMOTOREOPA")->tag(), 1);
    QCOMPARE(t.control<TNumDisplay>("PANELGIRIMOTOREOPA")->valoreCaption(), QStringLiteral("0"));
    QCOMPARE(t.screen->NUMGIRI, QStringLiteral("0"));
    QCOMPARE(t.screen->girimanuali, 0);
    QVERIFY(t.showedInOrder({"1ª accelerata di pulizia.", "Mantenere il minino per 3 s", "Accelerare oltre 3500 giri",
                             "Picco memorizzato", "2ª accelerata di pulizia.", "Accelerare oltre 3500 giri",
                             "3ª accelerata di pulizia.", "PROVA TERMINATA"}));
    QCOMPARE(t.lines.filter(QStringLiteral("Accelerata non valida")).size(), 0);
}

// The speed typed for the first acceleration is not taken again by the second.
void TestWholeTestSpeeds::typedSpeedServesOneAcceleration()
{
    WholeTestStation t;
    if (!t.ready())
        QSKIP_UNLESS_REQUIRED(kestrova_test::kNoPseudoTerminal);
    withoutCounter(t);
    typeSpeedWhenAsked(t, QStringLiteral("3300"), 1);
    t.when(QStringLiteral("Accelerare oltre 3500 giri"), [&] { t.engine->pressPedal(); }, 2);
    t.when(QStringLiteral("2ª accelerata di pulizia."), [&] { t.press(Qt::Key_F5); }, 0, 40000);
    QVERIFY(t.open());

    t.press(Qt::Key_F5);

    QVERIFY(!t.gaveUp);
    QCOMPARE(t.screen->numAccelerate, 2);
    QCOMPARE(t.screen->valoriopa[1].giri, 3300.0);
    QCOMPARE(t.screen->valoriopa[2].giri, 0.0);
    QCOMPARE(t.screen->valoriopa[2].opacita, 0.0);
    QCOMPARE(t.lines.filter(QStringLiteral("Picco memorizzato")).size(), 1);
    QVERIFY(!t.screen->ESITOPOSITIVO);
    QCOMPARE(t.caption("ESITOFINALE"), QString());
    QCOMPARE(t.caption("ACCELERATA2"), QStringLiteral("0.00"));
}

// The counter stops answering in the first idle phase: the speed becomes
// manual there, and the operator types it from then on.
void TestWholeTestSpeeds::counterSilentInTheIdlePhase()
{
    WholeTestStation t;
    if (!t.ready())
        QSKIP_UNLESS_REQUIRED(kestrova_test::kNoPseudoTerminal);
    WholeTestStation::silentFrom(t.station.rpm, 1, "VA", 1);
    t.setPeaks({2.0, 2.5, 2.4});
    pedalOnlyWhenPressed(t);
    typeSpeedWhenAsked(t, QStringLiteral("3400"));
    QVERIFY(t.open());
    QCOMPARE(t.control<QComboBox>("comboRPM")->currentText(), QStringLiteral("AUTOMATICO"));

    t.press(Qt::Key_F5);

    QVERIFY(!t.gaveUp);
    QCOMPARE(t.control<QComboBox>("comboRPM")->currentText(), QStringLiteral("MANUALE"));
    QCOMPARE(t.control<TNumDisplay>("PANELGIRIMOTOREOPA")->tag(), 1);
    QCOMPARE(t.caption("ESITOFINALE"), QStringLiteral("POSITIVO"));
    QCOMPARE(t.caption("lbmassimopiccogiri"), QStringLiteral("3400"));
    QCOMPARE(t.station.messages, QStringList());   // the counter's silence shows no box
    // The first idle phase's request written four times, and no more after it.
    const QByteArrayList asked = commandsOf(t.station.rpm);
    const qsizetype firstSilent = asked.size() - 4;
    QCOMPARE(asked.mid(firstSilent), QByteArrayList(4, "VA"));
    QVERIFY(t.showedInOrder({"1ª accelerata di pulizia.", "Mantenere il minino per 3 s", "Accelerare oltre 3500 giri",
                             "PROVA TERMINATA"}));
}

void TestWholeTestSpeeds::speedTypedWhileTheIdleSpeedIsAsked_data()
{
    QTest::addColumn<bool>("opacimeterSpeed");
    QTest::newRow("the counter silent") << false;
    QTest::newRow("the opacimeter's speed reading 0") << true;
}

// 3300 typed with F1 while the idle phase asks for the engine speed: the
// answer, or the "0000" of no answer, does not take its place, so the idle
// phase clears it as any typed speed ("Decelerare..."), and the manual
// acceleration waits for a speed typed for it. The pedal never goes down and
// nothing is typed again: nothing is stored.
void TestWholeTestSpeeds::speedTypedWhileTheIdleSpeedIsAsked()
{
    QFETCH(bool, opacimeterSpeed);
    WholeTestStation t;
    QVERIFY2(t.ready(), "no pseudo-terminal can be made here");
    if (opacimeterSpeed) {
        t.vehicle.contagiriinterno = true;
        // Opacity, its engine speed, peak opacity and speed, oil.
        t.station.opa.setAnswer("VA", {"00.10", "0", "00.00", "0000", "085.30"});
    } else {
        WholeTestStation::silentFrom(t.station.rpm, 1, "VA", 1);
    }
    pedalOnlyWhenPressed(t);
    qint64 typedAt = -1;
    t.when(QStringLiteral("Mantenere il minino per 3 s"), [&] {
        typedAt = t.clock.nowMs();
        t.typeManually(Qt::Key_F1, QStringLiteral("3300"));
    }, 1, 100);
    t.when(QStringLiteral("Accelerare oltre 3500 giri"), [&] { t.press(Qt::Key_F5); }, 1, 15000);
    QVERIFY(t.open());

    t.press(Qt::Key_F5);

    QVERIFY(!t.gaveUp);
    QVERIFY(typedAt >= 0);
    QVERIFY(t.showedInOrder({"1ª accelerata di pulizia.", "Mantenere il minino per 3 s", "Decelerare sotto i 1000 giri",
                             "Accelerare oltre 3500 giri", "PROVA INTERROTTA"}));
    QCOMPARE(t.screen->numAccelerate, 1);
    QCOMPARE(t.screen->valoriopa[1].opacita, 0.0);
    QCOMPARE(t.screen->valoriopa[1].giri, 0.0);
    QCOMPARE(t.screen->girimanuali, 0);
    QCOMPARE(t.control<TNumDisplay>("PANELGIRIMOTOREOPA")->tag(), 1);
    QCOMPARE(t.control<QComboBox>("comboRPM")->currentText(), QStringLiteral("MANUALE"));
    QVERIFY(!t.screen->ESITOPOSITIVO);
    QCOMPARE(t.station.messages, QStringList());
}

// Opacity "02.00", engine speed "0800", oil "0853" in tenths, battery
// "012500" mV: read as the numbers they are.
void TestWholeTestSpeeds::readingsWithLeadingZeros()
{
    WholeTestStation t;
    if (!t.ready())
        QSKIP_UNLESS_REQUIRED(kestrova_test::kNoPseudoTerminal);
    InstrumentSim& opa = t.station.opa;
    InstrumentSim& rpm = t.station.rpm;
    // The opacimeter's "VA": opacity, its engine speed, peak opacity and speed, oil.
    const auto atIdle = [&] {
        opa.setAnswer("VA", {"00.10", "0800", "00.00", "0000", "085.30"});
        rpm.setAnswer("VA", {"0800"});
    };
    atIdle();
    rpm.setAnswer("VE", {"0000", "0853"});
    opa.setAnswer("@RD", {"0", "0", "0", "0", "0", "012500"});
    const QByteArrayList peaks = {"02.00", "02.50", "02.40"};
    for (int i = 0; i < peaks.size(); ++i) {
        t.when(QStringLiteral("Accelerare oltre 3200 giri"), [&, peak = peaks[i]] {
            opa.setAnswer("VA", {peak, "3300", "00.00", "0000", "085.30"});
            rpm.setAnswer("VA", {"3300"});
        }, i + 1);
    }
    t.when(QStringLiteral("Portare il motore al minimo dei giri."), atIdle);
    QVERIFY(t.open());
    QCOMPARE(t.control<LevelBar>("STATOBATTERIABAR")->position(), 100);

    t.press(Qt::Key_F5);

    QVERIFY(!t.gaveUp);
    QCOMPARE(t.caption("ESITOFINALE"), QStringLiteral("POSITIVO"));
    QCOMPARE(t.caption("LBMEDIA"), QStringLiteral("2.30"));
    QCOMPARE(t.caption("ACCELERATA2"), QStringLiteral("2.50"));
    QCOMPARE(t.caption("lbmassimopiccogiri"), QStringLiteral("3300"));
    QCOMPARE(t.screen->NumGiriMotoreMinMis, 800);
    QCOMPARE(t.caption("LBTOLIO"), QStringLiteral("85.3"));
    QCOMPARE(t.screen->TEMPOLIO, QStringLiteral("085.3"));
    // The live opacity as the opacimeter wrote it.
    QCOMPARE(t.control<TNumDisplay>("PANELOPACITA")->valoreCaption(), QStringLiteral("02.40"));
    QCOMPARE(t.station.messages, QStringList());
}

// The oil device silent: each pass of the oil wait waits for its four tries.
// 85 typed with F2 during one of them ends the wait with that pass, and the
// request that then fails writes nothing over it.
void TestWholeTestSpeeds::oilTypedWhileTheDeviceIsAsked()
{
    WholeTestStation t;
    QVERIFY2(t.ready(), "no pseudo-terminal can be made here");
    t.station.state.EXE_DIR = t.station.station.programDir();
    WholeTestStation::silentFrom(t.station.rpm, 0, "VE", 1);
    qint64 typedAt = -1;
    qint64 waitEndedAt = -1;
    t.when(QStringLiteral("Portare la temperatura oltre 80° C"), [&] {
        typedAt = t.clock.nowMs();
        t.typeManually(Qt::Key_F2, QStringLiteral("85"));
    }, 1, 2000);
    // The wait over, the test is stopped; a wait that never ends is stopped too.
    t.when(QStringLiteral("Non inserire la sonda"), [&] {
        waitEndedAt = t.clock.nowMs();
        t.press(Qt::Key_F5);
    }, 1);
    t.clock.at(5 * 60 * 1000, [&] {
        if (waitEndedAt < 0)
            t.press(Qt::Key_F5);
    });
    QVERIFY(t.open());

    t.press(Qt::Key_F5);

    QVERIFY(!t.gaveUp);
    QVERIFY(typedAt >= 0);
    // Ended by the pass the value was typed in: that pass's four tries, no further request.
    QVERIFY2(waitEndedAt >= 0, "the oil wait did not end");
    QCOMPARE(commandsOf(t.station.rpm).count("VE"), 8);
    QVERIFY2(waitEndedAt - typedAt < 4 * 3000 + 1000, qPrintable(QString::number(waitEndedAt - typedAt)));
    QCOMPARE(t.screen->TEMPOLIO, QStringLiteral("85"));
    QCOMPARE(t.screen->TEMPERATURAOLIO, 85.0);
    QCOMPARE(t.control<TNumDisplay>("PANELTEMPOLIOOPA")->tag(), 1);
    QVERIFY(!t.control<QWidget>("PANELRIEPILOGO")->isHidden());
    QCOMPARE(t.caption("LBTOLIO"), QStringLiteral("85.0"));

    t.press(Qt::Key_F2);   // "[F2] Salva"

    const QString file = QDir(t.station.state.EXE_DIR).filePath(QStringLiteral("referto.opa"));
    QCOMPARE(resultValue(file, "TempOlioMotore"), QStringLiteral("#85.0"));
    QCOMPARE(t.station.messages, QStringList());
}

void TestWholeTestSpeeds::oilTypedAfterTheOilWaitIsNotTaken_data()
{
    // F2 pressed 200 ms after the occurrence-th showing of the text.
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("occurrence");
    QTest::newRow("autozero") << "Non inserire la sonda" << 1;
    QTest::newRow("idle hold") << "Mantenere il minino per 3 s" << 2;
    QTest::newRow("acceleration") << "Accelerare oltre 3200 giri" << 2;
}

// F2 and 90 once the oil wait is over: the test took its oil temperature in
// its wait, and the panel, the summary and the file keep that one, unmarked.
void TestWholeTestSpeeds::oilTypedAfterTheOilWaitIsNotTaken()
{
    QFETCH(QString, shown);
    QFETCH(int, occurrence);
    WholeTestStation t;
    if (!t.ready())
        QSKIP_UNLESS_REQUIRED(kestrova_test::kNoPseudoTerminal);
    t.station.state.EXE_DIR = t.station.station.programDir();
    t.setPeaks({2.0, 2.5, 2.4});
    bool pressed = false;
    t.when(shown, [&] {
        pressed = true;
        t.typeManually(Qt::Key_F2, QStringLiteral("90"));
    }, occurrence, 200);
    QVERIFY(t.open());

    t.press(Qt::Key_F5);

    QVERIFY(!t.gaveUp);
    QVERIFY(pressed);
    QCOMPARE(t.caption("ESITOFINALE"), QStringLiteral("POSITIVO"));
    auto* oil = t.control<TNumDisplay>("PANELTEMPOLIOOPA");
    QCOMPARE(oil->valoreCaption(), QStringLiteral("85.3"));
    QCOMPARE(oil->tag(), 0);
    QCOMPARE(t.caption("LBTOLIO"), QStringLiteral("85.3"));

    t.press(Qt::Key_F2);   // "[F2] Salva"

    const QString file = QDir(t.station.state.EXE_DIR).filePath(QStringLiteral("referto.opa"));
    QCOMPARE(resultValue(file, "TempOlioMotore"), QStringLiteral("85.3"));
    QCOMPARE(t.station.messages, QStringList());
}

void TestWholeTestSpeeds::speedLeftAloneOnceTheAccelerationsAreOver_data()
{
    QTest::addColumn<QString>("when");
    QTest::newRow("end steps") << "end steps";
    QTest::newRow("summary shown by Stop while the end steps run, then Ripeti") << "summary, Ripeti";
    QTest::newRow("failed end") << "failed end";
}

// A cleaning run that passes on the counter's speeds, then the end steps'
// "ST" goes unanswered for a while. Once the accelerations are over, F1 and
// 3400, and "MANUALE" picked from the list, change nothing: the speed stays
// the counter's, the list shows it, and the result is the measured one.
void TestWholeTestSpeeds::speedLeftAloneOnceTheAccelerationsAreOver()
{
    QFETCH(QString, when);
    WholeTestStation t;
    if (!t.ready())
        QSKIP_UNLESS_REQUIRED(kestrova_test::kNoPseudoTerminal);
    const BookingFolders folders(t);
    t.setPeaks({2.0, 2.5, 2.4});
    // The first "ST" after the third acceleration's "AP" confirms its peak; the second is the end steps'.
    WholeTestStation::silentFrom(t.station.opa, 3, "ST", 2);
    bool picked = false;
    const auto typeAndPick = [&] {
        t.typeManually(Qt::Key_F1, QStringLiteral("3400"));
        picked = t.pickSpeedSource(QStringLiteral("MANUALE"));
    };
    const bool failedEnd = when == QLatin1String("failed end");
    if (!failedEnd) {
        t.when(QStringLiteral("PROVA TERMINATA"), [&] {
            if (when == QLatin1String("summary, Ripeti")) {
                t.press(Qt::Key_F5);   // Stop: the summary
                t.press(Qt::Key_F1);   // "[F1]Ripeti"
            }
            typeAndPick();
            t.station.opa.setScript({});   // the "ST" written again is answered
        }, 1, 500);
    }
    const ScopedLogRules rules(QStringLiteral("kestrova.test.info=true"));
    const LogCapture log;
    QVERIFY(t.open());

    t.press(Qt::Key_F5);
    if (failedEnd)
        typeAndPick();

    QVERIFY(!t.gaveUp);
    QVERIFY(picked);
    QCOMPARE(t.control<TNumDisplay>("PANELGIRIMOTOREOPA")->tag(), 0);
    QCOMPARE(t.control<QComboBox>("comboRPM")->currentText(), QStringLiteral("AUTOMATICO"));
    QVERIFY(!t.control<QWidget>("TXRPM")->isHidden());
    QVERIFY(t.control<TNumDisplay>("PANELGIRIMOTOREOPA")->valoreCaption() != QLatin1String("3400"));
    QCOMPARE(t.screen->girimanuali, 0);
    QVERIFY(t.screen->NUMGIRI != QLatin1String("3400"));
    QCOMPARE(log.messages("kestrova.test").filter(QStringLiteral("engine speed:")), QStringList());
    QCOMPARE(t.station.messages.size(), failedEnd ? 1 : 0);

    t.press(Qt::Key_F4);

    QVERIFY(!t.screen->isVisible());
    QCOMPARE(resultValue(folders.handedOver(), "NumGiriMotoreMax"), QStringLiteral("3300"));
    QCOMPARE(resultValue(folders.handedOver(), "Esito"), QStringLiteral("R"));
}

// 70 °C and 3400 rpm typed before Start, and the test stopped while the
// opacimeter warms up, before it took either: the file marks neither.
void TestWholeTestSpeeds::valuesTypedBeforeAStopAreNotMarked()
{
    WholeTestStation t;
    if (!t.ready())
        QSKIP_UNLESS_REQUIRED(kestrova_test::kNoPseudoTerminal);
    t.station.state.EXE_DIR = t.station.station.programDir();
    t.when(QStringLiteral("Riscaldamento in corso... "), [&] { t.press(Qt::Key_F5); }, 1);
    QVERIFY(t.open());
    t.typeManually(Qt::Key_F2, QStringLiteral("70"));
    t.typeManually(Qt::Key_F1, QStringLiteral("3400"));
    QCOMPARE(t.control<TNumDisplay>("PANELTEMPOLIOOPA")->tag(), 1);
    QCOMPARE(t.control<TNumDisplay>("PANELGIRIMOTOREOPA")->tag(), 1);

    t.press(Qt::Key_F5);
    QVERIFY(!t.gaveUp);
    QVERIFY(!t.control<QWidget>("PANELRIEPILOGO")->isHidden());
    t.press(Qt::Key_F2);   // "[F2] Salva"

    const QString file = QDir(t.station.state.EXE_DIR).filePath(QStringLiteral("referto.opa"));
    QCOMPARE(resultValue(file, "TempOlioMotore"), QStringLiteral("0.0"));
    QCOMPARE(resultValue(file, "NumGiriMotoreMax"), QStringLiteral("0"));
    QCOMPARE(t.caption("LBTOLIO"), QStringLiteral("0.0"));
    QCOMPARE(t.station.messages, QStringList());
}

// The oil temperature typed before Start and the counter silent: the test
// takes 85 °C and each acceleration's speed typed, and the file marks both,
// as the log tells. The next run, stopped before it took anything and ended
// with no summary (the opacimeter in stand-by), hands over none of the first
// run's values or marks.
void TestWholeTestSpeeds::typedValuesTakenAreMarkedForTheirRunOnly()
{
    WholeTestStation t;
    if (!t.ready())
        QSKIP_UNLESS_REQUIRED(kestrova_test::kNoPseudoTerminal);
    const BookingFolders folders(t);
    silence(t.station.rpm);
    t.setPeaks({2.0, 2.5, 2.4});
    pedalOnlyWhenPressed(t);
    typeSpeedWhenAsked(t, QStringLiteral("3300"));
    const ScopedLogRules rules(QStringLiteral("kestrova.test.info=true"));
    const LogCapture log;
    QVERIFY(t.open());
    t.typeManually(Qt::Key_F2, QStringLiteral("85"));

    t.press(Qt::Key_F5);
    QVERIFY(!t.gaveUp);
    QCOMPARE(t.caption("ESITOFINALE"), QStringLiteral("POSITIVO"));
    t.press(Qt::Key_F2);   // "[F2] Salva"

    QCOMPARE(resultValue(folders.resultFile(), "NumGiriMotoreMax"), QStringLiteral("#3300"));
    QCOMPARE(resultValue(folders.resultFile(), "TempOlioMotore"), QStringLiteral("#85.0"));
    const QStringList told = log.messages("kestrova.test");
    QVERIFY(told.contains(QStringLiteral("oil temperature: typed 85 °C")));
    QCOMPARE(told.filter(QStringLiteral("engine speed: typed 3300 rpm")).size(), 3);
    QVERIFY(told.contains(QStringLiteral("acceleration 3 stored: peak 2.40 1/m at 3300 rpm (typed)")));

    // Again, stopped while the opacimeter warms up; it is then in stand-by.
    t.press(Qt::Key_F1);   // "[F1]Ripeti"
    t.station.opa.followEngine(t.engine, {100, false, 1});
    t.when(QStringLiteral("Riscaldamento in corso... "), [&] {
        t.press(Qt::Key_F5);
        t.station.opa.setAnswer("ST", {QByteArray(1, char(InstrumentSim::StatusStandBy))});
    }, 1);
    t.press(Qt::Key_F5);
    QVERIFY(!t.gaveUp);
    QVERIFY(!t.control<QWidget>("PANELPROVAOPA")->isHidden());
    t.press(Qt::Key_F4);   // "[F4] Uscita"

    QVERIFY(!t.screen->isVisible());
    QCOMPARE(resultValue(folders.handedOver(), "Esito"), QStringLiteral("I"));
    QCOMPARE(resultValue(folders.handedOver(), "NumGiriMotoreMax"), QStringLiteral("0"));
    QCOMPARE(resultValue(folders.handedOver(), "TempOlioMotore"), QStringLiteral("0.0"));
    QCOMPARE(t.station.messages, QStringList());
}

// The engine speed is measured, and the operator types a speed during the
// first acceleration; the other two accelerations' speeds are typed, lower.
// A speed typed while the opacity is asked is that pass's reading, marked,
// and here the highest peak speed, marked in the file: the opacimeter's speed
// then stays the typed one for the rest of the acceleration, while the
// counter's next reading takes over again (so the typed one is higher than
// any the counter gives). A speed typed while the counter is asked gives way
// to the counter's answer: the reading is measured, and so is the peak.
void TestWholeTestSpeeds::speedTypedIntoAMeasuredAccelerationIsMarked_data()
{
    QTest::addColumn<bool>("opacimeterSpeed");
    QTest::addColumn<int>("typedAtMs");   // after the pedal goes down; the dialog takes 700 ms more
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("peakSpeed");   // of the first acceleration
    QTest::addColumn<bool>("peakTyped");
    QTest::newRow("opacimeter's speed") << true << 500 << QStringLiteral("3600") << 3600 << true;
    QTest::newRow("counter") << false << 500 << QStringLiteral("4500") << 4500 << true;
    // The counter's first reading at its top speed, 1250 ms after the pedal, is the one typed over.
    QTest::newRow("counter, typed while it is asked") << false << 1100 << QStringLiteral("4500") << 3300 << false;
}

void TestWholeTestSpeeds::speedTypedIntoAMeasuredAccelerationIsMarked()
{
    QFETCH(bool, opacimeterSpeed);
    QFETCH(int, typedAtMs);
    QFETCH(QString, typed);
    QFETCH(int, peakSpeed);
    QFETCH(bool, peakTyped);
    WholeTestStation t;
    if (!t.ready())
        QSKIP_UNLESS_REQUIRED(kestrova_test::kNoPseudoTerminal);
    const ScopedLogRules rules(QStringLiteral("kestrova.test.info=true"));
    const LogCapture log;
    t.station.state.EXE_DIR = t.station.station.programDir();
    t.vehicle.contagiriinterno = opacimeterSpeed;
    t.setPeaks({2.0, 2.5, 2.4});
    pedalOnlyWhenPressed(t);
    t.when(QStringLiteral("Accelerare oltre 3200 giri"), [&] {
        t.engine->pressPedal();
        t.clock.after(typedAtMs, [&] { t.typeManually(Qt::Key_F1, typed); });
    }, 1);
    typeSpeedWhenAsked(t, QStringLiteral("3200"));
    QVERIFY(t.open());

    t.press(Qt::Key_F5);

    QVERIFY(!t.gaveUp);
    QCOMPARE(t.caption("ESITOFINALE"), QStringLiteral("POSITIVO"));
    QCOMPARE(t.screen->valoriopa[1].giri, double(peakSpeed));
    QCOMPARE(t.screen->valoriopa[2].giri, 3200.0);
    const QStringList told = log.messages("kestrova.test");
    QVERIFY(told.contains(QStringLiteral("engine speed: typed %1 rpm").arg(typed)));
    const QStringList stored = told.filter(QStringLiteral("acceleration 1 stored:"));
    QCOMPARE(stored.size(), 1);
    QVERIFY2(stored[0].endsWith(QStringLiteral(" at %1 rpm%2").arg(peakSpeed).arg(peakTyped ? " (typed)" : "")),
             qPrintable(stored[0]));
    t.press(Qt::Key_F2);   // "[F2] Salva"
    const QString file = QDir(t.station.state.EXE_DIR).filePath(QStringLiteral("referto.opa"));
    QCOMPARE(resultValue(file, "NumGiriMotoreMax"), (peakTyped ? QStringLiteral("#") : QString()) + QString::number(peakSpeed));
    QCOMPARE(t.station.messages, QStringList());
}

QTEST_MAIN(TestWholeTestSpeeds)
#include "tst_WholeTestSpeeds.moc"
