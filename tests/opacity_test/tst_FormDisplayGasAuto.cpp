// The test screen's connection of the opacimeter and the counter, and the
// readers the test sequence calls, against the simulated instruments.
#include "TestScreenStation.h"

#include "CheckedHelpers.h"
#include "DialGauge.h"
#include "LampButton.h"
#include "LbStaticText.h"
#include "LevelBar.h"
#include "LibMctcNet.h"
#include "LogCapture.h"
#include "MctcNetParse.h"
#include "NumDisplay.h"
#include "Preconditions.h"

#include <QComboBox>
#include <QFile>

namespace {

// Skips the test when the station's simulated instruments are not ready, unless the precondition
// is marked as required. The do/while(false) wrapper makes the macro one statement, so it stays
// correct after an unbraced if or before an else.
#define REQUIRE_SIMS(s)                                                \
    do {                                                               \
        if (!(s).ready())                                              \
            QSKIP_UNLESS_REQUIRED(kestrova_test::kNoPseudoTerminal);   \
    } while (false)

QString message(QWidget& screen)
{
    // Reads the operator's message line. The tests use it to see which prompt the screen was left
    // on, for example "Premere ESC per uscire" after the opacimeter fails.
    return child<LbStaticText>(screen, "MESSAGGIOOPERATOREOPA")->caption();
}

bool startEnabled(QWidget& screen)
{
    // Whether START/STOP can be pressed. The tests take it as the sign that the activation let the
    // test begin.
    return child<LbButton>(screen, "StartStopOPA")->isEnabled();
}

// The lamps whose own visibility is on.
QStringList lampsShown(QWidget& screen)
{
    QStringList shown;
    // The names are checked in this fixed order, so an expected list must follow it. For example,
    // {"TXOPA", "RXOPA"} is expected when only the opacimeter's lamps show.
    for (const char* name : {"TXOPA", "RXOPA", "TXRPM", "RXRPM"}) {
        if (!child<LampButton>(screen, name)->isHidden())
            shown << QLatin1String(name);
    }
    return shown;
}

int engineSpeedTag(QWidget& screen)
{
    // The display's tag follows the speed source: the tests expect 0 with the counter (AUTOMATICO)
    // and 1 when the speed is typed (MANUALE).
    return child<TNumDisplay>(screen, "PANELGIRIMOTOREOPA")->tag();
}

QString combo(QWidget& screen)
{
    // In these tests the combo shows either "AUTOMATICO" (index 0) or "MANUALE" (index 1).
    return child<QComboBox>(screen, "comboRPM")->currentText();
}

// Picks an item from the combo's list as the operator does.
void pick(QWidget& screen, int index)
{
    auto* box = child<QComboBox>(screen, "comboRPM");
    // setCurrentIndex alone does not emit activated, which Qt emits only on user interaction. The
    // explicit emit is what makes the screen's own handler run.
    box->setCurrentIndex(index);
    Q_EMIT box->activated(index);
}

int battery(QWidget& screen)
{
    // The bar's position is the battery charge in percent, as the battery rows below show.
    return child<LevelBar>(screen, "STATOBATTERIABAR")->position();
}

// An "@RD" answer whose field 8 holds the millivolts.
QByteArrayList batteryAnswer(const QByteArray& millivolts)
{
    // Only the last field varies between calls, so the screen's conversion of the millivolts is
    // the one thing under test.
    return {"0", "0", "0", "0", "0", millivolts};
}

void compareIdentity(const TDATIAPPA& identity, const InstrumentSim::Values& v)
{
    QCOMPARE(identity.MARCA, QString::fromLatin1(v.MARCA));
    QCOMPARE(identity.MODELLO, QString::fromLatin1(v.MODELLO));
    QCOMPARE(identity.NUMSERIE, QString::fromLatin1(v.NUMSERIE));
    QCOMPARE(identity.NUMOMOLOG, QString::fromLatin1(v.NUMOMOLOG));
    QCOMPARE(identity.DATASCADENZA, DATA_DA_STRINGA(QString::fromLatin1(v.DATASCAD)));
    QCOMPARE(identity.VERMCTC, QString::fromLatin1(v.VERMCTCNET));
}

} // namespace

// Each private slot is one Qt Test function. A slot ending in _data supplies the rows that its
// namesake runs once each.
class TestFormDisplayGasAuto : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void showingPreparesTheScreen();
    void showingReadsTheRegister();
    void bothInstrumentsConnect();
    void silentCounterSwitchesToManual();
    void failedOpacimeterLeavesOnlyEsc_data();
    void failedOpacimeterLeavesOnlyEsc();
    void portThatDoesNotOpenIsNamed();
    void noOpacimeterRow();
    void noCounterRow();
    void internalEngineSpeed();
    void activationTellsItsOutcome_data();
    void activationTellsItsOutcome();
    void emptyExpiryInTheAnswers();
    void pickingAutomaticReconnectsTheCounter_data();
    void pickingAutomaticReconnectsTheCounter();
    void batteryFromTheOpacimeter_data();
    void batteryFromTheOpacimeter();
    void oilTemperature_data();
    void oilTemperature();
    void unknownOilDeviceAsksNothing_data();
    void unknownOilDeviceAsksNothing();
    void engineSpeedFromTheCounter();
    void lampsFollowTheLinks_data();
    void lampsFollowTheLinks();
    void lampsAfterTheExchanges();
    void messageLine();
    void openedModallyAndLeftWithEsc();
};

void TestFormDisplayGasAuto::showingPreparesTheScreen()
{
    // The fields set below hold stale values, so each check proves that FormShow reset or
    // recomputed them.
    ScreenStation s;
    s.setModContagiri(2);
    s.state.programmaMIRANDEL = true;
    auto screen = s.makeScreen();
    screen->LIMITEK = 3;
    screen->tastoPremuto = QStringLiteral("S");
    screen->veicoloinesame.TIPOALIMENT1 = QStringLiteral("DIESEL TURBO COMPRESSO");
    child<QWidget>(*screen, "PANELRIEPILOGO")->show();
    child<DialGauge>(*screen, "COMPASSTEMPOPA")->setValue(90);

    screen->FormShow();

    QVERIFY(!child<QWidget>(*screen, "PANELPROVAOPA")->isHidden());
    QVERIFY(child<QWidget>(*screen, "PANELRIEPILOGO")->isHidden());
    QCOMPARE(screen->tastoPremuto, QString());
    // LIMITEK is shown with one decimal: 3 becomes "3.0" here, and 2.25 becomes "2.3" further
    // down.
    QCOMPARE(child<LbStaticText>(*screen, "labelLimiteK")->caption(), QStringLiteral("3.0"));
    // "DIESEL TURBO COMPRESSO" is shown as "DIESEL TURBO". Any other fuel, even "DIESEL TURBO"
    // itself, is shown as "DIESEL ASPIRATO".
    QCOMPARE(child<LbStaticText>(*screen, "LbStaticText5")->caption(), QStringLiteral("DIESEL TURBO"));
    auto* rpm = child<DialGauge>(*screen, "COMPASSRPMOPA");
    QCOMPARE(rpm->value(), 0.0);
    QCOMPARE(rpm->maximum(), 6000.0);
    QCOMPARE(child<DialGauge>(*screen, "COMPASSTEMPOPA")->value(), 0.0);
    // The window and the RXRPM lamp take one colour when programmaMIRANDEL is set, and another
    // background when it is not.
    QCOMPARE(screen->palette().color(QPalette::Window), QColor(0, 128, 64));
    QCOMPARE(child<LampButton>(*screen, "RXRPM")->color(), QColor(0, 128, 64));
    // tipoContagiri is taken from the configured counter device, 2 here.
    QCOMPARE(s.state.tipoContagiri, 2);

    // Any other fuel, and the default brand.
    s.state.programmaMIRANDEL = false;
    screen->veicoloinesame.TIPOALIMENT1 = QStringLiteral("DIESEL TURBO");
    screen->LIMITEK = 2.25;
    screen->FormShow();
    QCOMPARE(child<LbStaticText>(*screen, "LbStaticText5")->caption(), QStringLiteral("DIESEL ASPIRATO"));
    QCOMPARE(child<LbStaticText>(*screen, "labelLimiteK")->caption(), QStringLiteral("2.3"));
    QCOMPARE(screen->palette().color(QPalette::Window), QColor(0, 30, 60));
}

void TestFormDisplayGasAuto::showingReadsTheRegister()
{
    // There is no REQUIRE_SIMS here: only FormShow runs, and only the register rows matter.
    ScreenStation s;
    RegisterRow opa;
    RegisterRow rpm{QStringLiteral("CMARCA"), QStringLiteral("CMOD"), QStringLiteral("CSER"), QStringLiteral("COM"),
                    QStringLiteral("31-12-2015")};
    s.addRow("OPA", QStringLiteral("/dev/null"), opa);
    s.addRow("RPM", QStringLiteral("/dev/null"), rpm);
    auto screen = s.makeScreen();
    // This is a marker value. It would change if FormShow stored the counter row's expiry.
    screen->DATICONTAGIRI.DATASCADENZA = 1234;

    screen->FormShow();

    QCOMPARE(screen->DATIOPACIMENTRO.MARCA, opa.MARCA);
    QCOMPARE(screen->DATIOPACIMENTRO.MODELLO, opa.MODELLO);
    QCOMPARE(screen->DATIOPACIMENTRO.NUMSERIE, opa.NUMSERIE);
    QCOMPARE(screen->DATIOPACIMENTRO.NUMOMOLOG, opa.NUMOMOLOGA);
    QCOMPARE(screen->DATIOPACIMENTRO.DATASCADENZA, dateValue(QDate(2014, 3, 5)));
    QCOMPARE(screen->DATICONTAGIRI.MARCA, rpm.MARCA);
    QCOMPARE(screen->DATICONTAGIRI.NUMOMOLOG, rpm.NUMOMOLOGA);
    // A text that is no date leaves the date as it was, with no message.
    QCOMPARE(screen->DATICONTAGIRI.DATASCADENZA, 1234.0);
    QVERIFY(s.messages.isEmpty());
}

void TestFormDisplayGasAuto::bothInstrumentsConnect()
{
    ScreenStation s;
    REQUIRE_SIMS(s);
    InstrumentSim::Values counter = s.rpm.values();
    // The counter is given an identity distinct from the opacimeter's, so swapping the two
    // structures would fail.
    counter.MARCA = "CONTA";
    counter.MODELLO = "RPM-9";
    counter.NUMSERIE = "C777";
    counter.NUMOMOLOG = "OMC1";
    counter.DATASCAD = "01022027";
    counter.VERMCTCNET = "110";
    s.rpm.setValues(counter);
    // The battery answer of 12000 mV is expected to show as 75 percent.
    s.opa.setAnswer("@RD", batteryAnswer("12000"));
    auto screen = s.connectedScreen();
    RETURN_IF_FAILED();

    CHECKED(compareIdentity(screen->DATIOPACIMENTRO, s.opa.values()));
    CHECKED(compareIdentity(screen->DATICONTAGIRI, counter));
    QVERIFY(startEnabled(*screen));
    QCOMPARE(message(*screen), QStringLiteral("Premere START o F5 per iniziare"));
    QCOMPARE(lampsShown(*screen), QStringList({"TXOPA", "RXOPA", "TXRPM", "RXRPM"}));
    QCOMPARE(combo(*screen), QStringLiteral("AUTOMATICO"));
    QCOMPARE(engineSpeedTag(*screen), 0);
    QCOMPARE(battery(*screen), 75);
    QVERIFY(s.messages.isEmpty());
    // The opacimeter is asked for its identity and then its battery state. The counter is asked
    // only for its identity.
    QCOMPARE(commandsOf(s.opa), QByteArrayList({"ID", "@RD"}));
    QCOMPARE(commandsOf(s.rpm), QByteArrayList({"ID"}));

    // The links as activation sets them up.
    for (TCONNECTAPPA* link : {screen->CONNECTOPA, screen->CONNECTRPM}) {
        // Each link is expected to have the same settings. The retry count of 3 is what makes a
        // silent instrument cost four requests.
        QCOMPARE(link->MaxTentativi(), quint8(3));
        QCOMPARE(link->MilliSecTimeOut(), 3000);
        QCOMPARE(link->VersioneMctc(), quint8(100));
        QVERIFY(link->CreaLog());
        QVERIFY(!link->VerificaComando());
        QCOMPARE(link->Comport().BaudRateValue(), 9600);
    }
    QCOMPARE(screen->CONNECTOPA->Strumento(), QByteArray("OPA"));
    QCOMPARE(screen->CONNECTRPM->Strumento(), QByteArray("RPM"));
    // With CreaLog on, each link keeps a log named after its instrument in the program directory.
    QVERIFY(QFile::exists(s.station.programDir() + QLatin1String("/OPA.log")));
    QVERIFY(QFile::exists(s.station.programDir() + QLatin1String("/RPM.log")));
}

void TestFormDisplayGasAuto::silentCounterSwitchesToManual()
{
    ScreenStation s;
    REQUIRE_SIMS(s);
    // Only the counter is silent. The opacimeter still connects, so the screen falls back to a
    // typed speed instead of stopping.
    silence(s.rpm);
    auto screen = s.connectedScreen();
    RETURN_IF_FAILED();

    QCOMPARE(combo(*screen), QStringLiteral("MANUALE"));
    QCOMPARE(engineSpeedTag(*screen), 1);
    QVERIFY(s.messages.isEmpty());
    QVERIFY(startEnabled(*screen));
    QCOMPARE(message(*screen), QStringLiteral("Premere START o F5 per iniziare"));
    QCOMPARE(lampsShown(*screen), QStringList({"TXOPA", "RXOPA"}));
    QCOMPARE(s.rpm.requestCount(), 4);   // one write and three attempts more
}

void TestFormDisplayGasAuto::failedOpacimeterLeavesOnlyEsc_data()
{
    QTest::addColumn<QByteArray>("cod");
    QTest::addColumn<bool>("nak");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("requests");
    // A silent opacimeter is retried (four requests). An error code or a NAK is an answer and is
    // not retried (one request).
    QTest::newRow("silent") << QByteArray() << false << "Nessuna risposta dal comando" << 4;
    // An answer that refuses: the box says what the answer was, never nothing.
    QTest::newRow("instrument error code") << QByteArray("E12") << false << "OPA-(ID): COD E12" << 1;
    QTest::newRow("refused") << QByteArray() << true << "OPA-(ID): NAK" << 1;
}

void TestFormDisplayGasAuto::failedOpacimeterLeavesOnlyEsc()
{
    QFETCH(QByteArray, cod);
    QFETCH(bool, nak);
    QFETCH(QString, shown);
    QFETCH(int, requests);
    ScreenStation s;
    REQUIRE_SIMS(s);
    InstrumentSim::Script script = s.opa.script();
    // Silent only when the row sets neither a code nor a NAK, so each row chooses exactly one kind
    // of failure.
    script.silent = cod.isEmpty() && !nak;
    script.cod = cod;
    script.nak = nak;
    s.opa.setScript(script);
    auto screen = s.connectedScreen();
    RETURN_IF_FAILED();

    QCOMPARE(s.messages, QStringList({shown}));
    QVERIFY(!startEnabled(*screen));
    QVERIFY(lampsShown(*screen).isEmpty());
    QCOMPARE(message(*screen), QStringLiteral("Premere ESC per uscire"));
    QCOMPARE(s.opa.requestCount(), requests);
    // The counter is never asked, because the opacimeter's failure ends the activation before the
    // counter's turn.
    QCOMPARE(s.rpm.requestCount(), 0);
    QVERIFY(!screen->inizioprovaopa);
}

void TestFormDisplayGasAuto::portThatDoesNotOpenIsNamed()
{
    ScreenStation s;
    s.addRow("OPA", QStringLiteral("/nonexistent/ttyS9"));
    auto screen = s.makeScreen();

    CHECKED(ScreenStation::showAndActivate(*screen));

    QCOMPARE(s.messages.size(), 1);
    // The message must start with the fixed text and must also name the path that would not open.
    QVERIFY2(s.messages[0].startsWith(QLatin1String("Impossibile aprire la porta")), qPrintable(s.messages[0]));
    QVERIFY(s.messages[0].contains(QLatin1String("/nonexistent/ttyS9")));
    QVERIFY(!startEnabled(*screen));
    QCOMPARE(message(*screen), QStringLiteral("Premere ESC per uscire"));
}

void TestFormDisplayGasAuto::noOpacimeterRow()
{
    ScreenStation s;
    REQUIRE_SIMS(s);
    s.addRow("RPM", s.rpm.portPath());
    // This lowercase row does not count as an opacimeter, so activation reports none and sends
    // nothing to either simulator.
    s.addRow("opa", s.opa.portPath());   // the kind is matched exactly
    auto screen = s.makeScreen();

    CHECKED(ScreenStation::showAndActivate(*screen));

    QCOMPARE(s.messages, QStringList({"Nessun Opacimetro configurato"}));
    QVERIFY(!startEnabled(*screen));
    QCOMPARE(message(*screen), QStringLiteral("Premere START o F5 per iniziare"));
    QCOMPARE(s.opa.requestCount() + s.rpm.requestCount(), 0);
}

void TestFormDisplayGasAuto::noCounterRow()
{
    ScreenStation s;
    REQUIRE_SIMS(s);
    s.addRow("OPA", s.opa.portPath());
    auto screen = s.makeScreen();

    CHECKED(ScreenStation::showAndActivate(*screen));

    QCOMPARE(s.messages, QStringList({"Nessun Contagiri configurato"}));
    QVERIFY(!startEnabled(*screen));
    // The prompt stays on the opacimeter's connection message and no battery reading is sent. Only
    // "ID" reaches the opacimeter.
    QCOMPARE(message(*screen), QStringLiteral("Connessione opacimetro in corso..."));
    QCOMPARE(lampsShown(*screen).size(), 4);
    QCOMPARE(commandsOf(s.opa), QByteArrayList({"ID"}));   // no battery reading
}

void TestFormDisplayGasAuto::activationTellsItsOutcome_data()
{
    QTest::addColumn<QStringList>("rows");   // the register's instrument rows
    QTest::addColumn<bool>("opacimeterSilent");
    QTest::addColumn<bool>("counterSilent");
    QTest::addColumn<bool>("opacimeterSpeed");   // contagiriinterno
    QTest::addColumn<QString>("told");
    const QStringList both{"OPA", "RPM"};
    // Each row is a register layout plus which simulators are silent. The row expects exactly one
    // log line starting "connection:".
    QTest::newRow("no opacimeter row") << QStringList{"RPM"} << false << false << false
                                       << "connection: no opacimeter configured";
    QTest::newRow("opacimeter silent") << both << true << false << false << "connection: opacimeter not connected";
    QTest::newRow("no counter row") << QStringList{"OPA"} << false << false << false
                                    << "connection: opacimeter connected, no counter configured";
    QTest::newRow("counter silent") << both << false << true << false
                                    << "connection: opacimeter connected, counter not connected: the engine speed typed";
    QTest::newRow("both connected") << both << false << false << false
                                    << "connection: opacimeter and counter connected";
    QTest::newRow("the opacimeter's engine speed") << QStringList{"OPA"} << false << false << true
                                                   << "connection: opacimeter connected, the engine speed from the "
                                                      "opacimeter";
}

// With "kestrova.test" at info, the log says in one line how the activation ended.
void TestFormDisplayGasAuto::activationTellsItsOutcome()
{
    QFETCH(QStringList, rows);
    QFETCH(bool, opacimeterSilent);
    QFETCH(bool, counterSilent);
    QFETCH(bool, opacimeterSpeed);
    QFETCH(QString, told);
    ScreenStation s;
    REQUIRE_SIMS(s);
    for (const QString& kind : rows)
        s.addRow(kind.toLatin1().constData(), kind == QLatin1String("OPA") ? s.opa.portPath() : s.rpm.portPath());
    // The row's flags decide, for each simulator, whether it answers.
    silence(s.opa, opacimeterSilent);
    silence(s.rpm, counterSilent);
    auto screen = s.makeScreen();
    screen->contagiriinterno = opacimeterSpeed;
    // This enables info output for the "kestrova.test" category while the test runs. The capture
    // collects what is logged meanwhile.
    const ScopedLogRules rules(QStringLiteral("kestrova.test.info=true"));
    const LogCapture log;

    CHECKED(ScreenStation::showAndActivate(*screen));

    // The filter keeps only the outcome lines, so other info lines from the activation do not
    // affect the comparison.
    QCOMPARE(log.messages("kestrova.test").filter(QStringLiteral("connection:")), QStringList{told});
}

void TestFormDisplayGasAuto::internalEngineSpeed()
{
    ScreenStation s;
    REQUIRE_SIMS(s);
    s.addRow("OPA", s.opa.portPath());   // no counter row is needed
    auto screen = s.makeScreen();
    // With contagiriinterno the speed comes from the opacimeter. No counter row is needed and no
    // error is raised.
    screen->contagiriinterno = true;

    CHECKED(ScreenStation::showAndActivate(*screen));

    QVERIFY(s.messages.isEmpty());
    QVERIFY(startEnabled(*screen));
    QCOMPARE(combo(*screen), QStringLiteral("AUTOMATICO"));
    QCOMPARE(lampsShown(*screen), QStringList({"TXOPA", "RXOPA"}));
    QCOMPARE(s.rpm.requestCount(), 0);

    // Picking AUTOMATICO here sends nothing to the counter simulator. Picking MANUALE only
    // switches the tag to 1.
    pick(*screen, 0);
    QCOMPARE(engineSpeedTag(*screen), 0);
    QCOMPARE(s.rpm.requestCount(), 0);
    QVERIFY(s.messages.isEmpty());
    pick(*screen, 1);
    QCOMPARE(engineSpeedTag(*screen), 1);
    QCOMPARE(lampsShown(*screen), QStringList({"TXOPA", "RXOPA"}));
}

void TestFormDisplayGasAuto::emptyExpiryInTheAnswers()
{
    ScreenStation s;
    REQUIRE_SIMS(s);
    for (InstrumentSim* sim : {&s.opa, &s.rpm}) {
        InstrumentSim::Values v = sim->values();
        // An empty expiry answer is handled differently for the two instruments. The opacimeter's
        // date becomes zero, while the counter keeps the expiry read from the register.
        v.DATASCAD.clear();
        sim->setValues(v);
    }
    auto screen = s.connectedScreen();
    RETURN_IF_FAILED();

    QCOMPARE(screen->DATIOPACIMENTRO.DATASCADENZA, 0.0);   // the zero date
    QCOMPARE(screen->DATICONTAGIRI.DATASCADENZA, dateValue(QDate(2014, 3, 5)));   // the register's
}

void TestFormDisplayGasAuto::pickingAutomaticReconnectsTheCounter_data()
{
    QTest::addColumn<bool>("answersNow");
    QTest::newRow("the counter answers now") << true;
    QTest::newRow("the counter is still silent") << false;
}

void TestFormDisplayGasAuto::pickingAutomaticReconnectsTheCounter()
{
    QFETCH(bool, answersNow);
    ScreenStation s;
    REQUIRE_SIMS(s);
    silence(s.rpm);
    auto screen = s.connectedScreen();
    RETURN_IF_FAILED();
    QCOMPARE(combo(*screen), QStringLiteral("MANUALE"));
    // After the silent first activation this is the register's identity, kept to prove that
    // reconnecting does not overwrite it.
    const TDATIAPPA registerIdentity = screen->DATICONTAGIRI;

    silence(s.rpm, !answersNow);
    pick(*screen, 0);

    QVERIFY(s.messages.isEmpty());
    // The first four requests belong to the failed first activation (one plus three retries).
    // After the pick, one "ID" is expected when the counter answers and four when it stays silent.
    QCOMPARE(commandsOf(s.rpm).mid(4), QByteArrayList(answersNow ? 1 : 4, "ID"));
    // Reconnecting keeps the link's 3000 ms timeout.
    QCOMPARE(screen->CONNECTRPM->MilliSecTimeOut(), 3000);
    if (answersNow) {
        QCOMPARE(message(*screen), QStringLiteral("Premere START per iniziare"));
        QCOMPARE(combo(*screen), QStringLiteral("AUTOMATICO"));
        QCOMPARE(engineSpeedTag(*screen), 0);
        QCOMPARE(lampsShown(*screen).size(), 4);
    } else {
        QCOMPARE(message(*screen), QStringLiteral("Connessione contagiri in corso..."));
        QCOMPARE(combo(*screen), QStringLiteral("MANUALE"));
        QCOMPARE(engineSpeedTag(*screen), 1);
        QCOMPARE(lampsShown(*screen), QStringList({"TXOPA", "RXOPA"}));
    }
    // The identity is not read again.
    QCOMPARE(screen->DATICONTAGIRI.MARCA, registerIdentity.MARCA);

    // Picking "MANUALE" leaves the link alone.
    const int requests = s.rpm.requestCount();
    // The request count is taken first, so the check after the pick proves that MANUALE sends
    // nothing.
    pick(*screen, 1);
    QCOMPARE(engineSpeedTag(*screen), 1);
    QCOMPARE(lampsShown(*screen), QStringList({"TXOPA", "RXOPA"}));
    QCOMPARE(s.rpm.requestCount(), requests);
}

void TestFormDisplayGasAuto::batteryFromTheOpacimeter_data()
{
    QTest::addColumn<QByteArray>("millivolts");
    QTest::addColumn<int>("percent");
    // The expected values rise in a straight line from 0 at 10500 mV to 100 at 12500 mV, clamped
    // at both ends. For 12000 mV: (12000 - 10500) / 2000 * 100 = 75. An answer that is no number
    // reads 0.
    QTest::newRow("10.0 V") << QByteArray("10000") << 0;
    QTest::newRow("10.5 V") << QByteArray("10500") << 0;
    QTest::newRow("11.5 V") << QByteArray("11500") << 50;
    QTest::newRow("12.0 V") << QByteArray("12000") << 75;
    QTest::newRow("12.5 V") << QByteArray("12500") << 100;
    QTest::newRow("13.0 V") << QByteArray("13000") << 100;
    QTest::newRow("no number") << QByteArray("x") << 0;
}

void TestFormDisplayGasAuto::batteryFromTheOpacimeter()
{
    QFETCH(QByteArray, millivolts);
    QFETCH(int, percent);
    ScreenStation s;
    REQUIRE_SIMS(s);
    s.addRow("OPA", s.opa.portPath());
    auto screen = s.makeScreen();
    // The opacimeter-only setup avoids depending on a counter for this check.
    screen->contagiriinterno = true;
    CHECKED(ScreenStation::showAndActivate(*screen));

    // The answer is changed after activation, so the bar reflects this explicit read and not the
    // one made during connection.
    s.opa.setAnswer("@RD", batteryAnswer(millivolts));
    screen->LEGGISTATOOPACIMETRO();

    QCOMPARE(battery(*screen), percent);
    QCOMPARE(commandsOf(s.opa).last(), QByteArray("@RD"));
}

void TestFormDisplayGasAuto::oilTemperature_data()
{
    QTest::addColumn<int>("device");
    QTest::addColumn<QByteArray>("command");
    QTest::addColumn<QByteArrayList>("answer");
    QTest::addColumn<QString>("expected");
    // The device index picks the command: 0 is VE, whose temperature is the second field; 1 is TP;
    // 2 is TO. Four digits get a point before the last one ("0853" becomes "085.3"). Other forms
    // are kept as received.
    QTest::newRow("VE: four digits are tenths") << 0 << QByteArray("VE") << QByteArrayList{"900", "0853"} << "085.3";
    QTest::newRow("VE: three digits kept") << 0 << QByteArray("VE") << QByteArrayList{"900", "853"} << "853";
    QTest::newRow("TP: a point kept") << 1 << QByteArray("TP") << QByteArrayList{"85.3"} << "85.3";
    QTest::newRow("TO: a comma kept") << 2 << QByteArray("TO") << QByteArrayList{"85,3"} << "85,3";
    QTest::newRow("TO: four digits") << 2 << QByteArray("TO") << QByteArrayList{"1200"} << "120.0";
}

void TestFormDisplayGasAuto::oilTemperature()
{
    QFETCH(int, device);
    QFETCH(QByteArray, command);
    QFETCH(QByteArrayList, answer);
    QFETCH(QString, expected);
    ScreenStation s;
    REQUIRE_SIMS(s);
    // This chooses which counter device is asked for the oil temperature.
    s.setModContagiri(device);
    s.rpm.setAnswer(command, answer);
    auto screen = s.connectedScreen();
    RETURN_IF_FAILED();

    QString tempOlio;
    QVERIFY(screen->VALORI_TEMPERATURA(tempOlio));
    QCOMPARE(tempOlio, expected);
    QCOMPARE(commandsOf(s.rpm).last(), command);

    // Once the counter is silent the read fails and the text becomes "00.0", not the previous
    // value.
    silence(s.rpm);
    QVERIFY(!screen->VALORI_TEMPERATURA(tempOlio));
    QCOMPARE(tempOlio, QStringLiteral("00.0"));
}

void TestFormDisplayGasAuto::unknownOilDeviceAsksNothing_data()
{
    QTest::addColumn<int>("device");
    // Only device indexes 0 to 2 have a command. Any other index returns false and writes "00.0"
    // without sending a request.
    QTest::newRow("-1 (nothing chosen)") << -1;
    QTest::newRow("3") << 3;
}

void TestFormDisplayGasAuto::unknownOilDeviceAsksNothing()
{
    QFETCH(int, device);
    ScreenStation s;
    REQUIRE_SIMS(s);
    s.setModContagiri(device);
    auto screen = s.connectedScreen();
    RETURN_IF_FAILED();
    const int requests = s.rpm.requestCount();

    QString tempOlio = QStringLiteral("unchanged");
    QVERIFY(!screen->VALORI_TEMPERATURA(tempOlio));
    QCOMPARE(tempOlio, QStringLiteral("00.0"));
    QCOMPARE(s.rpm.requestCount(), requests);
}

void TestFormDisplayGasAuto::engineSpeedFromTheCounter()
{
    ScreenStation s;
    REQUIRE_SIMS(s);
    InstrumentSim::Values v = s.rpm.values();
    // The speed text is returned as received, leading zero included, and is read with the VA
    // command.
    v.MISURA = "0850";
    s.rpm.setValues(v);
    auto screen = s.connectedScreen();
    RETURN_IF_FAILED();

    QString giri;
    QVERIFY(screen->VALORI_CONTAGIRI(giri));
    QCOMPARE(giri, QStringLiteral("0850"));
    QCOMPARE(commandsOf(s.rpm).last(), QByteArray("VA"));

    // Answered, but with no number for a speed: as no answer.
    for (const QByteArray& garbled : {QByteArray("?#x!"), QByteArray()}) {
        v.MISURA = garbled;
        s.rpm.setValues(v);
        giri = QStringLiteral("unchanged");
        QVERIFY2(!screen->VALORI_CONTAGIRI(giri), garbled.constData());
        // A garbled or empty speed gives false and "0000", the same as a counter that does not
        // answer.
        QCOMPARE(giri, QStringLiteral("0000"));
    }

    silence(s.rpm);
    QVERIFY(!screen->VALORI_CONTAGIRI(giri));
    QCOMPARE(giri, QStringLiteral("0000"));
}

void TestFormDisplayGasAuto::lampsFollowTheLinks_data()
{
    QTest::addColumn<int>("handler");
    QTest::addColumn<QString>("lamp");
    QTest::addColumn<QString>("picture");
    // Each row's index selects the same position in the handlers table below, so the two lists
    // must stay in the same order. For the counter, the two receive events set the pictures the
    // other way round from the opacimeter's.
    const char* rows[][3] = {
        {"CONNECTOPACommandSending", "TXOPA", "verde.png"}, {"CONNECTOPACommandSend", "TXOPA", "rosso.png"},
        {"CONNECTOPAComReceiveData", "RXOPA", "verde.png"}, {"CONNECTOPACommandReceive", "RXOPA", "rosso.png"},
        {"CONNECTRPMCommandSending", "TXRPM", "verde.png"}, {"CONNECTRPMCommandSend", "TXRPM", "rosso.png"},
        {"CONNECTRPMComReceiveData", "RXRPM", "rosso.png"}, {"CONNECTRPMCommandReceive", "RXRPM", "verde.png"},
    };
    int i = 0;
    for (const auto& row : rows)
        QTest::newRow(row[0]) << i++ << QString::fromLatin1(row[1]) << QString::fromLatin1(row[2]);
}

void TestFormDisplayGasAuto::lampsFollowTheLinks()
{
    QFETCH(int, handler);
    QFETCH(QString, lamp);
    QFETCH(QString, picture);
    ScreenStation s;
    auto screen = s.makeScreen();
    // The lamp starts with the opposite picture, so the final check proves that the handler
    // changed it.
    const QString other = picture == QLatin1String("verde.png") ? QStringLiteral("rosso.png")
                                                                : QStringLiteral("verde.png");
    auto* target = child<LampButton>(*screen, qPrintable(lamp));
    // The preset has an empty pixmap, so a non-null picture afterwards shows that the handler
    // loaded one.
    target->setPicture(other, QPixmap());

    // Plain functions rather than member pointers: GCC's sanitizer build takes
    // a member pointer picked from a table for one that may be uninitialised.
    using Handler = void (*)(TFORMDISPLAYGASAUTO&);
    const Handler handlers[] = {
        [](TFORMDISPLAYGASAUTO& f) { f.CONNECTOPACommandSending(); },
        [](TFORMDISPLAYGASAUTO& f) { f.CONNECTOPACommandSend(); },
        [](TFORMDISPLAYGASAUTO& f) { f.CONNECTOPAComReceiveData(); },
        [](TFORMDISPLAYGASAUTO& f) { f.CONNECTOPACommandReceive(); },
        [](TFORMDISPLAYGASAUTO& f) { f.CONNECTRPMCommandSending(); },
        [](TFORMDISPLAYGASAUTO& f) { f.CONNECTRPMCommandSend(); },
        [](TFORMDISPLAYGASAUTO& f) { f.CONNECTRPMComReceiveData(); },
        [](TFORMDISPLAYGASAUTO& f) { f.CONNECTRPMCommandReceive(); },
    };
    handlers[handler](*screen);

    QCOMPARE(target->pictureName(), picture);
    QVERIFY(!target->picture().isNull());
}

void TestFormDisplayGasAuto::lampsAfterTheExchanges()
{
    ScreenStation s;
    REQUIRE_SIMS(s);
    s.opa.setAnswer("@RD", batteryAnswer("12500"));
    auto screen = s.connectedScreen();
    RETURN_IF_FAILED();

    // Each link raised its events: the last picture of each lamp tells.
    QCOMPARE(child<LampButton>(*screen, "TXOPA")->pictureName(), QStringLiteral("rosso.png"));
    QCOMPARE(child<LampButton>(*screen, "RXOPA")->pictureName(), QStringLiteral("rosso.png"));
    QCOMPARE(child<LampButton>(*screen, "TXRPM")->pictureName(), QStringLiteral("rosso.png"));
    QCOMPARE(child<LampButton>(*screen, "RXRPM")->pictureName(), QStringLiteral("verde.png"));
}

void TestFormDisplayGasAuto::messageLine()
{
    ScreenStation s;
    auto screen = s.makeScreen();
    // The first argument is null, and the text still reaches the message line.
    screen->VISUALIZZA_MESSAGGIO(nullptr, QStringLiteral("Autozero in corso..."));
    QCOMPARE(message(*screen), QStringLiteral("Autozero in corso..."));
}

void TestFormDisplayGasAuto::openedModallyAndLeftWithEsc()
{
    ScreenStation s;
    REQUIRE_SIMS(s);
    // The opening runs through openTestScreen, with both rows registered and the tables open, as
    // in the running program.
    s.addBothRows();
    s.openTables();
    TestScreenInputs inputs;
    inputs.PROTOCOLLO = QStringLiteral("AB123456");
    inputs.TIPOVEICOLO = QStringLiteral("A");
    inputs.veicoloinesame.TIPOALIMENT1 = QStringLiteral("DIESEL TURBO COMPRESSO");
    inputs.LIMITETOLIO = QStringLiteral("60");
    inputs.LIMITEK = 2.5;

    QString limitShown, fuelShown, protocol;
    bool activated = false;
    // Activation runs inside the showing; the operator acts once it has ended.
    whenOpens<TFORMDISPLAYGASAUTO>(
        [&](TFORMDISPLAYGASAUTO& screen) {
            activated = true;
            limitShown = child<LbStaticText>(screen, "labelLimiteK")->caption();
            fuelShown = child<LbStaticText>(screen, "LbStaticText5")->caption();
            protocol = screen.PROTOCOLLO;
            // The test is marked as ended before Escape is pressed, and openTestScreen is then
            // expected to report true.
            screen.provaopaterminata = true;
            QTest::keyClick(screen.windowHandle(), Qt::Key_Escape);
        },
        [](TFORMDISPLAYGASAUTO& screen) {
            return message(screen) == QLatin1String("Premere START o F5 per iniziare");
        });
    const bool finished = openTestScreen(s.state, s.dm, inputs);

    QVERIFY(activated);
    QVERIFY(finished);
    QCOMPARE(limitShown, QStringLiteral("2.5"));
    // The inputs reach the screen: LIMITEK 2.5 is shown as "2.5", and "DIESEL TURBO COMPRESSO" as
    // "DIESEL TURBO".
    QCOMPARE(fuelShown, QStringLiteral("DIESEL TURBO"));
    QCOMPARE(protocol, inputs.PROTOCOLLO);
    // Activated once: one "ID" to each instrument.
    QCOMPARE(commandsOf(s.opa).count("ID"), 1);
    QCOMPARE(commandsOf(s.rpm).count("ID"), 1);
    // The screen and its links are gone: the ports are closed again.
    for (const QWidget* w : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<const TFORMDISPLAYGASAUTO*>(w));
}

// QTEST_MAIN creates the application and runs every slot. The .moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestFormDisplayGasAuto)
#include "tst_FormDisplayGasAuto.moc"
