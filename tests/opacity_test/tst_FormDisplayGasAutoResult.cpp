// The test screen's result keys as the operator presses them: "[F2] Salva"
// writes "referto.opa", "[F3] Stampa" prints the report, "[F4] Uscita" hands
// the result over to the line software and closes the screen.
#include "DataModule.h"
#include "FormDisplayGasAuto.h"
#include "LbButton.h"
#include "NumDisplay.h"
#include "Preconditions.h"
#include "PrivateMounts.h"
#include "Prompter.h"
#include "ReportText.h"
#include "ResultValue.h"
#include "StationState.h"
#include "Timebase.h"
#include "station_database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <QtTest>
#include <memory>
#include <type_traits>

namespace {

// Every per-booking file name is built from this value: the input booking "12345678.ACC", the
// handed-over copy "12345678.opa" and the printed "12345678.pdf".
const QString kProtocol = QStringLiteral("12345678");

// A file that cannot be opened reads as the text "<missing>". A comparison with a real file then
// fails with a readable difference.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Returns true only when the file opened and every byte was written. The constructor ignores the
// result; exitHandsOverAndCloses checks it.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A run that ended a minute before midnight.
void endBeforeMidnight(TFORMDISPLAYGASAUTO& s)
{
    // Both times fall on the day before the fake clock's day. A date taken from the clock rather
    // than from fineMisura would therefore show up in DataMisura.
    s.inizioMisura = QDateTime(QDate(2024, 3, 4), QTime(23, 58, 1));
    s.fineMisura = QDateTime(QDate(2024, 3, 4), QTime(23, 59, 59));
}

// A station with its folders, database and configuration row; a booking
// listed from the MCTC-Net input folder, another in the motorcycle folder; the
// clock standing on the day of the run; the test screen shown and active on
// the booking, its message boxes answered with OK and noted.
class ResultScreen {
public:
    // Not shown: the test shows it itself.
    enum Showing { Shown, NotShown };

    // Members are built in declaration order: db before cwd, which needs its folder, and clock
    // before scopedClock. messages exists before prompts, whose handler appends to it.
    explicit ResultScreen(Showing showing = Shown)
        : cwd(db.programDir())
        , clock(QDateTime(QDate(2024, 3, 5), QTime(10, 40)))
        , scopedClock(clock)
        , prompts([this](const PromptRequest& r) {
            // Every box is recorded and answered OK with no window shown. Tests read messages to
            // learn which boxes the screen raised.
            messages << r.text;
            return QMessageBox::Ok;
        })
    {
        // The configuration row is inserted before the tables are opened below, so the open tables
        // see it.
        db.exec(QStringLiteral("INSERT INTO Configurazione (RAGIONESOCIALE, INDIRIZZO, CAP, CITTA, PROV, TELEFONO, "
                               "FAX, MODCONTAGIRI) VALUES (?, ?, ?, ?, ?, ?, ?, 0)"),
                {"Centro Revisioni Rossi", "Via Roma 1", "00100", "Roma", "RM", "06 1234", "06 5678"});
        for (TdbTable* t : {dm.CONFIGURAZIONE, dm.APPARECCHIATURE}) {
            t->setDatabaseName(db.databaseDir());
            t->open();
        }
        // The folders are created before the state points at them. "pdf" receives printed reports
        // when KESTROVA_PRINT_TO_PDF names it.
        for (const char* sub : {"in/DIR_OPA", "out/DIR_OPA", "moto", "pdf"})
            QDir(db.programDir()).mkpath(QString::fromLatin1(sub));
        state.EXE_DIR = db.programDir();
        state.MCTC_DIR_IN_OPA = path("in/DIR_OPA");
        state.MCTC_DIR_OUT_OPA = path("out/DIR_OPA");
        state.MOTO_DIR_IN_OPA = path("moto");
        state.PROTOCOLLO = kProtocol;
        state.VERSIONE = QStringLiteral("1.0");
        state.RELEASE = QStringLiteral("0");
        state.BUILD = QStringLiteral("1");
        state.DATIAMBIENTALIINS.TEMPERATURA = QStringLiteral("21");
        state.DATIAMBIENTALIINS.UMIDITA = QStringLiteral("55");
        state.DATIAMBIENTALIINS.PRESSIONE = QStringLiteral("#101.3");
        state.VEICOLOINESAME.OPERATORE = QStringLiteral("NICOLÒ");
        // The same protocol is booked in both input folders with a different maker. The printed
        // report then shows which folder the booking was read from.
        writeFile(booking(), "[DatiLibrettoVeicolo]\r\nFabbrica=IVECO\r\nTarga=AB123CD\r\n");
        writeFile(QDir(state.MOTO_DIR_IN_OPA).filePath(kProtocol + ".ACC"),
                  "[DatiLibrettoVeicolo]\r\nFabbrica=DUCATI\r\nTarga=XY98765\r\n");

        // The screen is built only after the state is filled, because it takes the state and the
        // data module at construction.
        screen = std::make_unique<TFORMDISPLAYGASAUTO>(state, dm);
        inputs.PROTOCOLLO = kProtocol;
        inputs.TIPOVEICOLO = QStringLiteral("A");
        inputs.DIR_ACC = state.MCTC_DIR_IN_OPA;
        inputs.LIMITEK = 2.5;
        inputs.LIMITETOLIO = QStringLiteral("80");
        screen->setInputs(inputs);
        // With NotShown the constructor stops here, before FormShow, and active stays false. The
        // test shows the screen itself through showModal.
        if (showing == NotShown)
            return;
        screen->FormShow();
        screen->show();
        screen->activateWindow();
        // Key clicks go to the screen's window handle, so a screen that never became active would
        // swallow them. REQUIRE_ACTIVE stops the test in that case.
        active = QTest::qWaitForWindowActive(screen.get());
    }

    // A free test: no booking, no folder.
    void makeFree()
    {
        // Both the station's protocol and the screen's inputs are cleared, and setInputs is called
        // again so the screen sees the change.
        state.PROTOCOLLO.clear();
        inputs.PROTOCOLLO.clear();
        inputs.TIPOVEICOLO.clear();
        inputs.DIR_ACC.clear();
        screen->setInputs(inputs);
    }

    // The booking listed from the motorcycle folder, with this tag.
    void listedAsMotorcycle(const QString& tag)
    {
        // The protocol is kept, so the booking read is the ".ACC" file of the same name in the
        // motorcycle folder.
        inputs.TIPOVEICOLO = tag;
        inputs.DIR_ACC = state.MOTO_DIR_IN_OPA;
        screen->setInputs(inputs);
    }

    // The fields as a positive run of three accelerations leaves them, and its summary shown.
    void finishRun()
    {
        TFORMDISPLAYGASAUTO& s = *screen;
        s.DATIOPACIMENTRO = {"ACME", "OP1", "SN456", "OM123", dateValue(QDate(2030, 12, 31)), "100"};
        s.DATICONTAGIRI = {"ACME", "RC1", "SN012", "OM789", dateValue(QDate(2031, 6, 30)), "100"};
        s.NumGiriMotoreMinMis = 800;
        s.numeroGiriMax = 3500;
        s.TEMPERATURAOLIO = 85.3;
        // valoriopa is filled at indices 1 to 3 only. Each entry gets its peak and a speed of 3300
        // minus ten times its index: 3290, 3280 and 3270.
        const double peaks[] = {2.0, 2.5, 2.4};
        for (int i = 1; i <= 3; ++i)
            s.valoriopa[i] = {peaks[i - 1], 3300.0 - i * 10};
        s.numAccelerate = 3;
        s.maxPiccoGiri = 3300;
        // The mean of the three peaks is 6.9 / 3 = 2.3.
        s.OPACITAMEDIA = (2.0 + 2.5 + 2.4) / 3;
        s.ESITOPOSITIVO = true;
        s.provaopaterminata = true;
        s.inizioMisura = QDateTime(QDate(2024, 3, 5), QTime(10, 31, 40));
        s.fineMisura = QDateTime(QDate(2024, 3, 5), QTime(10, 35, 12));
        // Switches to the summary the same way the key tests' showSummary does. The result keys
        // are then pressed from the summary.
        panel("PANELPROVAOPA")->hide();
        panel("PANELRIEPILOGO")->show();
    }

    void press(Qt::Key key) { QTest::keyClick(screen->windowHandle(), key); }

    QWidget* panel(const char* name) { return screen->findChild<QWidget*>(QLatin1String(name)); }
    QString path(const QString& sub) const { return QDir(db.programDir()).filePath(sub); }
    QString resultFile() const { return QDir(state.EXE_DIR).filePath(QStringLiteral("referto.opa")); }
    QString booking() const { return QDir(state.MCTC_DIR_IN_OPA).filePath(kProtocol + ".ACC"); }
    QString copy() const { return QDir(state.MCTC_DIR_OUT_OPA).filePath(kProtocol + ".opa"); }
    QString result(const QString& key) const { return resultValue(resultFile(), key); }
    // Both conditions are needed: a closed screen may be hidden, or it may have had a modal result
    // set.
    bool stillOpen() const { return screen->isVisible() && screen->modalResult() == mrNone; }

    TestStation db;
    ScopedCurrentDir cwd;   // the error log goes here
    FakeTimebase clock;
    ScopedTimebase scopedClock;
    TDM dm;
    TStationState state;
    QStringList messages;
    ScopedPromptHandler prompts;
    TestScreenInputs inputs;
    std::unique_ptr<TFORMDISPLAYGASAUTO> screen;
    bool active = false;
};

// The do/while(false) form makes the macro act as one statement. QFAIL returns from the calling
// test function.
#define REQUIRE_ACTIVE(r)                                           \
    do {                                                            \
        if (!(r).active)                                            \
            QFAIL("the screen did not become the active window");   \
    } while (false)

// This is the expected referto.opa for the run that finishRun sets up. A change to any field there
// changes the bytes that are compared against it.
QString fixture()
{
    return sourceRoot() + QLatin1String("/tests/opacity_test/fixtures/referto_positivo.opa");
}

} // namespace

class TestFormDisplayGasAutoResult : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void saveWritesTheRunsResult();
    void panelMarksAloneMarkNothing();
    void creaFileOpaSaysWhetherTheFileIsThere();
    void measurementDateIsTheDayTheRunEnded();
    void exitHandsOverAndCloses_data();
    void exitHandsOverAndCloses();
    void exitEndsTheModalRunWithCancel();
    void exitKeepsTheBookingWhenTheCopyFails_data();
    void exitKeepsTheBookingWhenTheCopyFails();
    void exitOfAFreeTestWritesNoCopy();
    void printWritesThePdfOfTheBooking_data();
    void printWritesThePdfOfTheBooking();
    void printAndExitDoNothingWhileTesting();
};

void TestFormDisplayGasAutoResult::saveWritesTheRunsResult()
{
    ResultScreen r;
    REQUIRE_ACTIVE(r);
    r.finishRun();
    r.press(Qt::Key_F2);
    // F2 writes referto.opa into EXE_DIR. The checks after it show that saving raises no box,
    // keeps the screen open, leaves the booking in place and writes nothing to the output folder.
    QCOMPARE(readFile(r.resultFile()), readFile(fixture()));
    QVERIFY(r.messages.isEmpty());
    QVERIFY(r.stillOpen());
    QVERIFY(QFileInfo::exists(r.booking()));
    QVERIFY(QDir(r.state.MCTC_DIR_OUT_OPA).isEmpty());
}

// The panels marked as typed, with no run that took a typed value: the file
// marks nothing (a run that takes typed values is in the whole tests).
void TestFormDisplayGasAutoResult::panelMarksAloneMarkNothing()
{
    ResultScreen r;
    REQUIRE_ACTIVE(r);
    r.finishRun();
    // A tag of 1 is what a typed value leaves on these panels, as the key tests show.
    r.screen->findChild<TNumDisplay*>(QStringLiteral("PANELGIRIMOTOREOPA"))->setTag(1);
    r.screen->findChild<TNumDisplay*>(QStringLiteral("PANELTEMPOLIOOPA"))->setTag(1);
    r.press(Qt::Key_F2);
    // The saved values still come from the run's fields, maxPiccoGiri 3300 and TEMPERATURAOLIO
    // 85.3, and not from the tags.
    QCOMPARE(r.result("NumGiriMotoreMax"), QStringLiteral("3300"));
    QCOMPARE(r.result("TempOlioMotore"), QStringLiteral("85.3"));
}

void TestFormDisplayGasAutoResult::creaFileOpaSaysWhetherTheFileIsThere()
{
    ResultScreen r;
    REQUIRE_ACTIVE(r);
    r.finishRun();
    // Called directly, with no key, CREA_FILE_OPA returns true here and writes the same bytes as
    // F2.
    QVERIFY(r.screen->CREA_FILE_OPA());
    QCOMPARE(readFile(r.resultFile()), readFile(fixture()));
    // Says whether the file is there, and nothing more.
    r.state.EXE_DIR = r.path("missing");
    QVERIFY(!r.screen->CREA_FILE_OPA());
    QVERIFY(r.messages.isEmpty());
    QVERIFY(r.stillOpen());
}

void TestFormDisplayGasAutoResult::measurementDateIsTheDayTheRunEnded()
{
    ResultScreen r;
    REQUIRE_ACTIVE(r);
    r.finishRun();
    // Ended before midnight, saved after it.
    endBeforeMidnight(*r.screen);
    r.press(Qt::Key_F2);
    // DataMisura holds fineMisura's day as day, month and year digits. InizioMisura and FineMisura
    // hold the two times as hhmmss.
    QCOMPARE(r.result("DataMisura"), QStringLiteral("04032024"));
    QCOMPARE(r.result("InizioMisura"), QStringLiteral("235801"));
    QCOMPARE(r.result("FineMisura"), QStringLiteral("235959"));
}

void TestFormDisplayGasAutoResult::exitHandsOverAndCloses_data()
{
    QTest::addColumn<bool>("summary");
    QTest::addColumn<bool>("motorcycle");
    QTest::newRow("summary") << true << false;
    QTest::newRow("test panel before a test") << false << false;
    QTest::newRow("motorcycle booking") << true << true;
}

void TestFormDisplayGasAutoResult::exitHandsOverAndCloses()
{
    QFETCH(bool, summary);
    QFETCH(bool, motorcycle);
    ResultScreen r;
    REQUIRE_ACTIVE(r);
    if (summary)
        r.finishRun();
    // This is the second booking, written by the constructor into the motorcycle folder.
    const QString moto = QDir(r.state.MOTO_DIR_IN_OPA).filePath(kProtocol + ".ACC");
    if (motorcycle)
        r.listedAsMotorcycle(QStringLiteral("M"));
    // A stale copy already sits in the output folder, so the comparisons below prove that F4
    // overwrites it.
    QVERIFY(writeFile(r.copy(), "an earlier copy"));

    r.press(Qt::Key_F4);

    QVERIFY(r.messages.isEmpty());
    QCOMPARE(readFile(r.copy()), readFile(r.resultFile()));
    // The result letter depends only on whether a run was finished before F4. In the summary row
    // the copy must match the fixture exactly.
    QCOMPARE(r.result("Esito"), summary ? QStringLiteral("R") : QStringLiteral("I"));
    if (summary)
        QCOMPARE(readFile(r.copy()), readFile(fixture()));
    // The booking goes from the folder it was listed from, and from there only.
    QCOMPARE(QFileInfo::exists(moto), !motorcycle);
    QCOMPARE(QFileInfo::exists(r.booking()), motorcycle);
    QVERIFY(!r.screen->isVisible());
}

void TestFormDisplayGasAutoResult::exitEndsTheModalRunWithCancel()
{
    // The screen is left unshown so that showModal below shows it and runs its own modal loop.
    ResultScreen r(ResultScreen::NotShown);
    // Once the screen is modal and active, F4 (no opacimeter registered: activation ends at once).
    QElapsedTimer waited;
    waited.start();
    // Polls every 5 ms until the modal loop runs and the screen is the active window, then presses
    // F4. After 10 s it sets mrOk so that showModal returns and the check below fails.
    auto* poll = new QTimer(r.screen.get());
    QObject::connect(poll, &QTimer::timeout, [&] {
        if (r.screen->inModalLoop() && QApplication::activeWindow() == r.screen.get()) {
            poll->stop();
            r.press(Qt::Key_F4);
        } else if (waited.elapsed() > 10000) {
            poll->stop();
            r.screen->setModalResult(mrOk);   // never a hang: the comparison below fails
        }
    });
    poll->start(5);
    QCOMPARE(r.screen->showModal(), int(mrCancel));
    QCOMPARE(r.messages, QStringList{"Nessun Opacimetro configurato"});
    // Even in this path, with no run and a box already answered, F4 writes the copy and removes
    // the booking.
    QVERIFY(QFileInfo::exists(r.copy()));
    QVERIFY(!QFileInfo::exists(r.booking()));
}

void TestFormDisplayGasAutoResult::exitKeepsTheBookingWhenTheCopyFails_data()
{
    QTest::addColumn<QString>("why");
    QTest::newRow("output folder missing") << "missing";
    QTest::newRow("output folder read-only") << "read-only";
    QTest::newRow("copy's name taken by a folder") << "taken";
}

void TestFormDisplayGasAutoResult::exitKeepsTheBookingWhenTheCopyFails()
{
    QFETCH(QString, why);
    // On a system where a folder cannot be made read-only, this row is skipped unless the run
    // requires it.
    if (why == QLatin1String("read-only") && !ReadOnlyFolder::whyNotHere().isEmpty())
        QSKIP_UNLESS_REQUIRED(qPrintable(ReadOnlyFolder::whyNotHere()));
    ResultScreen r;
    REQUIRE_ACTIVE(r);
    r.finishRun();
    const QString out = r.state.MCTC_DIR_OUT_OPA;
    // The unique_ptr owns the read-only state, so resetting it below gives write access back.
    std::unique_ptr<ReadOnlyFolder> readOnly;
    if (why == QLatin1String("missing")) {
        QVERIFY(QDir(out).removeRecursively());
    } else if (why == QLatin1String("read-only")) {
        readOnly = std::make_unique<ReadOnlyFolder>(out);
        QVERIFY2(readOnly->whyNot().isEmpty(), qPrintable(readOnly->whyNot()));
    } else {
        // A folder with the copy's own name means the copy file cannot be created.
        QVERIFY(QDir(out).mkdir(kProtocol + ".opa"));
    }

    r.press(Qt::Key_F4);
    // The output folder as it should be, before anything can fail below.
    readOnly.reset();
    // rmdir succeeds only in the "taken" case and mkpath only changes anything in the "missing"
    // case, so both calls are harmless in the other rows.
    QDir(out).rmdir(kProtocol + ".opa");
    QDir().mkpath(out);

    // A failed copy raises exactly one box, keeps the booking, leaves no copy and keeps the screen
    // open.
    QCOMPARE(r.messages, QStringList{"Impossibile creare referto"});
    QVERIFY(QFileInfo::exists(r.booking()));
    QVERIFY(!QFileInfo::exists(r.copy()));
    QVERIFY(r.stillOpen());

    // The operator tries again once the folder is right.
    r.messages.clear();
    // The same key, once the folder is writable, completes the handover: the copy matches the
    // fixture, the booking is gone and the screen is hidden.
    r.press(Qt::Key_F4);
    QVERIFY(r.messages.isEmpty());
    QCOMPARE(readFile(r.copy()), readFile(fixture()));
    QVERIFY(!QFileInfo::exists(r.booking()));
    QVERIFY(!r.screen->isVisible());
}

void TestFormDisplayGasAutoResult::exitOfAFreeTestWritesNoCopy()
{
    ResultScreen r;
    REQUIRE_ACTIVE(r);
    // The inputs are cleared before the run is set up, so the run's fields are untouched by
    // makeFree.
    r.makeFree();
    r.finishRun();
    r.press(Qt::Key_F4);
    QVERIFY(r.messages.isEmpty());
    // With no protocol, F4 writes neither referto.opa nor a copy, keeps the booking and still
    // closes the screen.
    QVERIFY(!QFileInfo::exists(r.resultFile()));
    QVERIFY(QDir(r.state.MCTC_DIR_OUT_OPA).isEmpty());
    QVERIFY(QFileInfo::exists(r.booking()));
    QVERIFY(!r.screen->isVisible());
}

void TestFormDisplayGasAutoResult::printWritesThePdfOfTheBooking_data()
{
    QTest::addColumn<bool>("summary");
    QTest::addColumn<bool>("free");
    QTest::newRow("summary") << true << false;
    QTest::newRow("test panel before a test") << false << false;
    QTest::newRow("free test") << true << true;
}

void TestFormDisplayGasAutoResult::printWritesThePdfOfTheBooking()
{
    QFETCH(bool, summary);
    QFETCH(bool, free);
    ResultScreen r;
    REQUIRE_ACTIVE(r);
    // ScopedEnv points printing at the "pdf" folder for this test only.
    const ScopedEnv toPdf("KESTROVA_PRINT_TO_PDF", r.path("pdf"));
    if (free) {
        r.makeFree();
        // A free test has no booking file, so the maker the report must show is set here instead.
        r.state.VEICOLOINESAME.FABBRICA = QStringLiteral("FIAT");
    }
    if (summary)
        r.finishRun();
    // Listed from the motorcycle folder: the report reads the booking there.
    if (!free)
        r.listedAsMotorcycle(r.inputs.TIPOVEICOLO);

    r.press(Qt::Key_F3);

    QVERIFY2(r.messages.isEmpty(), qPrintable(r.messages.join('|')));
    // A booked test prints to "<protocol>.pdf" and a free test to "referto.pdf".
    const QString pdf = QDir(r.path("pdf")).filePath(free ? QStringLiteral("referto.pdf") : kProtocol + ".pdf");
    // Exactly one file must appear, so any extra output also fails the test.
    QCOMPARE(QDir(r.path("pdf")).entryList(QDir::Files), QStringList{QFileInfo(pdf).fileName()});
    // Every PDF file starts with the bytes "%PDF".
    QVERIFY(readFile(pdf).startsWith("%PDF"));
    if (summary)
        QCOMPARE(readFile(r.resultFile()), readFile(fixture()));
    else
        QCOMPARE(r.result("Esito"), QStringLiteral("I"));
    // Printing hands nothing over.
    QVERIFY(QFileInfo::exists(r.booking()));
    QVERIFY(QDir(r.state.MCTC_DIR_OUT_OPA).isEmpty());
    QVERIFY(r.stillOpen());

    // The text check needs an external converter; without one the test skips here unless the run
    // requires it.
    if (pdfToText().isEmpty())
        QSKIP_UNLESS_REQUIRED("poppler-utils is not installed (scripts/install-deps installs it): the report's text "
                              "is not read");
    const QString text = pdfText(pdf);
    const char* vehicle = free ? "FIAT" : "DUCATI";
    QVERIFY2(text.contains(QLatin1String(vehicle)), qPrintable(text));
    // "POSITIVO" must appear only when a positive run has finished, and must be absent before a
    // test.
    QCOMPARE(text.contains(QLatin1String("POSITIVO")), summary);
}

void TestFormDisplayGasAutoResult::printAndExitDoNothingWhileTesting()
{
    ResultScreen r;
    REQUIRE_ACTIVE(r);
    const ScopedEnv toPdf("KESTROVA_PRINT_TO_PDF", r.path("pdf"));
    // While a test is marked as running, F3 and F4 must leave no file, no PDF and no box, and must
    // keep the screen open.
    r.screen->inizioprovaopa = true;
    r.press(Qt::Key_F3);
    r.press(Qt::Key_F4);
    QVERIFY(r.messages.isEmpty());
    QVERIFY(!QFileInfo::exists(r.resultFile()));
    QVERIFY(QDir(r.path("pdf")).isEmpty());
    QVERIFY(QDir(r.state.MCTC_DIR_OUT_OPA).isEmpty());
    QVERIFY(QFileInfo::exists(r.booking()));
    QVERIFY(r.stillOpen());
}

// QTEST_MAIN supplies main(). The .moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(TestFormDisplayGasAutoResult)
#include "tst_FormDisplayGasAutoResult.moc"
