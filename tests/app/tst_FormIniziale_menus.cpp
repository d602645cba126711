// The main and service menus, the command-line start and the main title,
// driven by keys as an operator presses them, with stand-in screens behind
// the openers that the program entry hands to the main form.
#include "CheckedHelpers.h"
#include "DataModule.h"
#include "ErrorGuard.h"
#include "EventHookHub.h"
#include "FormIniziale.h"
#include "LbButton.h"
#include "LbStaticText.h"
#include "ModalForm.h"
#include "Prompter.h"
#include "StationApplication.h"

#include "station_database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <memory>
#include <stdexcept>

namespace {

// A key as the operator presses it: to the focus widget of the window in
// front, once a window has come to the front.
void pressKey(Qt::Key key)
{
    // QTRY_VERIFY2 polls until a window is active; on timeout it records the failure and returns
    // from this function without pressing anything.
    QTRY_VERIFY2(QApplication::activeWindow(), "no window in front");
    QWidget* target = QApplication::focusWidget();
    // When no widget has focus, the key goes to the active window itself.
    QTest::keyClick(target ? target : QApplication::activeWindow(), key);
}

bool isKeyDown(QEvent* event, Qt::Key key)
{
    // A key is matched at its ShortcutOverride as well as at its KeyPress, so a hook acts on the
    // first event Qt delivers for that key.
    return (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)
        && static_cast<QKeyEvent*>(event)->key() == key;
}

// A screen opened from the menus, as the real ones behave: its hook ends the
// dispatch of every event; Return confirms it, Esc cancels it. `keys` runs
// once the screen is in front: what the operator does there. A screen still
// open after that is cancelled and marked, so a failing test cannot hang.
class FakeScreen : public ModalForm {
public:
    // The line edit made here takes focus, so keys pressed on the screen have one of its own
    // widgets to go to.
    FakeScreen(const QString& title, QWidget* owner)
        : ModalForm(owner)
    {
        setWindowTitle(title);
        resize(400, 300);
        (new QLineEdit(this))->setFocus();
    }

    // Set before showModal. If it is left empty, the screen is cancelled right after activation
    // and marked as left open.
    std::function<void(FakeScreen&)> keys;
    QString failOnShow;   // an error its show handler raises
    // Set when keys returned with the screen still open; Menu::run carries it into screenLeftOpen.
    bool leftOpen = false;

protected:
    void onShow() override
    {
        // A non-empty failOnShow makes showing throw a std::runtime_error with that text, so the
        // tests can see how the main form logs or reports it.
        if (!failOnShow.isEmpty())
            throw std::runtime_error(failOnShow.toStdString());
    }
    void onActivate() override
    {
        // A zero timer defers the keys until activation has returned to the event loop, so they do
        // not run inside the activation handler.
        QTimer::singleShot(0, this, guard([this] {
            if (keys)
                keys(*this);
            // Cancelling ends the screen's modal loop, so showModal returns and the test goes on
            // instead of waiting.
            if (inModalLoop() && modalResult() == mrNone) {
                leftOpen = true;
                setModalResult(mrCancel);
            }
        }));
    }

private:
    // Esc cancels and Return confirms. Every other key, F1 and F4 among them, is ended here along
    // with all other events.
    ScopedEventHook m_hook{[this](QObject*, QEvent* event) {
        if (isKeyDown(event, Qt::Key_Escape))
            setModalResult(mrCancel);
        else if (isKeyDown(event, Qt::Key_Return))
            setModalResult(mrOk);
        return EventHookHub::EndDispatch;
    }};
};

// Keys pressed on a screen in front, once it is active.
std::function<void(FakeScreen&)> press(std::initializer_list<Qt::Key> keys)
{
    // An initializer_list's elements live only until this call ends, so they are copied into a
    // QList that the lambda holds by value.
    const QList<Qt::Key> list(keys);
    return [list](FakeScreen& screen) {
        // Waits until this screen, not the main form, is the active window, so no key lands on the
        // menu beneath it.
        QTRY_COMPARE(QApplication::activeWindow(), &screen);
        for (Qt::Key key : list)
            CHECKED(pressKey(key));
    };
}

// What the data-entry screen was given, and what the main form held meanwhile.
struct DataEntryVisit {
    BookingChoice booking;
    // The main form's PROTOCOLLO, PROVAUFFICIALE and title as they stood when the screen opened,
    // before its keys ran.
    QString PROTOCOLLO;
    bool PROVAUFFICIALE = false;
    QString title;
    // The screen's parent widget; the tests expect the main form.
    QWidget* owner = nullptr;
};

// The main form on a station of its own, its openers showing stand-in screens.
class Menu {
public:
    // station is declared before cwd and registry, so it exists when they are built from its
    // program folder and registry file. dm comes before form for the same reason.
    Menu()
        : cwd(station.programDir())
        , registry("KESTROVA_HKLM_INI", station.registryFile())
    {
        QDir().mkpath(inputFolder());
        // Every test starts with INPUTMCTC at "<program folder>/in" and VISELENCO off. The form's
        // input folder is that path with "/DIR_OPA" appended, which is inputFolder().
        setConfigurazione(QStringLiteral("in"), false);
        // The openers are installed before show, so the screens the menus open are the ones built
        // below.
        form.setOpeners(openers());
    }

    QString inputRoot() const { return station.programDir() + QLatin1String("/in"); }
    QString inputFolder() const { return inputRoot() + QLatin1String("/DIR_OPA"); }
    void setConfigurazione(const QString& inputSubFolder, bool viselenco)
    {
        // Deleting first leaves the table with a single row.
        station.exec(QStringLiteral("DELETE FROM Configurazione"));
        // An empty sub-folder stores an empty INPUTMCTC, which the tests use for an input folder
        // left unconfigured. The output folder is always "<program folder>/out".
        const QString input = inputSubFolder.isEmpty() ? QString(QLatin1String(""))
                                                       : station.programDir() + QLatin1Char('/') + inputSubFolder;
        station.exec(QStringLiteral("INSERT INTO Configurazione (INPUTMCTC, OUTPUTMCTC, VISELENCO) VALUES (?, ?, ?)"),
                     {input, station.programDir() + QLatin1String("/out"), viselenco});
    }
    void addInstrument(const char* kind, const char* model)
    {
        // Each call adds one instrument row of the given file kind and model; the title is taken
        // from these rows.
        station.exec(QStringLiteral("INSERT INTO Apparecchiature (TIPOFILE, MODELLO) VALUES (?, ?)"),
                     {QString::fromLatin1(kind), QString::fromLatin1(model)});
    }
    void addBookingFile(const QString& name)
    {
        // A file holding only a section header is enough for the command-line start to open the
        // data entry at once.
        QFile file(inputFolder() + QLatin1Char('/') + name);
        // On failure QVERIFY returns from this helper before anything is written.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("[Dati]\r\n");
    }

    // Shows the main form and waits until it is in front with its activation done.
    void show()
    {
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        form.activateWindow();
        // The window can be active while the activation is still opening its screens, hence the
        // poll that follows.
        QVERIFY(QTest::qWaitForWindowActive(&form));
        QTRY_VERIFY(activationDone());
    }
    // The activation ran when the title changed or a screen was opened and closed.
    bool activationDone() const { return form.TITOLO->caption() != QLatin1String("Opacimetro VKR 900") || !opened.isEmpty(); }

    QString logPath() const
    {
        // The log is the executable's file name plus ".LOG" in the program folder: "<program
        // folder>/prog.LOG" for an executable named prog.
        return station.programDir() + QLatin1Char('/') + QFileInfo(QCoreApplication::applicationFilePath()).fileName()
            + QLatin1String(".LOG");
    }
    QStringList logLines() const
    {
        QFile log(logPath());
        // A missing log reads as no lines.
        if (!log.open(QIODevice::ReadOnly))
            return {};
        // Entries end with CR LF; empty pieces are dropped, so the final line end adds no empty
        // line.
        return QString::fromLatin1(log.readAll()).split(QLatin1String("\r\n"), Qt::SkipEmptyParts);
    }

    TestStation station;
    ScopedCurrentDir cwd;
    ScopedEnv registry;
    // Every message box, in order. The handler answers Ok, so no box waits for a click.
    QList<PromptRequest> boxes;
    ScopedPromptHandler prompts{[this](const PromptRequest& r) {
        boxes << r;
        return QMessageBox::Ok;
    }};
    ScopedGeneralErrorReport generalErrors;
    TDM dm;
    TFORMINIZIALE form{dm};

    // The screens opened, in order, each once it has closed.
    QStringList opened;
    // Once any screen has had to cancel itself, this stays true.
    bool screenLeftOpen = false;

    // The booking list: the operator's keys there, and the booking it offers.
    std::function<void(FakeScreen&)> bookingListKeys = press({Qt::Key_Escape});
    // Each opening of the list takes the first entry, whether or not it is confirmed; with none
    // left it offers an empty BookingChoice.
    QList<BookingChoice> listed{BookingChoice{QStringLiteral("87654321"), QStringLiteral("M"), QStringLiteral("/moto")}};

    std::function<void(FakeScreen&)> dataEntryKeys = press({Qt::Key_Escape});
    // When non-empty, each data-entry screen throws this text as it is shown.
    QString dataEntryFailure;
    // One entry for each data-entry opening, recorded before the screen shows, so a screen whose
    // show throws is still counted.
    QList<DataEntryVisit> dataEntries;

    std::function<void(FakeScreen&)> configurationKeys = press({Qt::Key_Escape});
    std::function<void()> saveConfiguration;   // SALVA_CONFIGURAZIONE's stand-in

private:
    int run(FakeScreen& screen, const std::function<void(FakeScreen&)>& keys, const QString& name)
    {
        screen.keys = keys;
        const int result = screen.showModal();
        // The OR keeps one screen that was left open visible after later screens close normally.
        screenLeftOpen = screenLeftOpen || screen.leftOpen;
        // A name is added only after showModal returns. If showing throws, the screen is missing
        // from opened, though a data entry is still in dataEntries.
        opened << name;
        return result;
    }

    MenuOpeners openers()
    {
        MenuOpeners o;
        o.bookingList = [this]() -> std::optional<BookingChoice> {
            // The list has no owner widget, while the data entry's owner is the main form.
            FakeScreen screen(QStringLiteral("Veicoli in attesa"), nullptr);
            // The offer is taken before showing, so a cancelled list still uses it up.
            const BookingChoice offered = listed.isEmpty() ? BookingChoice() : listed.takeFirst();
            // Any result but mrOk means no booking.
            if (run(screen, bookingListKeys, QStringLiteral("booking list")) != mrOk)
                return std::nullopt;
            return offered;
        };
        o.dataEntry = [this](const BookingChoice& booking) {
            FakeScreen screen(QStringLiteral("Inserimento dati libretto veicolo"), &form);
            screen.failOnShow = dataEntryFailure;
            // The main form's state is recorded as the data entry opens.
            dataEntries << DataEntryVisit{booking, form.PROTOCOLLO, form.PROVAUFFICIALE, form.TITOLO->caption(),
                                          screen.parentWidget()};
            return run(screen, dataEntryKeys, QStringLiteral("data entry"));
        };
        o.configuration = [this] {
            FakeScreen screen(QStringLiteral("Configurazione programma"), nullptr);
            const int result = run(screen, configurationKeys, QStringLiteral("configuration"));
            // saveConfiguration runs only when the screen was confirmed; an exception it throws
            // leaves through this opener.
            if (result == mrOk && saveConfiguration)
                saveConfiguration();
            return result;
        };
        return o;
    }
};

} // namespace

class MenusTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void mainMenuShowsItsButtonsAndTitle()
    {
        Menu m;
        // The design's places; the window's scaling starts from them.
        QCOMPARE(m.form.USCITA->geometry(), QRect(21, 382, 331, 57));
        QCOMPARE(m.form.USCITASERVICE->geometry(), QRect(21, 377, 331, 57));
        CHECKED(m.show());
        QCOMPARE(m.form.windowTitle(), QStringLiteral("Kestrova"));
        QCOMPARE(m.form.TITOLO_MENU->caption(), QStringLiteral("Menu Principale"));
        // The main panel is shown and the service panel hidden.
        QVERIFY(m.form.Panel1->isVisible());
        QVERIFY(!m.form.Panel2->isVisible());
        QCOMPARE(m.form.TESTFRENI->text(), QStringLiteral("TEST SCARICO - (F1)"));
        QCOMPARE(m.form.TESTUFFICIALE->text(), QStringLiteral("TEST UFFICIALE - (F2)"));
        QCOMPARE(m.form.SERVICE->text(), QStringLiteral("SERVICE - (F3)"));
        QCOMPARE(m.form.USCITA->text(), QStringLiteral("USCITA - (F4)"));
        QCOMPARE(m.form.SETUP->text(), QStringLiteral("SETUP - (F1)"));
        QCOMPARE(m.form.SETUP->toolTip(), QStringLiteral("Prova "));
        QCOMPARE(m.form.CALIBRAZIONE->text(), QStringLiteral("CALIBRAZIONE - (F2)"));
        QCOMPARE(m.form.VERIFICAPERIODICA->text(), QStringLiteral("TARATURA - (F3)"));
        QCOMPARE(m.form.LbButton1->text(), QStringLiteral("CONTROLLI - (F5)"));
        QCOMPARE(m.form.USCITASERVICE->text(), QStringLiteral("USCITA - (F4)"));
        // TESTFRENI's caption is right-aligned.
        QVERIFY(m.form.TESTFRENI->alignment() & Qt::AlignRight);
    }

    void mainMenuKeyOpensItsScreen_data()
    {
        QTest::addColumn<Qt::Key>("key");
        QTest::addColumn<QString>("screen");
        // F1 and 1 open the data entry directly, without the booking list. F2 and 2 open the list,
        // which the default Esc cancels, so no data entry follows.
        QTest::newRow("F1") << Qt::Key_F1 << QStringLiteral("data entry");
        QTest::newRow("1") << Qt::Key_1 << QStringLiteral("data entry");
        QTest::newRow("F2") << Qt::Key_F2 << QStringLiteral("booking list");
        QTest::newRow("2") << Qt::Key_2 << QStringLiteral("booking list");
    }
    void mainMenuKeyOpensItsScreen()
    {
        QFETCH(Qt::Key, key);
        QFETCH(QString, screen);
        Menu m;
        CHECKED(m.show());
        CHECKED(pressKey(key));
        QCOMPARE(m.opened, QStringList{screen});
        QVERIFY(!m.screenLeftOpen);
        // The main form comes back in front, still on the main menu.
        QTRY_COMPARE(QApplication::activeWindow(), &m.form);
        QCOMPARE(m.form.TITOLO_MENU->caption(), QStringLiteral("Menu Principale"));
    }

    // F1 after an official test: no booking, an empty PROTOCOLLO, not official.
    void freeTestRunsWithoutABooking()
    {
        Menu m;
        CHECKED(m.addBookingFile(QStringLiteral("12345678.ACC")));
        // A protocol whose booking file is waiting makes the start-up open a data entry at once,
        // before the F1 below.
        m.form.setCommandLineArgument(QStringLiteral("12345678"));
        CHECKED(m.show());
        // After start-up the form still holds the command-line protocol.
        QCOMPARE(m.form.PROTOCOLLO, QStringLiteral("12345678"));

        CHECKED(pressKey(Qt::Key_F1));
        // Two visits: the start-up's and the free test's.
        QCOMPARE(m.dataEntries.size(), 2);
        const DataEntryVisit& free = m.dataEntries.last();
        // The free test gets an empty booking. The form cleared its PROTOCOLLO before opening it
        // and keeps it empty afterwards.
        QCOMPARE(free.booking.PROTOCOLLO, QString());
        QCOMPARE(free.booking.TIPOVEICOLO, QString());
        QCOMPARE(free.booking.folder, QString());
        QCOMPARE(free.PROTOCOLLO, QString());
        QCOMPARE(free.PROVAUFFICIALE, false);
        QCOMPARE(free.owner, &m.form);
        QCOMPARE(m.form.PROTOCOLLO, QString());
    }

    void serviceMenu()
    {
        Menu m;
        CHECKED(m.show());
        // F3 switches to the service panel and its title.
        CHECKED(pressKey(Qt::Key_F3));
        QVERIFY(m.form.Panel2->isVisible());
        QVERIFY(!m.form.Panel1->isVisible());
        QCOMPARE(m.form.TITOLO_MENU->caption(), QStringLiteral("Menu Service"));

        // Keys without an action on this panel, and F5 unbound.
        for (Qt::Key key : {Qt::Key_F2, Qt::Key_2, Qt::Key_F3, Qt::Key_3, Qt::Key_F5})
            CHECKED(pressKey(key));
        // None of those keys opened anything, and the panel did not change.
        QCOMPARE(m.opened, QStringList());
        QVERIFY(m.form.Panel2->isVisible());
        QCOMPARE(m.form.TITOLO_MENU->caption(), QStringLiteral("Menu Service"));

        // F1 and 1 each open the configuration, and the service panel stays after each one closes.
        CHECKED(pressKey(Qt::Key_F1));
        CHECKED(pressKey(Qt::Key_1));
        QCOMPARE(m.opened, QStringList({"configuration", "configuration"}));
        QVERIFY(m.form.Panel2->isVisible());
        QVERIFY(m.boxes.isEmpty());
        QVERIFY(m.generalErrors.reported.isEmpty());
    }

    void serviceMenuReturns_data()
    {
        QTest::addColumn<Qt::Key>("key");
        QTest::newRow("F4") << Qt::Key_F4;
        QTest::newRow("4") << Qt::Key_4;
        QTest::newRow("Esc") << Qt::Key_Escape;
    }
    void serviceMenuReturns()
    {
        QFETCH(Qt::Key, key);
        Menu m;
        // Counts the signal that ends the program.
        QSignalSpy closed(&m.form, &TFORMINIZIALE::closed);
        CHECKED(m.show());
        CHECKED(pressKey(Qt::Key_3));
        QCOMPARE(m.form.TITOLO_MENU->caption(), QStringLiteral("Menu Service"));
        // On the service panel F4, 4 and Esc go back to the main panel, while the same keys on the
        // main panel end the program.
        CHECKED(pressKey(key));
        QVERIFY(m.form.Panel1->isVisible());
        QVERIFY(!m.form.Panel2->isVisible());
        QCOMPARE(m.form.TITOLO_MENU->caption(), QStringLiteral("Menu Principale"));
        // Going back neither emits closed nor hides the form.
        QCOMPARE(closed.count(), 0);
        QVERIFY(m.form.isVisible());
        // The main panel's keys act again.
        CHECKED(pressKey(Qt::Key_F2));
        QCOMPARE(m.opened, QStringList{"booking list"});
    }

    void mainMenuExitEndsTheProgram_data()
    {
        QTest::addColumn<Qt::Key>("key");
        QTest::newRow("Esc") << Qt::Key_Escape;
        QTest::newRow("F4") << Qt::Key_F4;
        QTest::newRow("4") << Qt::Key_4;
    }
    void mainMenuExitEndsTheProgram()
    {
        QFETCH(Qt::Key, key);
        Menu m;
        QSignalSpy closed(&m.form, &TFORMINIZIALE::closed);
        CHECKED(m.show());
        CHECKED(pressKey(key));
        // One closed signal, and the form is hidden.
        QCOMPARE(closed.count(), 1);
        QVERIFY(!m.form.isVisible());
    }

    // Esc, F1 and F4 pressed on the screens above the menus are theirs alone.
    void keysOnAScreenAboveNeverReachTheMenu()
    {
        Menu m;
        QSignalSpy closed(&m.form, &TFORMINIZIALE::closed);
        CHECKED(m.show());
        // These keys would open a screen or end the program if the menu saw them; only the final
        // Esc acts, cancelling the list.
        m.bookingListKeys = press({Qt::Key_F1, Qt::Key_F4, Qt::Key_4, Qt::Key_Escape});
        CHECKED(pressKey(Qt::Key_F2));
        QCOMPARE(m.opened, QStringList{"booking list"});
        QVERIFY(!m.screenLeftOpen);
        QCOMPARE(closed.count(), 0);
        QVERIFY(m.form.isVisible());

        CHECKED(pressKey(Qt::Key_F3));
        // If F4 got through to the service panel it would return to the main menu; the panel and
        // title checked below show it did not.
        m.configurationKeys = press({Qt::Key_F4, Qt::Key_Escape});
        CHECKED(pressKey(Qt::Key_F1));
        QCOMPARE(m.opened, QStringList({"booking list", "configuration"}));
        QVERIFY(!m.screenLeftOpen);
        QVERIFY(m.form.Panel2->isVisible());
        QCOMPARE(m.form.TITOLO_MENU->caption(), QStringLiteral("Menu Service"));
        QCOMPARE(closed.count(), 0);
    }

    // A window in front that keeps no hook of its own (a search window, say):
    // its Esc is not the menu's.
    void escOnAnotherWindowIsNotTheMenus()
    {
        Menu m;
        QSignalSpy closed(&m.form, &TFORMINIZIALE::closed);
        CHECKED(m.show());
        // A plain widget with no hook of its own, made active before Esc is pressed.
        QWidget other;
        other.setWindowTitle(QStringLiteral("Ricerca"));
        other.show();
        other.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &other);
        CHECKED(pressKey(Qt::Key_Escape));
        QCOMPARE(closed.count(), 0);
        QVERIFY(m.form.isVisible());
    }

    void officialTestStopsWithoutABooking_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QString>("protocol");
        // When cancelled, the offered 87654321 is not taken. When confirmed with an empty
        // protocol, the result counts as no booking.
        QTest::newRow("cancelled") << false << QStringLiteral("87654321");
        QTest::newRow("confirmed, nothing chosen") << true << QString();
    }
    void officialTestStopsWithoutABooking()
    {
        QFETCH(bool, confirm);
        QFETCH(QString, protocol);
        Menu m;
        CHECKED(m.show());
        // A previous protocol that must be cleared.
        m.form.PROTOCOLLO = QStringLiteral("OLD");
        m.listed = {BookingChoice{protocol, QStringLiteral("A"), m.inputFolder()}};
        m.bookingListKeys = press({confirm ? Qt::Key_Return : Qt::Key_Escape});
        CHECKED(pressKey(Qt::Key_F2));
        QCOMPARE(m.opened, QStringList{"booking list"});
        QVERIFY(m.dataEntries.isEmpty());
        // Either way no data entry opens, PROTOCOLLO ends empty and PROVAUFFICIALE stays true.
        QCOMPARE(m.form.PROTOCOLLO, QString());
        QCOMPARE(m.form.PROVAUFFICIALE, true);
        QTRY_COMPARE(QApplication::activeWindow(), &m.form);
    }

    void officialTestHandsTheBookingToDataEntry()
    {
        Menu m;
        CHECKED(m.show());
        m.listed = {BookingChoice{QStringLiteral("AB123CD4"), QStringLiteral("M"), QStringLiteral("/moto")}};
        m.bookingListKeys = press({Qt::Key_Return});
        CHECKED(pressKey(Qt::Key_F2));
        // Confirming the list opens the data entry with the booking exactly as it was offered.
        QCOMPARE(m.opened, QStringList({"booking list", "data entry"}));
        const DataEntryVisit& visit = m.dataEntries.value(0);
        QCOMPARE(visit.booking.PROTOCOLLO, QStringLiteral("AB123CD4"));
        QCOMPARE(visit.booking.TIPOVEICOLO, QStringLiteral("M"));
        QCOMPARE(visit.booking.folder, QStringLiteral("/moto"));
        // While the data entry is open, the form holds the booking's protocol and PROVAUFFICIALE
        // is true.
        QCOMPARE(visit.PROTOCOLLO, QStringLiteral("AB123CD4"));
        QCOMPARE(visit.PROVAUFFICIALE, true);
        QCOMPARE(visit.owner, &m.form);
        // Afterwards PROVAUFFICIALE is false again, but PROTOCOLLO keeps the booking's protocol.
        QCOMPARE(m.form.PROVAUFFICIALE, false);
        QCOMPARE(m.form.PROTOCOLLO, QStringLiteral("AB123CD4"));
        // Nothing failed, so nothing was logged.
        QVERIFY(m.logLines().isEmpty());
    }

    // With VISELENCO the list comes back only after a data entry confirmed.
    void officialTestLoop_data()
    {
        QTest::addColumn<bool>("viselenco");
        QTest::addColumn<Qt::Key>("dataEntryKey");
        QTest::addColumn<QStringList>("opened");
        const QStringList once{"booking list", "data entry"};
        QTest::newRow("VISELENCO, data entry cancelled") << true << Qt::Key_Escape << once;
        // Without VISELENCO a confirmed data entry ends the loop; with it, a cancelled data entry
        // does.
        QTest::newRow("no VISELENCO, data entry confirmed") << false << Qt::Key_Return << once;
        QTest::newRow("VISELENCO, data entry confirmed")
            << true << Qt::Key_Return << QStringList{"booking list", "data entry", "booking list"};
    }
    void officialTestLoop()
    {
        QFETCH(bool, viselenco);
        QFETCH(Qt::Key, dataEntryKey);
        QFETCH(QStringList, opened);
        Menu m;
        m.setConfigurazione(QStringLiteral("in"), viselenco);
        CHECKED(m.show());
        // The first booking is confirmed, a second showing of the list is cancelled.
        int listings = 0;
        m.bookingListKeys = [&](FakeScreen& screen) { press({++listings == 1 ? Qt::Key_Return : Qt::Key_Escape})(screen); };
        m.dataEntryKeys = press({dataEntryKey});
        CHECKED(pressKey(Qt::Key_F2));
        QCOMPARE(m.opened, opened);
        // PROVAUFFICIALE stays true only when the list opened again and was cancelled last, just
        // as a cancelled list leaves it in officialTestStopsWithoutABooking.
        QCOMPARE(m.form.PROVAUFFICIALE, opened.size() == 3);
    }

    void dataEntryErrorIsLoggedAndTheMenuGoesOn()
    {
        Menu m;
        CHECKED(m.show());
        // The data entry's show throws this text.
        m.dataEntryFailure = QStringLiteral("Prenotazione illeggibile");
        m.bookingListKeys = press({Qt::Key_Return});
        CHECKED(pressKey(Qt::Key_F2));
        // The failed data entry never reached opened.
        QCOMPARE(m.opened, QStringList{"booking list"});
        // PROVAUFFICIALE is false after the failure.
        QCOMPARE(m.form.PROVAUFFICIALE, false);
        // A free test fails the same way and gives the second log line.
        CHECKED(pressKey(Qt::Key_F1));
        const QStringList lines = m.logLines();
        QCOMPARE(lines.size(), 2);
        // Each line is a stamp made of two-digit, two-digit and four-digit fields split by
        // slashes, a space, then three two-digit fields and one field of one to three digits split
        // by dots, followed by "; " and the error text.
        for (const QString& line : lines)
            QVERIFY2(QRegularExpression(QStringLiteral("^\\d\\d/\\d\\d/\\d{4} \\d\\d\\.\\d\\d\\.\\d\\d\\.\\d{1,3}; "
                                                       "Prenotazione illeggibile$"))
                         .match(line)
                         .hasMatch(),
                     qPrintable(line));
        // A logged error shows no box and reaches no general report.
        QVERIFY(m.boxes.isEmpty());
        QVERIFY(m.generalErrors.reported.isEmpty());
        // Still usable.
        QTRY_COMPARE(QApplication::activeWindow(), &m.form);
        CHECKED(pressKey(Qt::Key_F3));
        QCOMPARE(m.form.TITOLO_MENU->caption(), QStringLiteral("Menu Service"));
    }

    // A log that cannot be written hides neither the error nor its own failure.
    void unwritableLogReportsBoth()
    {
        Menu m;
        CHECKED(m.show());
        // A folder at the log's path stops the log from being opened for writing.
        QVERIFY(QDir().mkdir(m.logPath()));
        m.dataEntryFailure = QStringLiteral("Prenotazione illeggibile");
        CHECKED(pressKey(Qt::Key_F1));
        // A single report carries both the original error and the log's failure.
        QCOMPARE(m.generalErrors.reported.size(), 1);
        const QString report = m.generalErrors.reported.first();
        QVERIFY2(report.contains(QStringLiteral("Prenotazione illeggibile")), qPrintable(report));
        QVERIFY2(report.contains(QStringLiteral("log")), qPrintable(report));
        // The menu still works afterwards.
        CHECKED(pressKey(Qt::Key_F3));
        QCOMPARE(m.form.TITOLO_MENU->caption(), QStringLiteral("Menu Service"));
    }

    void bookingListErrorReachesTheGeneralReport()
    {
        Menu m;
        CHECKED(m.show());
        // Only bookingList is set here, and F2 calls only the list.
        MenuOpeners failing;
        failing.bookingList = []() -> std::optional<BookingChoice> { throw std::runtime_error("Cartella non leggibile"); };
        m.form.setOpeners(failing);
        CHECKED(pressKey(Qt::Key_F2));
        // An error from the booking list reaches the general report word for word and is not
        // logged, unlike a failing data entry.
        QCOMPARE(m.generalErrors.reported, QStringList{"Cartella non leggibile"});
        QVERIFY(m.logLines().isEmpty());
        QVERIFY(m.form.isVisible());
    }

    void setupConfirmedDerivesTheFoldersAndTheTitleAgain()
    {
        Menu m;
        m.addInstrument("OPA", "VKR 900");
        CHECKED(m.show());
        // After start-up the input folder is derived from INPUTMCTC.
        QCOMPARE(m.form.MCTC_DIR_IN_OPA, m.inputFolder());
        // A confirmed configuration saves a new input folder, no motorcycle folder, a weather
        // folder and a new opacimeter model.
        m.saveConfiguration = [&] {
            m.dm.CONFIGURAZIONE->edit();
            m.dm.CONFIGURAZIONEINPUTMCTC.setAsString(QStringLiteral("/nuova"));
            m.dm.CONFIGURAZIONEINPUTMOTO.setAsString(QString());
            m.dm.CONFIGURAZIONEDIRMETEO.setAsString(QStringLiteral("/meteo"));
            m.dm.CONFIGURAZIONE->post();
            m.dm.APPARECCHIATURE->locate(QStringLiteral("TIPOFILE"), QStringLiteral("OPA"));
            m.dm.APPARECCHIATURE->edit();
            m.dm.APPARECCHIATUREMODELLO.setAsString(QStringLiteral("VKR 950"));
            m.dm.APPARECCHIATURE->post();
        };

        CHECKED(pressKey(Qt::Key_F3));
        // Cancelling changes neither the folders nor the title.
        m.configurationKeys = press({Qt::Key_Escape});
        CHECKED(pressKey(Qt::Key_F1));
        QCOMPARE(m.form.MCTC_DIR_IN_OPA, m.inputFolder());
        QCOMPARE(m.form.TITOLO->caption(), QStringLiteral("VKR 900"));

        m.configurationKeys = press({Qt::Key_Return});
        CHECKED(pressKey(Qt::Key_F1));
        QCOMPARE(m.opened, QStringList({"configuration", "configuration"}));
        // Confirming derives them again: "/nuova" plus "/DIR_OPA" for the input folder. With
        // INPUTMOTO empty the motorcycle folder is the same path, and the weather folder is taken
        // as stored.
        QCOMPARE(m.form.MCTC_DIR_IN_OPA, QStringLiteral("/nuova/DIR_OPA"));
        QCOMPARE(m.form.MOTO_DIR_IN_OPA, QStringLiteral("/nuova/DIR_OPA"));
        QCOMPARE(m.form.DIR_METEO, QStringLiteral("/meteo"));
        // The title becomes the OPA row's new model.
        QCOMPARE(m.form.TITOLO->caption(), QStringLiteral("VKR 950"));
        QTRY_COMPARE(QApplication::activeWindow(), &m.form);
    }

    void setupErrorIsLogged()
    {
        Menu m;
        m.addInstrument("OPA", "VKR 900");
        CHECKED(m.show());
        // Saving throws after the screen was confirmed.
        m.saveConfiguration = [] { throw std::runtime_error("Salvataggio non riuscito"); };
        m.configurationKeys = press({Qt::Key_Return});
        CHECKED(pressKey(Qt::Key_F3));
        CHECKED(pressKey(Qt::Key_F1));
        // The error goes only to the log, and the folders are not derived again.
        QCOMPARE(m.logLines().size(), 1);
        QVERIFY(m.logLines().first().endsWith(QLatin1String("; Salvataggio non riuscito")));
        QVERIFY(m.generalErrors.reported.isEmpty());
        QCOMPARE(m.form.MCTC_DIR_IN_OPA, m.inputFolder());
        // Still on the service panel, so Esc returns to the main one.
        CHECKED(pressKey(Qt::Key_Escape));
        QCOMPARE(m.form.TITOLO_MENU->caption(), QStringLiteral("Menu Principale"));
    }

    void commandLineBookingPresentOpensDataEntryAtOnce_data()
    {
        QTest::addColumn<QString>("fileName");
        // The waiting file's extension matches in any case.
        QTest::newRow("ACC") << QStringLiteral("12345678.ACC");
        QTest::newRow("acc") << QStringLiteral("12345678.acc");
        QTest::newRow("Acc") << QStringLiteral("12345678.Acc");
    }
    void commandLineBookingPresentOpensDataEntryAtOnce()
    {
        QFETCH(QString, fileName);
        Menu m;
        m.addInstrument("OPA", "VKR 900");
        CHECKED(m.addBookingFile(fileName));
        m.form.setCommandLineArgument(QStringLiteral("12345678"));
        CHECKED(m.show());
        // The start-up opens the data entry directly, without the list.
        QCOMPARE(m.opened, QStringList{"data entry"});
        const DataEntryVisit& visit = m.dataEntries.value(0);
        QCOMPARE(visit.booking.PROTOCOLLO, QStringLiteral("12345678"));
        // A booking found by its name gets no tag, and its folder is the input folder.
        QCOMPARE(visit.booking.TIPOVEICOLO, QString());
        QCOMPARE(visit.booking.folder, m.inputFolder());
        QCOMPARE(visit.PROTOCOLLO, QStringLiteral("12345678"));
        QCOMPARE(visit.PROVAUFFICIALE, true);
        QCOMPARE(visit.owner, &m.form);
        // The title comes after the data entry.
        QCOMPARE(visit.title, QStringLiteral("Opacimetro VKR 900"));
        // Afterwards the title is the model alone.
        QCOMPARE(m.form.TITOLO->caption(), QStringLiteral("VKR 900"));
        QTRY_COMPARE(QApplication::activeWindow(), &m.form);
    }

    // Any protocol that is no booking file waiting in the input folder, or
    // that is no plain name, goes through the booking list.
    void commandLineWithoutItsBookingGoesThroughTheList_data()
    {
        QTest::addColumn<QString>("argument");
        QTest::addColumn<bool>("inputConfigured");
        QTest::newRow("no booking file") << QStringLiteral("11111111") << true;
        // Each name below has a file it could reach in the input folder or its parent, so only the
        // check on the name keeps that file from being opened directly.
        QTest::newRow("parent folder") << QStringLiteral("../x") << true;
        QTest::newRow("parent folder, backslash") << QStringLiteral("..\\x") << true;
        QTest::newRow("two dots") << QStringLiteral("1234..78") << true;
        QTest::newRow("sub-folder") << QStringLiteral("sub/12345678") << true;
        QTest::newRow("absolute") << QStringLiteral("/x") << true;
        QTest::newRow("control character") << QStringLiteral("1234\t5678") << true;
        // A name cut at its NUL would find 12345678.ACC.
        QTest::newRow("NUL") << QStringLiteral("12345678") + QChar(0) << true;
        // A file with this name exists, yet 65 characters are too many.
        QTest::newRow("65 characters") << QString(65, QLatin1Char('A')) << true;
        // With INPUTMCTC empty, even the waiting 12345678.ACC is not looked for.
        QTest::newRow("no input folder configured") << QStringLiteral("12345678") << false;
    }
    void commandLineWithoutItsBookingGoesThroughTheList()
    {
        QFETCH(QString, argument);
        QFETCH(bool, inputConfigured);
        Menu m;
        if (!inputConfigured)
            m.setConfigurazione(QString(), false);
        m.addInstrument("OPA", "VKR 900");
        // The files the unsafe names would reach, were they followed.
        CHECKED(m.addBookingFile(QStringLiteral("12345678.ACC")));
        // "../x.ACC" lands in the input folder's parent.
        CHECKED(m.addBookingFile(QStringLiteral("../x.ACC")));
        QVERIFY(QDir(m.inputFolder()).mkdir(QStringLiteral("sub")));
        CHECKED(m.addBookingFile(QStringLiteral("sub/12345678.ACC")));
        CHECKED(m.addBookingFile(QString(65, QLatin1Char('A')) + QLatin1String(".ACC")));
        CHECKED(m.addBookingFile(QStringLiteral("1234\t5678.ACC")));
        CHECKED(m.addBookingFile(QStringLiteral("1234..78.ACC")));

        // The list is confirmed, so its default offer goes to the data entry.
        m.bookingListKeys = press({Qt::Key_Return});
        m.form.setCommandLineArgument(argument);
        CHECKED(m.show());
        QCOMPARE(m.opened, QStringList({"booking list", "data entry"}));
        const DataEntryVisit& visit = m.dataEntries.value(0);
        // The data entry gets the list's booking, never one built from the argument.
        QCOMPARE(visit.booking.PROTOCOLLO, QStringLiteral("87654321"));
        QCOMPARE(visit.booking.TIPOVEICOLO, QStringLiteral("M"));
        QCOMPARE(visit.booking.folder, QStringLiteral("/moto"));
        QCOMPARE(visit.PROTOCOLLO, QStringLiteral("87654321"));
        QCOMPARE(visit.PROVAUFFICIALE, true);
        QCOMPARE(m.form.TITOLO->caption(), QStringLiteral("VKR 900"));
    }

    // A start-up that stopped before the working folders looks for no booking.
    void commandLineAfterAStoppedStartUpOpensTheList()
    {
        Menu m;
        // Without LIMITI the start-up stops before deriving the working folders, which leaves
        // MCTC_DIR_IN_OPA empty.
        m.station.exec(QStringLiteral("DROP TABLE LIMITI"));
        // Where an empty folder would lead: the current folder.
        QFile current(m.station.programDir() + QLatin1String("/12345678.ACC"));
        QVERIFY(current.open(QIODevice::WriteOnly));
        m.form.setCommandLineArgument(QStringLiteral("12345678"));
        CHECKED(m.show());
        QCOMPARE(m.form.MCTC_DIR_IN_OPA, QString());
        // The list still opens for the argument, but no data entry does, even with the file in the
        // current folder.
        QCOMPARE(m.opened, QStringList{"booking list"});
        QVERIFY(m.dataEntries.isEmpty());
        QCOMPARE(m.generalErrors.reported.size(), 1);   // the start-up's own report
    }

    void commandLineCancelledKeepsTheDesignTitle()
    {
        Menu m;
        m.addInstrument("OPA", "VKR 900");
        m.form.setCommandLineArgument(QStringLiteral("11111111"));
        CHECKED(m.show());
        // With no waiting file, the list opens and the default Esc cancels it.
        QCOMPARE(m.opened, QStringList{"booking list"});
        QVERIFY(m.dataEntries.isEmpty());
        QCOMPARE(m.form.PROVAUFFICIALE, true);
        // A start-up whose list is cancelled keeps the design title. Without a command-line
        // argument, or after a data entry, the title is replaced.
        QCOMPARE(m.form.TITOLO->caption(), QStringLiteral("Opacimetro VKR 900"));
    }

    void commandLineDataEntryErrorIsLoggedAndTheTitleSet()
    {
        Menu m;
        m.addInstrument("OPA", "VKR 900");
        CHECKED(m.addBookingFile(QStringLiteral("12345678.ACC")));
        m.dataEntryFailure = QStringLiteral("Prenotazione illeggibile");
        m.form.setCommandLineArgument(QStringLiteral("12345678"));
        CHECKED(m.show());
        // The data entry was tried once and failed as it was shown.
        QCOMPARE(m.dataEntries.size(), 1);
        QCOMPARE(m.logLines().size(), 1);
        QVERIFY(m.logLines().first().endsWith(QLatin1String("; Prenotazione illeggibile")));
        QVERIFY(m.boxes.isEmpty());
        QVERIFY(m.generalErrors.reported.isEmpty());
        // The title is set even after the failed data entry.
        QCOMPARE(m.form.TITOLO->caption(), QStringLiteral("VKR 900"));
    }

    // The activation runs once: showing the form again, or coming back to it
    // from a screen, starts nothing.
    void secondActivationDoesNothing()
    {
        Menu m;
        m.addInstrument("OPA", "VKR 900");
        CHECKED(m.addBookingFile(QStringLiteral("12345678.ACC")));
        m.form.setCommandLineArgument(QStringLiteral("12345678"));
        CHECKED(m.show());
        QCOMPARE(m.opened, QStringList{"data entry"});
        // A marker caption: any second run of the activation would overwrite it.
        m.form.TITOLO->setCaption(QStringLiteral("-"));

        // Opening and cancelling the list brings the form back and activates it again.
        CHECKED(pressKey(Qt::Key_F2));
        m.form.hide();
        m.form.show();
        m.form.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&m.form));
        // The short wait lets any deferred activation run before the checks.
        QTest::qWait(20);
        QCOMPARE(m.opened, QStringList({"data entry", "booking list"}));
        QCOMPARE(m.form.TITOLO->caption(), QStringLiteral("-"));
    }

    void titleShowsTheOpacimetersModel_data()
    {
        QTest::addColumn<QStringList>("rows");   // kind, model, ...
        QTest::addColumn<QString>("title");
        // The OPA row gives the title wherever it lies among the rows.
        QTest::newRow("OPA after RPM") << QStringList{"RPM", "RPM 8000", "OPA", "VKR 900"} << QStringLiteral("VKR 900");
        // With no OPA row, the title is the model of the current row, here the first one, RPM
        // 8000.
        QTest::newRow("no OPA row: the current row's") << QStringList{"RPM", "RPM 8000", "VEL", ""}
                                                       << QStringLiteral("RPM 8000");
        // With no rows, the title is empty.
        QTest::newRow("no row") << QStringList() << QString();
    }
    void titleShowsTheOpacimetersModel()
    {
        QFETCH(QStringList, rows);
        QFETCH(QString, title);
        Menu m;
        // Rows are read in pairs of kind and model, and a trailing odd entry is ignored.
        for (int i = 0; i + 1 < rows.size(); i += 2)
            m.addInstrument(rows[i].toLatin1().constData(), rows[i + 1].toLatin1().constData());
        m.form.show();
        QTRY_COMPARE(m.form.TITOLO->caption(), title);
        // With no command-line argument, the activation opens no screen.
        QVERIFY(m.opened.isEmpty());
        QVERIFY(m.generalErrors.reported.isEmpty());
    }

    // Without "Apparecchiature" the start-up stops with its one box (the
    // general report names the table); the title keeps its design text.
    void titleWithoutTheInstrumentTableStaysAfterTheStartUpsBox()
    {
        Menu m;
        m.station.exec(QStringLiteral("DROP TABLE Apparecchiature"));
        m.form.show();
        // The start-up's own box names the missing table.
        QTRY_COMPARE(m.generalErrors.reported.size(), 1);
        QVERIFY(m.generalErrors.reported[0].contains(QStringLiteral("Apparecchiature")));
        // The activation that follows adds no second box: the title stays.
        QTest::qWait(200);
        QCOMPARE(m.generalErrors.reported.size(), 1);
        QCOMPARE(m.form.TITOLO->caption(), QStringLiteral("Opacimetro VKR 900"));
        QVERIFY(m.form.isVisible());
    }
};

int main(int argc, char** argv)
{
    // If no platform is chosen, the tests run offscreen and need no display; a platform already
    // set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    StationApplication app(argc, argv);
    // Set before the test object and any form are built.
    QApplication::setApplicationName(QStringLiteral("Kestrova"));
    MenusTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_FormIniziale_menus.moc"
