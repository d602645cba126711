// The screens as the program entry wires them behind the menus: a booking
// chosen in the list reaches the data-entry screen and the test screen with
// its protocol, its tag and the folder it was listed from; the configuration
// confirmed gives the menu its new folders. Driven by keys, real screens only.
#include "CheckedHelpers.h"
#include "DataModule.h"
#include "ErrorGuard.h"
#include "FormConfigurazione.h"
#include "FormDirVeicoli.h"
#include "FormDisplayGasAuto.h"
#include "FormIniziale.h"
#include "FormInserimento.h"
#include "FormRicercaSeriale.h"
#include "LbButton.h"
#include "LbStaticText.h"
#include "Prompter.h"
#include "ScreenOpeners.h"

#include "intake_support.h"

#include <QLineEdit>
#include <QtTest>
#include <functional>

namespace {

// A key as the operator presses it, to the focus widget of the window in front.
void pressKey(Qt::Key key)
{
    QWidget* target = QApplication::focusWidget();
    QTest::keyClick(target ? target : QApplication::activeWindow(), key);
}

// Runs the operator's action once a screen of type T is in front; false when none came.
template <class T>
void whenInFront(const std::function<void(T&)>& action, bool* cameToTheFront)
{
    QTimer::singleShot(0, qApp, [action, cameToTheFront] {
        T* screen = nullptr;
        *cameToTheFront = QTest::qWaitFor(
            [&screen] { return (screen = qobject_cast<T*>(QApplication::activeWindow())) != nullptr; }, 5000);
        if (*cameToTheFront)
            action(*screen);
    });
}

// Ends every screen still in its modal loop: a failing step cannot hang the test.
struct Watchdog {
    QTimer timer;
    Watchdog()
    {
        timer.setSingleShot(true);
        QObject::connect(&timer, &QTimer::timeout, [] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* form = qobject_cast<ModalForm*>(w); form && form->inModalLoop())
                    form->setModalResult(mrCancel);
        });
        timer.start(30000);
    }
};

// A station with an input folder and a motorcycle input folder of its own,
// no instrument configured, and the main form with the program's openers.
struct Station {
    Station()
    {
        QDir().mkpath(in());
        QDir().mkpath(moto());
        station.exec(QStringLiteral("INSERT INTO Configurazione (INPUTMCTC, OUTPUTMCTC, INPUTMOTO) VALUES (?, ?, ?)"),
                     {station.programDir() + QLatin1String("/in"), station.programDir() + QLatin1String("/out"),
                      moto()});
        form.setOpeners(stationOpeners(form, dm, searchWindow));
    }

    QString in() const { return station.programDir() + QLatin1String("/in/DIR_OPA"); }
    QString moto() const { return station.programDir() + QLatin1String("/moto"); }
    void addBooking(const QString& folder, const char* name)
    {
        QVERIFY(QFile::copy(screensFixture(QLatin1String("bookings/") + QLatin1String(name)),
                            folder + QLatin1Char('/') + QLatin1String(name)));
    }
    void show()
    {
        form.show();
        form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QTRY_COMPARE(form.TITOLO->caption(), QString());   // the activation is done
    }

    TestStation station;
    ScopedCurrentDir cwd{station.programDir()};
    ScopedEnv registry{"KESTROVA_HKLM_INI", station.registryFile()};
    QStringList boxes;
    ScopedPromptHandler prompts{[this](const PromptRequest& r) {
        boxes << r.text;
        return QMessageBox::Ok;
    }};
    ScopedGeneralErrorReport errors;
    TDM dm;
    TFORMINIZIALE form{dm};
    TFORMRICERCASERIALE searchWindow;
};

} // namespace

class TestScreenOpeners : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void bookingTravelsFromTheListToTheTestScreen();
    void confirmedConfigurationGivesTheMenuItsFolders();
};

// The motorcycle booking waits in the input folder: its tag comes from its
// species, and only the folder it was listed from finds its file.
void TestScreenOpeners::bookingTravelsFromTheListToTheTestScreen()
{
    Station s;
    CHECKED(s.addBooking(s.in(), "MO000042.ACC"));
    CHECKED(s.addBooking(s.moto(), "AB123456.ACC"));
    CHECKED(s.show());
    Watchdog watchdog;

    bool listShown = false, entryShown = false, testShown = false;
    QString plate, entryFolder;
    QString testProtocol, testTag, testFolder, testPlate;
    whenInFront<TFORMDIRVEICOLI>(
        [&](TFORMDIRVEICOLI&) {
            whenInFront<TFORMINSERIMENTO>(
                [&](TFORMINSERIMENTO& entry) {
                    plate = entry.findChild<QLineEdit*>(QStringLiteral("EDTARGA"))->text();
                    entryFolder = entry.DIR_ACC;
                    whenInFront<TFORMDISPLAYGASAUTO>(
                        [&](TFORMDISPLAYGASAUTO& test) {
                            testProtocol = test.PROTOCOLLO;
                            testTag = test.TIPOVEICOLO;
                            testFolder = test.bookingFolder();
                            testPlate = test.veicoloinesame.TARGA;
                            pressKey(Qt::Key_Escape);
                        },
                        &testShown);
                    pressKey(Qt::Key_F3);
                },
                &entryShown);
            pressKey(Qt::Key_Return);   // the first row: the input folder's booking
        },
        &listShown);
    pressKey(Qt::Key_F2);

    QVERIFY(listShown);
    QVERIFY(entryShown);
    QVERIFY(testShown);
    QCOMPARE(entryFolder, s.in());
    QCOMPARE(plate, QStringLiteral("X4Y5Z6"));
    QCOMPARE(testProtocol, QStringLiteral("MO000042"));
    QCOMPARE(testTag, QStringLiteral("M"));
    QCOMPARE(testFolder, s.in());
    QCOMPARE(testPlate, QStringLiteral("X4Y5Z6"));
    // Esc on the test screen also cancelled the data entry: the menu is in front.
    QTRY_COMPARE(QApplication::activeWindow(), &s.form);
    QCOMPARE(s.form.PROTOCOLLO, QStringLiteral("MO000042"));
    QVERIFY(s.boxes.contains(QStringLiteral("Nessun Opacimetro configurato")));
    QCOMPARE(s.errors.reported, QStringList());
}

void TestScreenOpeners::confirmedConfigurationGivesTheMenuItsFolders()
{
    Station s;
    CHECKED(s.show());
    Watchdog watchdog;
    const QString newInput = s.station.programDir() + QLatin1String("/nuova");

    bool shown = false;
    whenInFront<TFORMCONFIGURAZIONE>(
        [&](TFORMCONFIGURAZIONE& config) {
            config.findChild<QLineEdit*>(QStringLiteral("INPUTMCTC"))->setText(newInput);
            config.OKBTN->click();
        },
        &shown);
    pressKey(Qt::Key_F3);
    pressKey(Qt::Key_F1);

    QVERIFY(shown);
    QTRY_COMPARE(QApplication::activeWindow(), &s.form);
    QCOMPARE(s.form.MCTC_DIR_IN_OPA, newInput + QLatin1String("/DIR_OPA"));
    QCOMPARE(s.form.MOTO_DIR_IN_OPA, s.moto());
    QCOMPARE(s.errors.reported, QStringList());
}

QTEST_MAIN(TestScreenOpeners)
#include "tst_ScreenOpeners.moc"
