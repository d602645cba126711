// The application's general error report, and the main form's start-up
// failures reaching it, with the program's own application class.
#include "DataModule.h"
#include "ErrorGuard.h"
#include "EventHookHub.h"
#include "FakeSerialDriver.h"
#include "LbButton.h"
#include "FormIniziale.h"
#include "LogCapture.h"
#include "Prompter.h"
#include "StationApplication.h"

#include "station_database.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <QTimer>
#include <stdexcept>

namespace {

// A widget whose handler of a user event fails, as a screen's handler may.
class FailingWidget : public QWidget {
public:
    // Counts the second kind of user event, so a test can see that the event after a failing one
    // is still delivered.
    int handled = 0;

protected:
    bool event(QEvent* e) override
    {
        // A plain user event makes the handler throw. The message carries UTF-8 escapes, and the
        // test reads the same bytes back with fromUtf8, so the report must keep the exception's
        // text as UTF-8.
        if (e->type() == QEvent::User)
            throw std::runtime_error("Errore nel gestore: \xc3\xa8 cos\xc3\xac");
        if (e->type() == QEvent::Type(QEvent::User + 1)) {
            ++handled;
            return true;
        }
        return QWidget::event(e);
    }
};

// Records every prompt request that reaches the handler and answers it with Ok, while the log
// capture keeps the diagnostics. Members are built in declaration order, so both are live before a
// test's code runs.
struct Shown {
    QList<PromptRequest> boxes;
    ScopedPromptHandler handler{[this](const PromptRequest& r) {
        boxes << r;
        return QMessageBox::Ok;
    }};
    LogCapture log;
    // The errors that crossed Qt's frames to the application's last resort.
    QStringList escaped() const { return log.warnings("kestrova.station"); }
};

} // namespace

class GeneralErrorReportTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void receiveHandlerErrorsReachTheGeneralReport()
    {
        Shown shown;
        FakeSerialDriver port;
        port.Connect();
        // Two receive handlers are used in turn. A standard exception must show its own text, and
        // a thrown int, which carries no text, must show the fixed fallback text.
        port.OnReceiveData = [](const QByteArray&) { throw std::runtime_error("Data non valida"); };
        // A frame with STX and ETX bytes around it.
        port.receive("\x02OPA\x03");
        port.OnReceiveData = [](const QByteArray&) { throw 42; };
        port.receive("\x02OPA\x03");
        // Both failures must be reported, so the port still delivers after the first handler has
        // failed. Each report is a critical box with the application's name as its caption.
        QCOMPARE(shown.boxes.size(), 2);
        QCOMPARE(shown.boxes[0].text, QStringLiteral("Data non valida"));
        QCOMPARE(shown.boxes[0].caption, QStringLiteral("Kestrova"));
        QCOMPARE(shown.boxes[0].icon, QMessageBox::Critical);
        QCOMPARE(shown.boxes[1].text, QStringLiteral("Errore sconosciuto"));
    }

    void uncaughtErrorIsShownAndTheProgramGoesOn()
    {
        Shown shown;
        FailingWidget widget;
        // Both events are queued before a single processEvents, so the failing event and the next
        // one are dispatched in the same pass.
        QCoreApplication::postEvent(&widget, new QEvent(QEvent::User));
        QCoreApplication::postEvent(&widget, new QEvent(QEvent::Type(QEvent::User + 1)));
        QCoreApplication::processEvents();
        QCOMPARE(shown.boxes.size(), 1);
        QCOMPARE(shown.boxes[0].text, QString::fromUtf8("Errore nel gestore: \xc3\xa8 cos\xc3\xac"));
        QCOMPARE(shown.boxes[0].caption, QStringLiteral("Kestrova"));
        QCOMPARE(shown.boxes[0].icon, QMessageBox::Critical);
        // The second event's handler ran once, so the loop went on past the throw. The error must
        // also have left exactly one warning in the station's category that mentions it escaped.
        QCOMPARE(widget.handled, 1);
        QCOMPARE(shown.escaped().size(), 1);
        QVERIFY2(shown.escaped()[0].contains(QStringLiteral("escaped")), qPrintable(shown.escaped()[0]));
    }

    // Each kind of handler boundary: the error's text is shown, the window
    // stays, and the next event is handled as usual.
    void buttonSlotErrorIsShownAndTheScreenStaysOpen()
    {
        Shown shown;
        QWidget screen;
        auto* button = new LbButton(QStringLiteral("Conferma"), &screen);
        int clicks = 0;
        // Only the first click throws, so the second click shows the connection survived the
        // error. An error caught at the slot's guard must not be logged as escaped.
        QObject::connect(button, &LbButton::clicked, &screen, guard([&] {
                             if (++clicks == 1)
                                 throw std::runtime_error("Slot fallito");
                         }));
        screen.show();
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(clicks, 2);
        QCOMPARE(shown.boxes.size(), 1);
        QCOMPARE(shown.boxes[0].text, QStringLiteral("Slot fallito"));
        QVERIFY(screen.isVisible());
        QCOMPARE(shown.escaped(), QStringList());
    }

    void hookErrorIsShownAndOlderHooksStillSeeTheEvent()
    {
        Shown shown;
        QWidget screen;
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        // The hub shows a key-down once, as a shortcut override or a key press.
        const auto keyDown = [](QEvent* e) {
            return e->type() == QEvent::KeyPress || e->type() == QEvent::ShortcutOverride;
        };
        int olderSaw = 0;
        // Registered first, this is the older hook. It must still count the key-down even though
        // the newer hook throws on it.
        ScopedEventHook older([&](QObject*, QEvent* e) {
            if (keyDown(e))
                ++olderSaw;
            return EventHookHub::Continue;
        });
        ScopedEventHook newer([&](QObject*, QEvent* e) -> EventHookHub::Result {
            if (keyDown(e))
                throw std::runtime_error("Hook fallito");
            return EventHookHub::Continue;
        });
        QTest::keyClick(&screen, Qt::Key_A);
        QCOMPARE(shown.boxes.size(), 1);
        QCOMPARE(shown.boxes[0].text, QStringLiteral("Hook fallito"));
        QCOMPARE(olderSaw, 1);
        QVERIFY(screen.isVisible());
        QCOMPARE(shown.escaped(), QStringList());
    }

    void timerErrorIsShown()
    {
        Shown shown;
        bool later = false;
        // Both timers have a zero delay. Waiting for the second one shows the loop ran past the
        // failing guarded one, and the thrown int gives the fallback text.
        QTimer::singleShot(0, guard([] { throw 7; }));
        QTimer::singleShot(0, [&] { later = true; });
        QTRY_VERIFY_WITH_TIMEOUT(later, 5000);
        QCOMPARE(shown.boxes.size(), 1);
        QCOMPARE(shown.boxes[0].text, QStringLiteral("Errore sconosciuto"));
        QCOMPARE(shown.escaped(), QStringList());
    }

    void missingDatabaseIsReportedAndTheMainFormStaysOpen()
    {
        TestStation station(QString(), false);
        ScopedCurrentDir cwd(station.programDir());
        ScopedEnv registry("KESTROVA_HKLM_INI", station.registryFile());
        Shown shown;
        TDM dm;
        {
            TFORMINIZIALE form(dm);
            form.show();
            // By the time show() returns, exactly one error naming the database file has been
            // reported. The form must stay shown, TEXTPERMIN must stay 0, and no database folder
            // may be created.
            QCOMPARE(shown.boxes.size(), 1);
            QVERIFY2(shown.boxes[0].text.contains(QStringLiteral("kestrova.db")), qPrintable(shown.boxes[0].text));
            QVERIFY(form.isVisible());
            QCOMPARE(form.TEXTPERMIN, 0);
            QVERIFY(!QFileInfo::exists(station.databaseDir()));
            QCOMPARE(shown.escaped(), QStringList());
        }
    }

    void missingInstrumentTableIsReportedAndLogged()
    {
        TestStation station;
        // Dropping the table after the station is built leaves a database with no instrument
        // table.
        station.exec(QStringLiteral("DROP TABLE Apparecchiature"));
        ScopedCurrentDir cwd(station.programDir());
        ScopedEnv registry("KESTROVA_HKLM_INI", station.registryFile());
        Shown shown;
        TDM dm;
        {
            TFORMINIZIALE form(dm);
            form.show();
            QCOMPARE(shown.boxes.size(), 1);
            QVERIFY(shown.boxes[0].text.contains(QStringLiteral("Apparecchiature")));
            QVERIFY(form.isVisible());
            // After the reported failure, the test expects LIMITI to be inactive and
            // MCTC_DIR_IN_OPA to be empty.
            QVERIFY(!dm.LIMITI->active());
            QCOMPARE(form.MCTC_DIR_IN_OPA, QString());
        }
        // The log is expected in the program directory, named after the test executable's file
        // name plus ".LOG". It is checked only after the form's block has ended.
        const QString log = QFileInfo(QCoreApplication::applicationFilePath()).fileName() + QLatin1String(".LOG");
        QVERIFY(QFileInfo::exists(station.programDir() + QLatin1Char('/') + log));
    }
};

int main(int argc, char** argv)
{
    // The tests draw offscreen unless a platform is already chosen, so no display is needed. This
    // must be set before the application object is made.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The program's own application class is used in place of QTEST_MAIN's, so errors crossing
    // Qt's frames reach it. The name set next is the caption the tests compare against.
    StationApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrova"));
    GeneralErrorReportTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_general_error_report.moc"
