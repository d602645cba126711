// The real program killed between the writing of the result and the removal
// of the booking: started by the line software on the booking, its keys
// pressed through a preloaded library that also kills it (SIGKILL) at the
// moment the delivered copy would take its name, or the booking would go.
// Nothing half written reaches the output folder, the booking stays, and a
// restart finds it and hands it over.
#include "E2eStation.h"

using namespace e2e;

namespace {

// Data entry confirmed, "[F4] Uscita" as soon as the test screen is connected
// and waiting for Start: the result as it stands is handed over.
const QString kHandOver = QStringLiteral("TFORMINSERIMENTO@EDTARGA:F3;"
                                         "TFORMDISPLAYGASAUTO?MESSAGGIOOPERATOREOPA=Premere START o F5 per iniziare:F4");
// Then the data-entry screen left with F4, and the program with F4 on the menu.
const QString kHandOverAndLeave = kHandOver + QStringLiteral(";TFORMINSERIMENTO:F4;TFORMINIZIALE:F4");

struct Run {
    bool finished = false;   // ended by itself within the bound
    QProcess::ExitStatus status = QProcess::NormalExit;
    int exitCode = -1;
    QStringList trace;
};

// Runs the program in the station folder on the booking, with the keys, killed at killAt (if any).
Run runProgram(Station& s, const QString& keys, const QString& killAt = QString())
{
    const QString traceFile = s.root() + QLatin1String("/trace.txt");
    QFile::remove(traceFile);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(KESTROVA_E2E_SHIM));
    env.insert(QStringLiteral("KESTROVA_SHIM_KEYS"), keys);
    env.insert(QStringLiteral("KESTROVA_SHIM_KILL_AT"), killAt);
    env.insert(QStringLiteral("KESTROVA_SHIM_TRACE"), traceFile);
    // Under the sanitizers the library comes before their run time: allowed here.
    const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               (asan.isEmpty() ? QString() : asan + QLatin1Char(':')) + QStringLiteral("verify_asan_link_order=0"));

    QProcess program;
    program.setProcessEnvironment(env);
    program.setWorkingDirectory(s.programDir());
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(QStringLiteral(KESTROVA_PROGRAM), {kProtocol});
    Run run;
    run.finished = program.waitForFinished(90000);
    if (!run.finished) {
        program.kill();
        program.waitForFinished(5000);
    }
    run.status = program.exitStatus();
    run.exitCode = program.exitCode();
    run.trace = QString::fromLocal8Bit(fileBytes(traceFile)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    return run;
}

// Killed where it was meant to be.
void checkKilled(const Run& run, const QString& at)
{
    QVERIFY(run.finished);
    QCOMPARE(run.status, QProcess::CrashExit);
    QVERIFY2(!run.trace.isEmpty() && run.trace.last().startsWith(QLatin1String("killed at ")),
             qPrintable(run.trace.join(QLatin1String(" / "))));
    QVERIFY2(run.trace.last().endsWith(QLatin1Char(' ') + at), qPrintable(run.trace.last()));
}

// The restart on the same booking: found at once (the data-entry screen on
// its plate, no booking list), handed over, and the program left.
void checkRestartHandsOver(Station& s)
{
    const Run run = runProgram(s, kHandOverAndLeave);
    QVERIFY(run.finished);
    QCOMPARE(run.status, QProcess::NormalExit);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.trace, QStringList({"TFORMINSERIMENTO " + kPlate, "TFORMDISPLAYGASAUTO", "TFORMINSERIMENTO",
                                     "TFORMINIZIALE", "done"}));
    QCOMPARE(resultsIn(s.outputDir()), QStringList{kProtocol + QLatin1String(".opa")});
    QCOMPARE(fileBytes(s.deliveredFile()), fileBytes(s.resultFile()));
    QCOMPARE(Result(s.deliveredFile()).keyCount(), 36);
    QVERIFY(!QFileInfo::exists(s.bookingFile()));
    QVERIFY(QFileInfo::exists(s.bookingFile(kOtherProtocol)));
    QVERIFY(!QFileInfo::exists(s.programDir() + QLatin1String("/Kestrova.LOG")));
}

} // namespace

class TestE2eKilled : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void killedAsTheCopyTakesItsName();
    void killedAsTheBookingGoes();
};

void TestE2eKilled::killedAsTheCopyTakesItsName()
{
    Station s;
    E2E_STATION_OR_SKIP(s);

    const Run killed = runProgram(s, kHandOver, s.deliveredFile());
    CHECKED(checkKilled(killed, s.deliveredFile()));
    QCOMPARE(killed.trace.mid(0, 2), QStringList({"TFORMINSERIMENTO " + kPlate, "TFORMDISPLAYGASAUTO"}));
    // The result was written whole in the program folder; no result reached the output folder.
    QCOMPARE(Result(s.resultFile()).keyCount(), 36);
    QCOMPARE(resultsIn(s.outputDir()), QStringList());
    QCOMPARE(fileBytes(s.bookingFile()), s.booking);

    CHECKED(checkRestartHandsOver(s));
}

void TestE2eKilled::killedAsTheBookingGoes()
{
    Station s;
    E2E_STATION_OR_SKIP(s);

    const Run killed = runProgram(s, kHandOver, s.bookingFile());
    CHECKED(checkKilled(killed, s.bookingFile()));
    // The copy is whole, and the booking is still there.
    QCOMPARE(resultsIn(s.outputDir()), QStringList{kProtocol + QLatin1String(".opa")});
    QCOMPARE(fileBytes(s.deliveredFile()), fileBytes(s.resultFile()));
    QCOMPARE(Result(s.deliveredFile()).keyCount(), 36);
    QCOMPARE(fileBytes(s.bookingFile()), s.booking);

    // Found again; the copy of the same name is replaced.
    CHECKED(checkRestartHandsOver(s));
}

QTEST_MAIN(TestE2eKilled)
#include "tst_E2eKilled.moc"
