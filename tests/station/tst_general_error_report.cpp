// The application's general error report, and the main form's start-up
// failures reaching it, with the program's own application class.
#include "DataModule.h"
#include "FakeSerialDriver.h"
#include "FormIniziale.h"
#include "Prompter.h"
#include "StationApplication.h"

#include "station_database.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <stdexcept>

namespace {

// A widget whose handler of a user event fails, as a screen's handler may.
class FailingWidget : public QWidget {
public:
    // Counts the User + 1 events that got through; it stays 0 if dispatching stopped at the
    // failing event.
    int handled = 0;

protected:
    // A QEvent::User event leaves this method by exception. The tests expect the application class
    // to turn that into a single report box and carry on with the queue.
    bool event(QEvent* e) override
    {
        if (e->type() == QEvent::User)
            throw std::runtime_error("Errore nel gestore: \xc3\xa8 cos\xc3\xac");
        if (e->type() == QEvent::Type(QEvent::User + 1)) {
            ++handled;
            return true;
        }
        return QWidget::event(e);
    }
};

// Records each prompt request instead of showing a box and answers Ok to all of them, for as long
// as a Shown lives. The lambda captures this, so a Shown must stay where it was built and not be
// copied or moved.
struct Shown {
    QList<PromptRequest> boxes;
    ScopedPromptHandler handler{[this](const PromptRequest& r) {
        boxes << r;
        return QMessageBox::Ok;
    }};
};

} // namespace

class GeneralErrorReportTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The first handler throws a std::runtime_error, whose what() text becomes the box text. The
    // second throws an int, which has no message, so the fixed unknown-error text is expected.
    // Each failure gives one box.
    void receiveHandlerErrorsReachTheGeneralReport()
    {
        Shown shown;
        FakeSerialDriver port;
        port.Connect();
        port.OnReceiveData = [](const QByteArray&) { throw std::runtime_error("Data non valida"); };
        port.receive("\x02OPA\x03");
        port.OnReceiveData = [](const QByteArray&) { throw 42; };
        port.receive("\x02OPA\x03");
        QCOMPARE(shown.boxes.size(), 2);
        QCOMPARE(shown.boxes[0].text, QStringLiteral("Data non valida"));
        QCOMPARE(shown.boxes[0].caption, QStringLiteral("Kestrova"));
        QCOMPARE(shown.boxes[0].icon, QMessageBox::Critical);
        QCOMPARE(shown.boxes[1].text, QStringLiteral("Errore sconosciuto"));
    }

    // Two events are posted and one processEvents call dispatches both. A handled count of 1 shows
    // the second event still ran after the first one threw. The text is compared with fromUtf8 of
    // the same bytes, so the report must read what() as UTF-8.
    void uncaughtErrorIsShownAndTheProgramGoesOn()
    {
        Shown shown;
        FailingWidget widget;
        QCoreApplication::postEvent(&widget, new QEvent(QEvent::User));
        QCoreApplication::postEvent(&widget, new QEvent(QEvent::Type(QEvent::User + 1)));
        QCoreApplication::processEvents();
        QCOMPARE(shown.boxes.size(), 1);
        QCOMPARE(shown.boxes[0].text, QString::fromUtf8("Errore nel gestore: \xc3\xa8 cos\xc3\xac"));
        QCOMPARE(shown.boxes[0].caption, QStringLiteral("Kestrova"));
        QCOMPARE(shown.boxes[0].icon, QMessageBox::Critical);
        QCOMPARE(widget.handled, 1);
    }

    // The station is set up so that no database folder exists. Showing the form must give exactly
    // one box naming the database file, leave the form open with TEXTPERMIN at 0, and not create
    // the folder.
    void missingDatabaseIsReportedAndTheMainFormStaysOpen()
    {
        TestStation station(QString(), false);
        ScopedCurrentDir cwd(station.programDir());
        ScopedEnv registry("KESTROVA_HKLM_INI", station.registryFile());
        Shown shown;
        TDM dm;
        // The global DM is set before the form is built. The inner block destroys the form while
        // dm still exists, and DM is cleared before dm goes out of scope, so it never points at a
        // dead module.
        DM = &dm;
        {
            TFORMINIZIALE form;
            form.show();
            QCOMPARE(shown.boxes.size(), 1);
            QVERIFY2(shown.boxes[0].text.contains(QStringLiteral("kestrova.db")), qPrintable(shown.boxes[0].text));
            QVERIFY(form.isVisible());
            QCOMPARE(form.TEXTPERMIN, 0);
            QVERIFY(!QFileInfo::exists(station.databaseDir()));
        }
        DM = nullptr;
    }

    // With the instrument table dropped, start-up must report the table by name, leave LIMITI
    // inactive and MCTC_DIR_IN_OPA empty, and still write a log file.
    void missingInstrumentTableIsReportedAndLogged()
    {
        TestStation station;
        station.exec(QStringLiteral("DROP TABLE Apparecchiature"));
        ScopedCurrentDir cwd(station.programDir());
        ScopedEnv registry("KESTROVA_HKLM_INI", station.registryFile());
        Shown shown;
        TDM dm;
        DM = &dm;
        {
            TFORMINIZIALE form;
            form.show();
            QCOMPARE(shown.boxes.size(), 1);
            QVERIFY(shown.boxes[0].text.contains(QStringLiteral("Apparecchiature")));
            QVERIFY(form.isVisible());
            QVERIFY(!dm.LIMITI->active());
            QCOMPARE(form.MCTC_DIR_IN_OPA, QString());
        }
        DM = nullptr;
        // The log file is named after the executable's file name plus ".LOG". For example,
        // "tst_general_error_report" gives "tst_general_error_report.LOG" in the program folder.
        const QString log = QFileInfo(QCoreApplication::applicationFilePath()).fileName() + QLatin1String(".LOG");
        QVERIFY(QFileInfo::exists(station.programDir() + QLatin1Char('/') + log));
    }
};

int main(int argc, char** argv)
{
    // Runs without a display by default but keeps any platform chosen by the caller.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The tests rely on this application class being in place before any test runs. The expected
    // box caption matches the name set on the next line.
    StationApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrova"));
    GeneralErrorReportTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_general_error_report.moc"
