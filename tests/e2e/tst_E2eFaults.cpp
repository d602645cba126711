// Faults on the road of an official test: an instrument that falls silent or
// babbles in the middle of the test, and an output folder that is missing,
// read-only or full at the hand-over. Each shows its message, loses nothing,
// and leaves the screen it happened on (or the menu) taking the next key.
#include "E2eStation.h"

#include "FormInserimentoGiri.h"
#include "PrivateMounts.h"

#include <QComboBox>
#include <QLineEdit>

#include <cerrno>
#include <cstring>

using namespace e2e;

Q_DECLARE_METATYPE(InstrumentSim::Babble)

namespace {

const QString kNoAnswer = QStringLiteral("Nessuna risposta dal comando");

// Fills a folder's file system to the last byte.
bool fill(const QString& file)
{
    QFile filler(file);
    if (!filler.open(QIODevice::WriteOnly))
        return false;
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size()) {
    }
    filler.close();
    QFile more(file + QLatin1String("-rest"));
    if (more.open(QIODevice::WriteOnly)) {
        while (more.write("x", 1) == 1 && more.flush()) {
        }
    }
    return QFileInfo(file).size() > 0;
}

// The instrument stops answering (or, noisy, babbles: line noise unless
// told otherwise) from the count-th request of command after the engine's
// acceleration-th "AP" on.
void breakFrom(InstrumentSim& sim, int acceleration, const QByteArray& command, int count, bool noisy,
               InstrumentSim::Babble babble = InstrumentSim::Babble::LineNoise)
{
    InstrumentSim::Script fault = sim.script();
    fault.faultAcceleration = acceleration;
    fault.faultCommand = command;
    fault.faultCount = count;
    fault.faultNoise = noisy;
    fault.faultBabble = babble;
    sim.setScript(fault);
}

void mend(InstrumentSim& sim)
{
    sim.setScript(InstrumentSim::Script());
}

// The end of a road that got over its fault: the result delivered, the
// booking gone, no error reported, the menu in front.
void checkDeliveredInTheEnd(Station& s)
{
    QCOMPARE(Result(s.deliveredFile())["Esito"], QStringLiteral("R"));
    QVERIFY(!QFileInfo::exists(s.bookingFile()));
    QCOMPARE(s.errors.reported, QStringList());
    QTRY_VERIFY_WITH_TIMEOUT(s.menuInFront(), 5000);
}

// Nothing of the booking is lost: it waits as it was, and nothing was delivered.
void checkBookingKept(Station& s)
{
    QCOMPARE(fileBytes(s.bookingFile()), s.booking);
    QCOMPARE(resultsIn(s.outputDir()), QStringList());
}

} // namespace

class TestE2eFaults : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void opacimeterSilentMidTest();
    void counterSilentOrBabblesMidTest_data();
    void counterSilentOrBabblesMidTest();
    void opacimeterBabblesMidTest();
    void outputFolderFaultAtHandOver_data();
    void outputFolderFaultAtHandOver();
};

// The test stops with the link's message; with the opacimeter back, Start
// on the same screen runs a whole test that is handed over.
void TestE2eFaults::opacimeterSilentMidTest()
{
    Station s;
    E2E_STATION_OR_SKIP(s);
    breakFrom(s.opa, 2, "VA", 3, false);
    QVERIFY(s.startAtTheMenu());

    QStringList shownAtTheFault;
    QString verdict;
    upToTheTest(s.op);
    s.op.then("test stopped", [] { return testScreenIdle() != nullptr; },
              [&] {
                  TFORMDISPLAYGASAUTO& screen = *testScreenIdle();
                  shownAtTheFault = s.messages;
                  QVERIFY(child<QWidget>(screen, "PANELRIEPILOGO")->isHidden());
                  QVERIFY(!screen.provaopaterminata);
                  CHECKED(checkBookingKept(s));
                  // The opacimeter answers again; the operator starts anew.
                  mend(s.opa);
                  pressKey(Qt::Key_F5);
              });
    handOverOnTheSummary(s.op, verdict);
    s.op.start();
    pressKey(Qt::Key_F2);

    QVERIFY2(s.op.finished(), qPrintable(s.op.trouble()));
    QCOMPARE(shownAtTheFault, QStringList(2, kNoAnswer));
    QVERIFY(s.clock.timesShown(QStringLiteral("PROVA INTERROTTA")) == 1);
    QCOMPARE(verdict, QStringLiteral("POSITIVO"));
    QCOMPARE(s.messages, shownAtTheFault);
    CHECKED(checkDeliveredInTheEnd(s));
}

// The counter falls silent, or babbles (line noise, or frames the link
// refuses, or sound frames with no number for a speed), in the middle of the
// test: no box; the engine speed turns manual, and the test goes on with the
// speed the operator types.
void TestE2eFaults::counterSilentOrBabblesMidTest_data()
{
    QTest::addColumn<bool>("noisy");
    QTest::addColumn<InstrumentSim::Babble>("babble");
    QTest::newRow("silent") << false << InstrumentSim::Babble::LineNoise;
    QTest::newRow("line noise") << true << InstrumentSim::Babble::LineNoise;
    QTest::newRow("frames with a bad checksum") << true << InstrumentSim::Babble::BadChecksum;
    QTest::newRow("frames answering another command") << true << InstrumentSim::Babble::OtherCommand;
    QTest::newRow("frames of garbled values") << true << InstrumentSim::Babble::GarbledValues;
}

void TestE2eFaults::counterSilentOrBabblesMidTest()
{
    QFETCH(bool, noisy);
    QFETCH(InstrumentSim::Babble, babble);
    Station s;
    E2E_STATION_OR_SKIP(s);
    breakFrom(s.rpm, 2, "VA", 3, noisy, babble);
    QVERIFY(s.startAtTheMenu());

    // The operator floors the pedal when told to accelerate; with the speed
    // manual, the speed reached is typed with F1 two seconds later.
    SimEngine::Script pedalOnlyWhenPressed = s.clock.engine;
    pedalOnlyWhenPressed.pedalDelayMs = 24 * 3600 * 1000;
    s.clock.engine = pedalOnlyWhenPressed;
    s.clock.when(QStringLiteral("Accelerare oltre"), [&] { s.clock.currentEngine().pressPedal(); });
    int typed = 0;
    s.clock.when(QStringLiteral("Accelerare oltre 3500 giri"), [&] {
        ++typed;
        whenOpens<TfORMINSERIMENTOGIRI>([](TfORMINSERIMENTOGIRI& dialog) {
            auto* edit = dialog.findChild<QLineEdit*>();
            QTest::keyClicks(edit, QStringLiteral("3400"));
            QTest::keyClick(edit, Qt::Key_Return);
        });
        pressKey(Qt::Key_F1);
    }, 2000);

    QString verdict;
    QString speedSource;
    upToTheTest(s.op);
    s.op.then("summary", [] { return summaryShown() != nullptr; },
              [&] {
                  verdict = captionOf(*summaryShown(), "ESITOFINALE");
                  speedSource = child<QComboBox>(*summaryShown(), "comboRPM")->currentText();
                  pressKey(Qt::Key_F4);
              });
    s.op.start();
    pressKey(Qt::Key_F2);

    QVERIFY2(s.op.finished(), qPrintable(s.op.trouble()));
    QCOMPARE(s.messages, QStringList());
    // Failing from the idle phase of the second acceleration: that one and the third typed.
    QCOMPARE(typed, 2);
    QCOMPARE(s.clock.timesShown(QStringLiteral("Accelerare oltre 3200 giri")), 1);
    QCOMPARE(speedSource, QStringLiteral("MANUALE"));
    QCOMPARE(verdict, QStringLiteral("POSITIVO"));
    // Delivered, with the highest speed marked as typed.
    const Result delivered(s.deliveredFile());
    QCOMPARE(delivered["NumGiriMotoreMax"], QStringLiteral("#3400"));
    QCOMPARE(delivered["ValoreK1"], QStringLiteral("2.00"));
    QCOMPARE(delivered["ValoreK2"], QStringLiteral("2.50"));
    QCOMPARE(delivered["ValoreK3"], QStringLiteral("2.40"));
    CHECKED(checkDeliveredInTheEnd(s));

    // The menu takes the next key: the list holds only the other booking.
    s.op.then("the other booking alone", [] { return bookingListShowing({kOtherProtocol}) != nullptr; },
              [] { pressKey(Qt::Key_Escape); });
    s.op.start();
    pressKey(Qt::Key_F2);
    QVERIFY2(s.op.finished(), qPrintable(s.op.trouble()));
    QTRY_VERIFY_WITH_TIMEOUT(s.menuInFront(), 5000);
}

// Line noise in place of the opacimeter's answers: the test stops with the
// link's message, Esc leaves, and the booking waits in the list as it was.
void TestE2eFaults::opacimeterBabblesMidTest()
{
    Station s;
    E2E_STATION_OR_SKIP(s);
    breakFrom(s.opa, 2, "VA", 3, true);
    QVERIFY(s.startAtTheMenu());

    QStringList shownAtTheFault;
    upToTheTest(s.op);
    s.op.then("test stopped", [] { return testScreenIdle() != nullptr; },
              [&] {
                  shownAtTheFault = s.messages;
                  pressKey(Qt::Key_Escape);
              });
    s.op.start();
    pressKey(Qt::Key_F2);

    QVERIFY2(s.op.finished(), qPrintable(s.op.trouble()));
    QVERIFY(!shownAtTheFault.isEmpty());
    QCOMPARE(shownAtTheFault, QStringList(shownAtTheFault.size(), kNoAnswer));
    CHECKED(checkBookingKept(s));
    QTRY_VERIFY_WITH_TIMEOUT(s.menuInFront(), 5000);

    // The menu takes the next key, and the booking is in the list again.
    s.op.then("booking list again", [] { return bookingListShowing({kProtocol, kOtherProtocol}) != nullptr; },
              [] { pressKey(Qt::Key_Escape); });
    s.op.start();
    pressKey(Qt::Key_F2);
    QVERIFY2(s.op.finished(), qPrintable(s.op.trouble()));
    QCOMPARE(s.errors.reported, QStringList());
    QTRY_VERIFY_WITH_TIMEOUT(s.menuInFront(), 5000);
}

// "[F4] Uscita" on the summary while the output folder cannot take the
// result: the message, the screen still open on its summary, the booking
// kept and nothing half written; once the folder is mended, F4 again delivers.
void TestE2eFaults::outputFolderFaultAtHandOver_data()
{
    QTest::addColumn<QString>("fault");
    QTest::newRow("missing") << QStringLiteral("missing");
    QTest::newRow("a file in its place") << QStringLiteral("file");
    QTest::newRow("read-only") << QStringLiteral("read-only");
    QTest::newRow("full") << QStringLiteral("full");
}

void TestE2eFaults::outputFolderFaultAtHandOver()
{
    QFETCH(QString, fault);
    if (fault == QLatin1String("read-only") && !ReadOnlyFolder::whyNotHere().isEmpty())
        QSKIP_UNLESS_REQUIRED(qPrintable(ReadOnlyFolder::whyNotHere()));
    if (fault == QLatin1String("full") && !mountsRefused().isEmpty())
        QSKIP_UNLESS_REQUIRED(qPrintable(QStringLiteral("a full folder needs a mount: ") + mountsRefused()));
    Station s;
    E2E_STATION_OR_SKIP(s);
    const QString out = s.outputDir();

    std::unique_ptr<ReadOnlyFolder> readOnly;
    std::unique_ptr<ScopedMount> mount;
    const QString filler = out + QLatin1String("/filler");
    auto breakFolder = [&] {
        if (fault == QLatin1String("missing") || fault == QLatin1String("file")) {
            QVERIFY(QDir(out).removeRecursively());
            if (fault == QLatin1String("file")) {
                QFile placeholder(out);
                QVERIFY(placeholder.open(QIODevice::WriteOnly));
            }
        } else if (fault == QLatin1String("read-only")) {
            readOnly = std::make_unique<ReadOnlyFolder>(out);
            QVERIFY2(readOnly->whyNot().isEmpty(), qPrintable(readOnly->whyNot()));
        } else {
            mount = ScopedMount::tmpfs(out, 16);
            QVERIFY2(mount, strerror(errno));
            QVERIFY(fill(filler));
        }
    };
    auto mendFolder = [&] {
        if (fault == QLatin1String("missing") || fault == QLatin1String("file")) {
            QFile::remove(out);
            QVERIFY(QDir().mkpath(out));
        } else if (fault == QLatin1String("read-only")) {
            readOnly.reset();
        } else {
            QVERIFY(QFile::remove(filler));
            QFile::remove(filler + QLatin1String("-rest"));
        }
    };

    QVERIFY(s.startAtTheMenu());
    QStringList shownAtTheFault;
    QStringList leftInTheFolder;
    bool summaryStillShown = false;
    upToTheTest(s.op);
    s.op.then("summary", [] { return summaryShown() != nullptr; },
              [&] {
                  CHECKED(breakFolder());
                  pressKey(Qt::Key_F4);
                  shownAtTheFault = s.messages;
                  summaryStillShown = summaryShown() != nullptr;
                  QCOMPARE(fileBytes(s.bookingFile()), s.booking);
                  if (QFileInfo(out).isDir())
                      leftInTheFolder = filesIn(out);
                  QCOMPARE(Result(s.resultFile())["Esito"], QStringLiteral("R"));
                  CHECKED(mendFolder());
                  pressKey(Qt::Key_F4);
              });
    s.op.start();
    pressKey(Qt::Key_F2);

    QVERIFY2(s.op.finished(), qPrintable(s.op.trouble()));
    QCOMPARE(shownAtTheFault, QStringList{QString::fromLatin1(kResultFileError)});
    QVERIFY(summaryStillShown);
    // Nothing half written: only the filler of a full folder was there.
    const QStringList fillers = {QStringLiteral("filler"), QStringLiteral("filler-rest")};
    QCOMPARE(leftInTheFolder, fault == QLatin1String("full") ? fillers : QStringList());
    // Mended, the same screen delivered the result and let the booking go.
    QCOMPARE(s.messages, shownAtTheFault);
    QCOMPARE(resultsIn(out), QStringList{kProtocol + QLatin1String(".opa")});
    QCOMPARE(fileBytes(s.deliveredFile()), fileBytes(s.resultFile()));
    CHECKED(checkDeliveredInTheEnd(s));
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestE2eFaults test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_E2eFaults.moc"
