// The test screen under the operator's keys: typed engine speed and oil
// temperature, the function keys on both panels, the answer keys and Esc.
#include "TestScreenStation.h"

#include "CheckedHelpers.h"
#include "ErrorGuard.h"
#include "FormInserimentoGiri.h"
#include "LibMctcNet.h"
#include "LbStaticText.h"
#include "NumDisplay.h"
#include "Preconditions.h"

#include <QComboBox>
#include <QSignalSpy>

namespace {

void type(QWindow* window, const QString& text)
{
    for (QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}

// The manual-entry dialog, once it opens, gets text and then key.
void answerDialog(const QString& text, Qt::Key key = Qt::Key_Return)
{
    whenOpens<TfORMINSERIMENTOGIRI>([text, key](TfORMINSERIMENTOGIRI& dialog) {
        type(dialog.windowHandle(), text);
        QTest::keyClick(dialog.windowHandle(), key);
    });
}

// A screen shown and active, no instrument asked.
class KeyScreen {
public:
    KeyScreen()
        : screen(station.makeScreen())
    {
        screen->FormShow();
        screen->show();
        screen->activateWindow();
        active = QTest::qWaitForWindowActive(screen.get());
        child<QComboBox>(*screen, "comboRPM")->setCurrentIndex(0);
    }

    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(screen->windowHandle(), key, modifiers);
    }
    void showSummary()
    {
        child<QWidget>(*screen, "PANELPROVAOPA")->hide();
        child<QWidget>(*screen, "PANELRIEPILOGO")->show();
    }
    TNumDisplay* panel(const char* name) { return child<TNumDisplay>(*screen, name); }
    QString combo() { return child<QComboBox>(*screen, "comboRPM")->currentText(); }
    QSignalSpy clicks(const char* button) { return QSignalSpy(child<LbButton>(*screen, button), &LbButton::clicked); }

    ScreenStation station;
    std::unique_ptr<TFORMDISPLAYGASAUTO> screen;
    bool active = false;
};

#define REQUIRE_ACTIVE(k)                                           \
    do {                                                            \
        if (!(k).active)                                            \
            QFAIL("the screen did not become the active window");   \
    } while (false)

} // namespace

class TestFormDisplayGasAutoKeys : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void typedEngineSpeed_data();
    void typedEngineSpeed();
    void typedEngineSpeedCancelled_data();
    void typedEngineSpeedCancelled();
    void typedEngineSpeedNotWhole_data();
    void typedEngineSpeedNotWhole();
    void typedOilTemperature_data();
    void typedOilTemperature();
    void typedOilTemperatureCancelled();
    void functionKeysOnTheSummary();
    void printAndExitKeysOnTheTestPanel();
    void printAndExitKeysIgnoredWhileTesting();
    void f5ClicksStartOnlyWhenEnabled();
    void f5WhileConnectingStartsNoTest_data();
    void f5WhileConnectingStartsNoTest();
    void speedTypedWhileConnectingStands_data();
    void speedTypedWhileConnectingStands();
    void speedTypedWhileReconnectingStands();
    void answerKeys_data();
    void answerKeys();
    void escCloses();
    void escWithTheCountersListOpenClosesTheListOnly();
    void escWhileConnectingClosesOnceConnected();
    void escOnABoxWhileConnectingKeepsTheScreen();
};

void TestFormDisplayGasAutoKeys::typedEngineSpeed_data()
{
    QTest::addColumn<bool>("byKey");
    QTest::newRow("F1") << true;
    QTest::newRow("double click on the value") << false;
}

void TestFormDisplayGasAutoKeys::typedEngineSpeed()
{
    QFETCH(bool, byKey);
    KeyScreen k;
    REQUIRE_ACTIVE(k);

    answerDialog(QStringLiteral("1500"));
    if (byKey)
        k.press(Qt::Key_F1);
    else
        QTest::mouseDClick(k.panel("PANELGIRIMOTOREOPA")->lbValore(), Qt::LeftButton);

    QCOMPARE(k.panel("PANELGIRIMOTOREOPA")->valoreCaption(), QStringLiteral("1500"));
    QCOMPARE(k.screen->girimanuali, 1500);
    QCOMPARE(k.screen->NUMGIRI, QStringLiteral("1500"));
    QCOMPARE(k.panel("PANELGIRIMOTOREOPA")->tag(), 1);
    QCOMPARE(k.combo(), QStringLiteral("MANUALE"));
    QCOMPARE(k.screen->modalResult(), int(mrNone));
}

void TestFormDisplayGasAutoKeys::typedEngineSpeedCancelled_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Esc") << int(Qt::Key_Escape);
    QTest::newRow("Annulla") << int(Qt::Key_unknown);
}

void TestFormDisplayGasAutoKeys::typedEngineSpeedCancelled()
{
    QFETCH(int, key);
    KeyScreen k;
    REQUIRE_ACTIVE(k);
    k.screen->girimanuali = 700;
    k.screen->NUMGIRI = QStringLiteral("0700");

    if (key == Qt::Key_Escape) {
        answerDialog(QStringLiteral("1500"), Qt::Key_Escape);
    } else {
        whenOpens<TfORMINSERIMENTOGIRI>([](TfORMINSERIMENTOGIRI& dialog) {
            type(dialog.windowHandle(), QStringLiteral("1500"));
            child<LbButton>(dialog, "ANNULLABUTTON")->click();
        });
    }
    k.press(Qt::Key_F1);

    QCOMPARE(k.panel("PANELGIRIMOTOREOPA")->valoreCaption(), QStringLiteral("0"));
    QCOMPARE(k.screen->girimanuali, 700);
    QCOMPARE(k.screen->NUMGIRI, QStringLiteral("0700"));
    QCOMPARE(k.panel("PANELGIRIMOTOREOPA")->tag(), 0);
    QCOMPARE(k.combo(), QStringLiteral("AUTOMATICO"));
    // Esc in the dialog cancels the dialog only.
    QVERIFY(k.screen->isVisible());
}

void TestFormDisplayGasAutoKeys::typedEngineSpeedNotWhole_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("a letter inside") << "15x0";
    QTest::newRow("decimals") << "1500.5";
    QTest::newRow("nothing") << "";
    QTest::newRow("beyond the range") << "99999999999";
}

void TestFormDisplayGasAutoKeys::typedEngineSpeedNotWhole()
{
    QFETCH(QString, typed);
    KeyScreen k;
    REQUIRE_ACTIVE(k);
    ScopedGeneralErrorReport errors;

    whenOpens<TfORMINSERIMENTOGIRI>([typed](TfORMINSERIMENTOGIRI& dialog) {
        QTest::keyClick(dialog.windowHandle(), Qt::Key_Backspace);
        type(dialog.windowHandle(), typed);
        QTest::keyClick(dialog.windowHandle(), Qt::Key_Return);
    });
    k.press(Qt::Key_F1);

    QCOMPARE(errors.reported, QStringList({QStringLiteral("'%1' is not a valid integer value").arg(typed)}));
    // Nothing half applied.
    QCOMPARE(k.panel("PANELGIRIMOTOREOPA")->valoreCaption(), QStringLiteral("0"));
    QCOMPARE(k.panel("PANELGIRIMOTOREOPA")->tag(), 0);
    QCOMPARE(k.combo(), QStringLiteral("AUTOMATICO"));
    QCOMPARE(k.screen->girimanuali, 0);
    QCOMPARE(k.screen->NUMGIRI, QString());
}

void TestFormDisplayGasAutoKeys::typedOilTemperature_data()
{
    QTest::addColumn<bool>("byKey");
    QTest::addColumn<QString>("typed");
    QTest::newRow("F2, decimal comma kept") << true << "85,5";
    QTest::newRow("double click, any text kept") << false << "caldo";
}

void TestFormDisplayGasAutoKeys::typedOilTemperature()
{
    QFETCH(bool, byKey);
    QFETCH(QString, typed);
    KeyScreen k;
    REQUIRE_ACTIVE(k);

    answerDialog(typed);
    if (byKey)
        k.press(Qt::Key_F2);
    else
        QTest::mouseDClick(k.panel("PANELTEMPOLIOOPA")->lbValore(), Qt::LeftButton);

    QCOMPARE(k.panel("PANELTEMPOLIOOPA")->valoreCaption(), typed);
    QCOMPARE(k.screen->TEMPOLIO, typed);
    QCOMPARE(k.panel("PANELTEMPOLIOOPA")->tag(), 1);
    QCOMPARE(k.panel("PANELGIRIMOTOREOPA")->tag(), 0);
}

void TestFormDisplayGasAutoKeys::typedOilTemperatureCancelled()
{
    KeyScreen k;
    REQUIRE_ACTIVE(k);
    answerDialog(QStringLiteral("90"), Qt::Key_Escape);
    k.press(Qt::Key_F2);
    QCOMPARE(k.panel("PANELTEMPOLIOOPA")->valoreCaption(), QStringLiteral("--.--"));
    QCOMPARE(k.screen->TEMPOLIO, QString());
    QCOMPARE(k.panel("PANELTEMPOLIOOPA")->tag(), 0);
}

void TestFormDisplayGasAutoKeys::functionKeysOnTheSummary()
{
    KeyScreen k;
    REQUIRE_ACTIVE(k);
    k.showSummary();
    QSignalSpy salva = k.clicks("SALVABTN");
    QSignalSpy stampa = k.clicks("STAMPABTN");

    // A manual-entry dialog opened by mistake is cancelled, and noted.
    bool dialogOpened = false;
    auto* watch = new QTimer(k.screen.get());
    QObject::connect(watch, &QTimer::timeout, [&dialogOpened, screen = k.screen.get()] {
        if (auto* dialog = screen->findChild<TfORMINSERIMENTOGIRI*>()) {
            dialogOpened = true;
            dialog->setModalResult(mrCancel);
        }
    });
    watch->start(5);
    k.press(Qt::Key_F2);
    k.press(Qt::Key_F3);
    QCOMPARE(salva.count(), 1);
    QCOMPARE(stampa.count(), 1);
    QVERIFY(!dialogOpened);
    delete watch;

    k.screen->provaopaterminata = true;
    k.press(Qt::Key_F1);   // "[F1]Ripeti"
    QVERIFY(!k.screen->provaopaterminata);
    QVERIFY(!child<QWidget>(*k.screen, "PANELPROVAOPA")->isHidden());
    QVERIFY(child<QWidget>(*k.screen, "PANELRIEPILOGO")->isHidden());
    QCOMPARE(salva.count(), 1);

    k.showSummary();
    QSignalSpy uscita = k.clicks("USCITABTN");
    k.press(Qt::Key_F4);
    QCOMPARE(uscita.count(), 1);
    QVERIFY(!k.screen->isVisible());   // "[F4] Uscita" closes the screen
}

void TestFormDisplayGasAutoKeys::printAndExitKeysOnTheTestPanel()
{
    KeyScreen k;
    REQUIRE_ACTIVE(k);
    QSignalSpy stampa = k.clicks("STAMPABTN");
    QSignalSpy uscita = k.clicks("USCITABTN");
    // The buttons' own flags count, not their hidden panel's.
    k.press(Qt::Key_F3);
    k.press(Qt::Key_F4);
    QCOMPARE(stampa.count(), 1);
    QCOMPARE(uscita.count(), 1);
}

void TestFormDisplayGasAutoKeys::printAndExitKeysIgnoredWhileTesting()
{
    KeyScreen k;
    REQUIRE_ACTIVE(k);
    QSignalSpy stampa = k.clicks("STAMPABTN");
    QSignalSpy uscita = k.clicks("USCITABTN");
    k.screen->inizioprovaopa = true;
    k.press(Qt::Key_F3);
    k.press(Qt::Key_F4);
    QCOMPARE(stampa.count(), 0);
    QCOMPARE(uscita.count(), 0);
    QVERIFY(k.screen->isVisible());
}

void TestFormDisplayGasAutoKeys::f5ClicksStartOnlyWhenEnabled()
{
    KeyScreen k;
    REQUIRE_ACTIVE(k);
    auto* start = child<LbButton>(*k.screen, "StartStopOPA");
    QSignalSpy clicked(start, &LbButton::clicked);

    start->setEnabled(false);
    k.press(Qt::Key_F5);
    QCOMPARE(clicked.count(), 0);

    start->setEnabled(true);
    k.press(Qt::Key_F5);
    QCOMPARE(clicked.count(), 1);
}

void TestFormDisplayGasAutoKeys::f5WhileConnectingStartsNoTest_data()
{
    QTest::addColumn<bool>("counter");          // the request goes to the counter
    QTest::addColumn<QByteArray>("command");    // F5 comes right after it is sent
    QTest::newRow("opacimeter's identity") << false << QByteArray("ID");
    QTest::newRow("counter's identity") << true << QByteArray("ID");
    QTest::newRow("battery") << false << QByteArray("@RD");
}

// A quick operator presses F5 while the screen still talks to the instruments:
// no test starts inside the connection (where Esc would not close the screen
// and the battery request would wait under a whole test); the screen ends
// ready, and the instruments heard nothing but the connection.
void TestFormDisplayGasAutoKeys::f5WhileConnectingStartsNoTest()
{
    QFETCH(bool, counter);
    QFETCH(QByteArray, command);
    ScreenStation s;
    if (!s.ready())
        QSKIP_UNLESS_REQUIRED(kestrova_test::kNoPseudoTerminal);
    s.addBothRows();
    auto screen = s.makeScreen();
    TCONNECTAPPA* link = counter ? screen->CONNECTRPM : screen->CONNECTOPA;

    bool pressed = false;
    bool testRan = false;
    const auto sent = link->OnCommandSend;
    link->OnCommandSend = [&, sent](TCONNECTAPPA* l) {
        sent(l);
        if (pressed || l->ComandoInCorso() != command)
            return;
        pressed = true;
        // Looked at while the answer is awaited; a test run by the key is stopped at once.
        QTimer::singleShot(0, screen.get(), [&] {
            testRan = screen->inizioprovaopa;
            if (testRan)
                QTest::keyClick(screen->windowHandle(), Qt::Key_F5);
        });
        QTest::keyClick(screen->windowHandle(), Qt::Key_F5);
    };

    CHECKED(ScreenStation::showAndActivate(*screen));

    QVERIFY(pressed);
    QVERIFY(!testRan);
    QVERIFY(!screen->inizioprovaopa);
    QCOMPARE(commandsOf(s.opa), QByteArrayList({"ID", "@RD"}));
    QVERIFY(child<LbButton>(*screen, "StartStopOPA")->isEnabled());
    QCOMPARE(child<LbStaticText>(*screen, "MESSAGGIOOPERATOREOPA")->caption(),
             QStringLiteral("Premere START o F5 per iniziare"));
}

void TestFormDisplayGasAutoKeys::speedTypedWhileConnectingStands_data()
{
    QTest::addColumn<bool>("counter");   // the speed typed while the counter is asked, else the opacimeter
    QTest::newRow("while the opacimeter answers, its own speed") << false;
    QTest::newRow("while the counter answers") << true;
}

// A speed typed with F1 while an instrument is asked for its identity stays
// the engine speed, manual, whatever that instrument then answers.
void TestFormDisplayGasAutoKeys::speedTypedWhileConnectingStands()
{
    QFETCH(bool, counter);
    ScreenStation s;
    QVERIFY2(s.ready(), "no pseudo-terminal can be made here");
    s.addBothRows();
    auto screen = s.makeScreen();
    screen->contagiriinterno = !counter;
    TCONNECTAPPA* link = counter ? screen->CONNECTRPM : screen->CONNECTOPA;
    bool pressed = false;
    const auto sent = link->OnCommandSend;
    link->OnCommandSend = [&, sent](TCONNECTAPPA* l) {
        sent(l);
        if (pressed || l->ComandoInCorso() != "ID")
            return;
        pressed = true;
        answerDialog(QStringLiteral("1500"));
        QTimer::singleShot(0, screen.get(), [&] { QTest::keyClick(screen->windowHandle(), Qt::Key_F1); });
    };

    ScreenStation::showAndActivate(*screen);

    QVERIFY(pressed);
    QCOMPARE(screen->girimanuali, 1500);
    QCOMPARE(child<TNumDisplay>(*screen, "PANELGIRIMOTOREOPA")->tag(), 1);
    QCOMPARE(child<QComboBox>(*screen, "comboRPM")->currentText(), QStringLiteral("MANUALE"));
    QVERIFY(child<LbButton>(*screen, "StartStopOPA")->isEnabled());
    QVERIFY(s.messages.isEmpty());
}

// "AUTOMATICO" picked after a silent counter; while the counter is asked, the
// operator types a speed; the counter then answers: the typed speed stands.
void TestFormDisplayGasAutoKeys::speedTypedWhileReconnectingStands()
{
    ScreenStation s;
    QVERIFY2(s.ready(), "no pseudo-terminal can be made here");
    silence(s.rpm);
    auto screen = s.connectedScreen();
    auto* combo = child<QComboBox>(*screen, "comboRPM");
    QCOMPARE(combo->currentText(), QStringLiteral("MANUALE"));
    bool pressed = false;
    const auto sent = screen->CONNECTRPM->OnCommandSend;
    screen->CONNECTRPM->OnCommandSend = [&, sent](TCONNECTAPPA* l) {
        sent(l);
        if (pressed)
            return;
        pressed = true;
        whenOpens<TfORMINSERIMENTOGIRI>([&](TfORMINSERIMENTOGIRI& dialog) {
            type(dialog.windowHandle(), QStringLiteral("1500"));
            QTest::keyClick(dialog.windowHandle(), Qt::Key_Return);
            silence(s.rpm, false);   // it answers the next try
        });
        QTimer::singleShot(0, screen.get(), [&] { QTest::keyClick(screen->windowHandle(), Qt::Key_F1); });
    };

    combo->setCurrentIndex(0);
    Q_EMIT combo->activated(0);

    QVERIFY(pressed);
    QVERIFY(commandsOf(s.rpm).size() < 8);   // answered within the reconnection's tries
    QCOMPARE(child<LbStaticText>(*screen, "MESSAGGIOOPERATOREOPA")->caption(),
             QStringLiteral("Premere START per iniziare"));
    QCOMPARE(screen->girimanuali, 1500);
    QCOMPARE(screen->NUMGIRI, QStringLiteral("1500"));
    QCOMPARE(child<TNumDisplay>(*screen, "PANELGIRIMOTOREOPA")->tag(), 1);
    QCOMPARE(combo->currentText(), QStringLiteral("MANUALE"));
    QVERIFY(s.messages.isEmpty());
}

void TestFormDisplayGasAutoKeys::answerKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("expected");
    QTest::newRow("s") << int(Qt::Key_S) << int(Qt::NoModifier) << "S";
    QTest::newRow("S") << int(Qt::Key_S) << int(Qt::ShiftModifier) << "S";
    QTest::newRow("n") << int(Qt::Key_N) << int(Qt::NoModifier) << "N";
    QTest::newRow("N") << int(Qt::Key_N) << int(Qt::ShiftModifier) << "N";
    QTest::newRow("another key") << int(Qt::Key_X) << int(Qt::NoModifier) << "-";
    QTest::newRow("Alt+S is a menu key") << int(Qt::Key_S) << int(Qt::AltModifier) << "-";
}

void TestFormDisplayGasAutoKeys::answerKeys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, expected);
    KeyScreen k;
    REQUIRE_ACTIVE(k);
    k.screen->tastoPremuto = QStringLiteral("-");
    k.press(Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(k.screen->tastoPremuto, expected);
}

void TestFormDisplayGasAutoKeys::escCloses()
{
    ScreenStation s;
    auto screen = s.makeScreen();
    int result = -1;
    whenOpens<TFORMDISPLAYGASAUTO>(
        [](TFORMDISPLAYGASAUTO& shown) { QTest::keyClick(shown.windowHandle(), Qt::Key_Escape); });
    result = screen->showModal();   // no "OPA" row: activation ends at once
    QCOMPARE(result, int(mrCancel));
    QCOMPARE(s.messages, QStringList({"Nessun Opacimetro configurato"}));
}

// The counter's list opened with the mouse: Esc closes the list and the screen
// stays; the next Esc closes the screen.
void TestFormDisplayGasAutoKeys::escWithTheCountersListOpenClosesTheListOnly()
{
    ScreenStation s;
    auto screen = s.makeScreen();
    bool listOpened = false;
    bool listClosed = false;
    int resultAfterFirstEsc = -1;
    whenOpens<TFORMDISPLAYGASAUTO>([&](TFORMDISPLAYGASAUTO& shown) {
        auto* combo = child<QComboBox>(shown, "comboRPM");
        QTest::mouseClick(shown.windowHandle(), Qt::LeftButton, {}, combo->mapTo(&shown, combo->rect().center()));
        // Open, and taking the keys.
        listOpened = QTest::qWaitFor([] {
            QWidget* list = QApplication::activePopupWidget();
            return list && QGuiApplication::focusWindow() == list->windowHandle();
        });
        QTest::keyClick(shown.windowHandle(), Qt::Key_Escape);
        listClosed = QTest::qWaitFor([] { return !QApplication::activePopupWidget(); });
        resultAfterFirstEsc = shown.modalResult();
        // The keys back on the screen, as the window system gives them once the list has gone.
        shown.windowHandle()->requestActivate();
        QVERIFY(QTest::qWaitFor([&shown] { return QGuiApplication::focusWindow() == shown.windowHandle(); }));
        QTest::keyClick(shown.windowHandle(), Qt::Key_Escape);
    });
    // Never a hang: a screen still open long after gives a result of its own.
    QTimer::singleShot(10000, screen.get(), [&] { screen->setModalResult(mrOk); });

    const int result = screen->showModal();   // no "OPA" row: activation ends at once

    QVERIFY(listOpened);
    QVERIFY(listClosed);
    QCOMPARE(resultAfterFirstEsc, int(mrNone));
    QCOMPARE(result, int(mrCancel));
}

// Esc pressed while a silent opacimeter is still being asked: the screen closes
// once the connection has given up, without a second Esc.
void TestFormDisplayGasAutoKeys::escWhileConnectingClosesOnceConnected()
{
    ScreenStation s;
    if (!s.ready())
        QSKIP_UNLESS_REQUIRED(kestrova_test::kNoPseudoTerminal);
    s.addBothRows();
    silence(s.opa);
    auto screen = s.makeScreen();
    bool pressedWhileConnecting = false;
    whenOpens<TFORMDISPLAYGASAUTO>([&](TFORMDISPLAYGASAUTO& shown) {
        pressedWhileConnecting = s.messages.isEmpty();
        QTest::keyClick(shown.windowHandle(), Qt::Key_Escape);
    });
    // Never a hang: a screen still open long after gives a result of its own.
    QTimer::singleShot(5000, screen.get(), [&] { screen->setModalResult(mrOk); });

    const int result = screen->showModal();

    QVERIFY(pressedWhileConnecting);
    QCOMPARE(s.messages, QStringList({"Nessuna risposta dal comando"}));
    QCOMPARE(result, int(mrCancel));
}

// Esc that closes the box of a failed connection is the box's, not the
// screen's: the screen stays, to be left or tried again.
void TestFormDisplayGasAutoKeys::escOnABoxWhileConnectingKeepsTheScreen()
{
    ScreenStation s;
    if (!s.ready())
        QSKIP_UNLESS_REQUIRED(kestrova_test::kNoPseudoTerminal);
    s.addBothRows();
    silence(s.opa);
    auto screen = s.makeScreen();
    ScopedPromptHandler answered([&](const PromptRequest& r) {
        s.messages << r.text;
        QMessageBox box(QMessageBox::NoIcon, QString(), r.text, QMessageBox::Ok);
        box.show();
        box.activateWindow();
        if (QTest::qWaitForWindowActive(&box))
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        // Still open well after the activation: the operator's own choice then.
        QTimer::singleShot(300, screen.get(), [&] { screen->setModalResult(mrOk); });
        return QMessageBox::Ok;
    });

    const int result = screen->showModal();

    QCOMPARE(s.messages, QStringList({"Nessuna risposta dal comando"}));
    QCOMPARE(result, int(mrOk));
}

QTEST_MAIN(TestFormDisplayGasAutoKeys)
#include "tst_FormDisplayGasAutoKeys.moc"
