// A whole test told by its own diagnostics: with "kestrova.test" and
// "kestrova.result" at info, the log alone says which booking the screen
// opened for, each phase, each acceleration stored or not valid and why, each
// verdict with its mean and k, the result file written and handed over, a
// stop and its reason, and Esc leaving a result behind.
#include "WholeTestStation.h"

#include "LogCapture.h"
#include "Preconditions.h"

#include <QFile>

namespace {

// True when log holds the lines of story in this order, with others between them.
bool toldInOrder(const QStringList& log, const QStringList& story)
{
    qsizetype at = 0;
    for (const QString& line : story) {
        at = log.indexOf(line, at);
        if (at < 0) {
            qWarning().noquote() << "not told in order:" << line << "\nthe log:\n" + log.join(QLatin1Char('\n'));
            return false;
        }
        ++at;
    }
    return true;
}

void setPeakRpm(WholeTestStation& t, int rpm)
{
    SimEngine::Script s = t.engine->script();
    s.peakRpm = rpm;
    t.engine->setScript(s);
}

} // namespace

class TestWholeTestStory : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void officialTestToItsHandOver();
    void stopThenEscLeavesTheResult();
};

// A booking's test: the first acceleration never reaches the threshold and is
// measured again, the cleaning run passes, F3 prints, F4 hands the result over.
void TestWholeTestStory::officialTestToItsHandOver()
{
    WholeTestStation t;
    if (!t.ready())
        QSKIP_UNLESS_REQUIRED(kestrova_test::kNoPseudoTerminal);
    const BookingFolders folders(t);
    const ScopedEnv toPdf("KESTROVA_PRINT_TO_PDF", folders.pdfFolder());
    t.setPeaks({1.0, 2.0, 2.5, 2.4});
    setPeakRpm(t, 3000);
    t.when(QStringLiteral("Accelerata non valida."), [&] { setPeakRpm(t, 3300); }, 1);
    // Measured again with no new "AP": the operator floors the pedal himself.
    t.when(QStringLiteral("Accelerare oltre 3200 giri"), [&] { t.engine->pressPedal(); }, 2);
    const ScopedLogRules rules(QStringLiteral("kestrova.*.info=true"));
    const LogCapture log;
    QVERIFY(t.open());

    t.press(Qt::Key_F5);
    QVERIFY(!t.gaveUp);
    QCOMPARE(t.caption("ESITOFINALE"), QStringLiteral("POSITIVO"));
    t.press(Qt::Key_F3);
    t.press(Qt::Key_F4);

    QCOMPARE(t.station.messages, QStringList());
    QVERIFY(QFile::exists(folders.report()));
    QVERIFY(QFile::exists(folders.handedOver()));
    QVERIFY(!QFile::exists(folders.booking()));
    // The whole story, line for line: hundreds of polls, the 120 s of the
    // first acceleration among them, and no line for any one of them.
    QCOMPARE(log.messages("kestrova.test"), QStringList({
        "test screen opened for booking 12345678, plate AB123CD: k 2.5 1/m, oil above 80 °C",
        "phase: connecting",
        "connection: opacimeter and counter connected",
        "phase: ready",
        "test started: target engine speed 3500 rpm",
        "phase: status poll",
        "phase: oil wait",
        "phase: autozero",
        "phase: idle hold",
        "acceleration 1 (cleaning run)",
        "phase: accelerating",
        "acceleration 1 not valid after 120 s: 3200 rpm never reached (peak 3000 rpm, 1.00 1/m)",
        "phase: idle hold",
        "phase: accelerating",
        "acceleration 1 stored: peak 2.00 1/m at 3300 rpm",
        "verdict after acceleration 1 of the cleaning run: open, no mean yet, k 2.5 1/m",
        "phase: idle hold",
        "acceleration 2 (cleaning run)",
        "phase: accelerating",
        "acceleration 2 stored: peak 2.50 1/m at 3300 rpm",
        "verdict after acceleration 2 of the cleaning run: open, no mean yet, k 2.5 1/m",
        "phase: idle hold",
        "acceleration 3 (cleaning run)",
        "phase: accelerating",
        "acceleration 3 stored: peak 2.40 1/m at 3300 rpm",
        "verdict after acceleration 3 of the cleaning run: positive, mean 2.30 1/m, k 2.5 1/m",
        "phase: ending",
        "summary: positive, mean 2.30 1/m, k 2.5 1/m; accelerations 3, highest peak speed 3300 rpm, "
        "lowest idle 800 rpm, oil 85.3 °C",
        "phase: summary",
    }));
    const QString written = "result file written: " + folders.resultFile() + " (Esito R, mean 2.30 1/m, accelerations 3)";
    QCOMPARE(log.messages("kestrova.result"), QStringList({
        written,
        "report written: " + folders.report(),
        written,
        "result handed over as " + folders.handedOver(),
        "booking removed: " + folders.booking(),
    }));
}

// Stopped in its second acceleration, the test ends with no verdict; Esc on
// the summary closes the screen and hands nothing over.
void TestWholeTestStory::stopThenEscLeavesTheResult()
{
    WholeTestStation t;
    if (!t.ready())
        QSKIP_UNLESS_REQUIRED(kestrova_test::kNoPseudoTerminal);
    const BookingFolders folders(t);
    t.setPeaks({2.0, 2.5});
    t.when(QStringLiteral("Accelerare oltre 3200 giri"), [&] { t.press(Qt::Key_F5); }, 2, 500);
    const ScopedLogRules rules(QStringLiteral("kestrova.*.info=true"));
    const LogCapture log;
    QVERIFY(t.open());

    t.press(Qt::Key_F5);
    QVERIFY(!t.gaveUp);
    QVERIFY(!t.control<QWidget>("PANELRIEPILOGO")->isHidden());
    t.press(Qt::Key_Escape);

    QVERIFY(!t.screen->isVisible());
    QVERIFY(QFile::exists(folders.booking()));
    QVERIFY(!QFile::exists(folders.handedOver()));
    QVERIFY(toldInOrder(log.messages("kestrova.test"), {
        "test started: target engine speed 3500 rpm",
        "acceleration 1 stored: peak 2.00 1/m at 3300 rpm",
        "acceleration 2 (cleaning run)",
        "phase: accelerating",
        "test stopped: Stop pressed",
        "phase: ending",
        "summary: no verdict, mean 0.00 1/m, k 2.5 1/m; accelerations 2, highest peak speed 3300 rpm, "
        "lowest idle 800 rpm, oil 85.3 °C",
        "phase: summary",
        "Esc: the result (no verdict, mean 0.00 1/m) is discarded, not handed over",
    }));
    QCOMPARE(log.messages("kestrova.result"), QStringList());
}

QTEST_MAIN(TestWholeTestStory)
#include "tst_WholeTestStory.moc"
