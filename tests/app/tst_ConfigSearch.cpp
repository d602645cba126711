// "Ricerca Apparecchiatura" and "Prova Impostazione" against simulated
// instruments on pseudo-terminals, among listed ports that do not exist.
#include "config_support.h"

#include "BusyIndicator.h"
#include "CheckedHelpers.h"
#include "MctcFrame.h"
#include "Preconditions.h"
#include "Timebase.h"

#include <QLabel>
#include <QtTest>

// Each test slot builds a ConfigStation and, through visitConfiguration or a form of its own,
// presses the configuration screen's search or settings-test buttons. It then checks the screen's
// fields, the search window, the frames each simulator received, the message boxes raised and the
// database tables.
class TestConfigSearch : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void searchFindsTheOpacimeterAmongAbsentPorts();
    void searchOfTheCounterAsksAtAddressOne();
    // QtTest runs the slot that follows once for each row this _data slot adds, fetching the
    // columns by name with QFETCH.
    void identitiesFoundAreDroppedByEscAndKeptByConfirm_data();
    void identitiesFoundAreDroppedByEscAndKeptByConfirm();
    void annullaRicercaStopsAfterThePortInHand();
    void leavingDuringASearchStopsItAndLeavesOnceItHasEnded_data();
    void leavingDuringASearchStopsItAndLeavesOnceItHasEnded();
    void searchFindingNothingJustCloses();
    void searchWindowGoesAlsoWhenAnErrorEscapes();
    void counterSettingsTestAtAddressThree();
    void opacimeterSettingsTestUsesAddressOneAt9600();
    void expiryThatIsNoDateShowsTheZeroDate();
    void refusedIdentityIsShownNeverEmpty();
};

namespace {

// The simulator's identity as the screen must show it.
void expectIdentity(QWidget& form, const char* suffix, const InstrumentSim& sim)
{
    // The field name is the stem plus the suffix, so "MARCA" with suffix "GAS" reads the line edit
    // named "MARCAGAS".
    const InstrumentSim::Values v = sim.values();
    auto field = [&](const char* name) {
        return control<QLineEdit>(form, (QByteArray(name) + suffix).constData())->text();
    };
    QCOMPARE(field("MARCA"), QString::fromLatin1(v.MARCA));
    QCOMPARE(field("MODELLO"), QString::fromLatin1(v.MODELLO));
    QCOMPARE(field("NUMSERIE"), QString::fromLatin1(v.NUMSERIE));
    QCOMPARE(field("OMOLOGAZIONE"), QString::fromLatin1(v.NUMOMOLOG));
    // The simulator gives the expiry as eight digits, day, month, year: "31122026" parses to 31
    // December 2026 and is expected on screen as "31/12/2026".
    const QDate expiry = QDate::fromString(QString::fromLatin1(v.DATASCAD), "ddMMyyyy");
    QCOMPARE(field("DATASCADENZA"), expiry.toString("dd/MM/yyyy"));
}

// The search window's texts, in the order they were shown.
struct WindowTexts {
    // Wraps the link's OnRicercaSeriale handler rather than replacing it. It must be built before
    // the search button is clicked, since it records only the reports made after the swap.
    explicit WindowTexts(TFORMCONFIGURAZIONE& form, TFORMRICERCASERIALE& window)
    {
        auto screenHandler = form.CONNECTAPPA1->OnRicercaSeriale;
        form.CONNECTAPPA1->OnRicercaSeriale = [this, screenHandler, &window](TCONNECTAPPA* link, int state,
                                                                             const QString& port,
                                                                             const QString& baud,
                                                                             const QString& address) {
            // The screen's own handler runs first, so TESTO already holds the text for this report
            // when it is recorded.
            screenHandler(link, state, port, baud, address);
            texts << window.TESTO->text();
            // Both flags are ANDed on every report: a single report seen with the window hidden,
            // or the progress not turning, leaves the flag false for the rest of the search.
            shown = shown && window.isVisible();
            spinning = spinning && window.AdvCircularProgress1->isTurning();
            // Lets a test act in the middle of a search, from inside the report for a chosen state
            // and port.
            if (onState)
                onState(state, port);
        };
    }
    QStringList texts;
    bool shown = true;
    bool spinning = true;
    std::function<void(int, const QString&)> onState;
};

// When the simulator cannot start, the case goes to QSKIP_UNLESS_REQUIRED with kNoPseudoTerminal.
// The expansion is a bare if statement, so it is used as a statement on its own line.
#define START_OR_SKIP(sim)                                                                                   \
    if (!(sim).start())                                                                                      \
    QSKIP_UNLESS_REQUIRED(kestrova_test::kNoPseudoTerminal)

} // namespace

void TestConfigSearch::searchFindsTheOpacimeterAmongAbsentPorts()
{
    InstrumentSim opacimeter("OPA");
    START_OR_SKIP(opacimeter);
    ConfigStation s;
    ListedPorts ports;
    // The list is absent, absent, simulator, absent, so two failing ports are tried before the
    // instrument answers; only the first absent name is kept, for the opening texts.
    const QString absent = ports.addAbsent();
    ports.addAbsent();
    const QString simPort = ports.addSim(opacimeter);
    ports.addAbsent();
    // Only after publishing can the search see the listed ports.
    ports.publish();

    visitConfiguration(s, [&](TFORMCONFIGURAZIONE& form) {
        WindowTexts window(form, s.searchWindow);
        // The click returns once the search has ended, which is why busy is already false on the
        // next line.
        clickButton(form, "LbButton6");
        QVERIFY(!form.busy());
        QVERIFY(window.shown);
        QVERIFY(window.spinning);
        // The first three texts belong to the first absent port: setting it, opening it, and the
        // failed opening, compared as the program writes them.
        QCOMPARE(window.texts.mid(0, 3), QStringList({"Settaggio porta " + absent + " in corso...",
                                                       "Apertura della porta " + absent + " in corso...",
                                                       "Apertura della " + absent + " non riusita"}));
        QCOMPARE(window.texts.last(), "Apparecchiatura trovata sulla porta " + simPort);
        QCOMPARE(s.searchWindow.TESTO->text(), "Apparecchiatura trovata sulla porta " + simPort);
        // Once the instrument is found, the window is hidden and its link released.
        QVERIFY(!s.searchWindow.isVisible());
        QCOMPARE(s.searchWindow.link(), nullptr);
        CHECKED(expectIdentity(form, "GAS", opacimeter));
        // The port found is shown in the window only.
        QCOMPARE(control<QComboBox>(form, "CBPORTAGAS")->currentText(), "COM1");
        // The search leaves the port it found closed.
        QVERIFY(!form.CONNECTAPPA1->Comport().Connected());
        clickButton(form, "ANNULLABTN");
    });
    // The only box raised is the data-received notice.
    QCOMPARE(s.boxes.size(), 1);
    QCOMPARE(s.boxes[0].text, "Dati Ricevuti");
    // Once by the search, once more on the port found.
    QCOMPARE(opacimeter.requests(), QByteArrayList(2, mctc::frame({"OPA", "1", "ID"})));
    // The search writes COM.log and OPA.log in the program folder.
    QVERIFY(QFile::exists(s.station.programDir() + "/COM.log"));
    QVERIFY(QFile::exists(s.station.programDir() + "/OPA.log"));
}

void TestConfigSearch::searchOfTheCounterAsksAtAddressOne()
{
    InstrumentSim counter("RPM", "1");
    START_OR_SKIP(counter);
    ConfigStation s;
    // The database gives the counter address 3, yet the search asks at address 1, as the frames
    // checked below show.
    s.sql("UPDATE Apparecchiature SET NUMAPPA = '3' WHERE TIPOFILE = 'RPM'");
    ListedPorts ports;
    ports.addAbsent();
    ports.addSim(counter);
    ports.publish();
    visitConfiguration(s, [&](TFORMCONFIGURAZIONE& form) {
        clickButton(form, "LbButton7");
        CHECKED(expectIdentity(form, "RPM", counter));
        // The counter's search fills only the RPM fields; the opacimeter's make keeps its loaded
        // value.
        QCOMPARE(control<QLineEdit>(form, "MARCAGAS")->text(), "Marca A");
        clickButton(form, "ANNULLABTN");
    });
    QCOMPARE(counter.requests(), QByteArrayList(2, mctc::frame({"RPM", "1", "ID"})));
}

void TestConfigSearch::identitiesFoundAreDroppedByEscAndKeptByConfirm_data()
{
    QTest::addColumn<bool>("confirm");
    QTest::addColumn<bool>("overTheColumns");
    QTest::newRow("Esc") << false << false;
    QTest::newRow("Conferma") << true << false;
    // The instrument's own texts may be longer than the columns declare (35
    // and 20): they are not refused, nor cut.
    QTest::newRow("Conferma, longer than the columns") << true << true;
}

void TestConfigSearch::identitiesFoundAreDroppedByEscAndKeptByConfirm()
{
    QFETCH(bool, confirm);
    QFETCH(bool, overTheColumns);
    InstrumentSim opacimeter("OPA");
    START_OR_SKIP(opacimeter);
    // Longer texts than the columns declare, used to show they are saved whole.
    if (overTheColumns) {
        InstrumentSim::Values v = opacimeter.values();
        v.MARCA = "Strumenti di Misura per Revisioni Veicolari Srl";
        v.NUMOMOLOG = "OM-2013-MCTC-0001-OPA-9";
        opacimeter.setValues(v);
    }
    ConfigStation s;
    ListedPorts ports;
    ports.addSim(opacimeter);
    ports.publish();
    // A snapshot of every table, to prove that Esc leaves the database untouched.
    const QString before = s.tables();
    visitConfiguration(s, [&](TFORMCONFIGURAZIONE& form) {
        clickButton(form, "LbButton6");
        QCOMPARE(control<QLineEdit>(form, "MARCAGAS")->text(), QString::fromLatin1(opacimeter.values().MARCA));
        if (confirm)
            clickButton(form, "OKBTN");
        else
            pressEsc(form);
    });
    // After Conferma the saved make and homologation equal the simulator's texts in full, joined
    // by "|".
    if (confirm) {
        QCOMPARE(s.boxes.size(), 1);
        QCOMPARE(s.boxes[0].text, "Dati Ricevuti");
        QCOMPARE(s.sql("SELECT MARCA || '|' || NUMOMOLOGA FROM Apparecchiature WHERE TIPOFILE = 'OPA'").toString(),
                 QString::fromLatin1(opacimeter.values().MARCA + "|" + opacimeter.values().NUMOMOLOG));
    } else
        QCOMPARE(s.tables(), before);
}

// A silent port costs two unanswered writes: on the fake clock they pass at once.
void TestConfigSearch::annullaRicercaStopsAfterThePortInHand()
{
    // Five silent simulators, then one that answers last; names keeps the silent ports in listing
    // order.
    std::vector<std::unique_ptr<InstrumentSim>> silent;
    InstrumentSim::Script quiet;
    quiet.silent = true;
    ListedPorts ports;
    QStringList names;
    for (int i = 0; i < 5; ++i) {
        // Held through unique_ptr, so each simulator stays at one address while the vector grows.
        silent.push_back(std::make_unique<InstrumentSim>("OPA"));
        START_OR_SKIP(*silent.back());
        silent.back()->setScript(quiet);
        names << ports.addSim(*silent.back());
    }
    InstrumentSim opacimeter("OPA");
    START_OR_SKIP(opacimeter);
    ports.addSim(opacimeter);
    ports.publish();
    ConfigStation s;
    FakeTimebase clock;
    ScopedTimebase useClock(clock);

    QStringList texts;
    visitConfiguration(s, [&](TFORMCONFIGURAZIONE& form) {
        WindowTexts window(form, s.searchWindow);
        // On the report with state 2 for the second silent port, the test tries the other buttons
        // and then presses the window's LbButton1.
        window.onState = [&](int state, const QString& port) {
            if (state != 2 || port != names[1])
                return;
            // Meanwhile the other instrument buttons do nothing.
            clickButton(form, "LbButton8");
            clickButton(form, "LbButton7");
            // LbButton8 opened no link while the search was running.
            QCOMPARE(form.CONNECTGAS, nullptr);
            QTest::mouseClick(s.searchWindow.LbButton1, Qt::LeftButton);
        };
        clickButton(form, "LbButton6");
        texts = window.texts;
        // The search ends on the port in hand, reporting it as not found, and the make field keeps
        // its loaded value.
        QCOMPARE(window.texts.last(), "Apparecchiatura non trovata sulla porta " + names[1]);
        QVERIFY(!s.searchWindow.isVisible());
        QCOMPARE(control<QLineEdit>(form, "MARCAGAS")->text(), "Marca A");
        QVERIFY(!form.busy());
        clickButton(form, "ANNULLABTN");
    });
    QVERIFY(s.boxes.isEmpty());
    // The later ports were never tried.
    for (const QString& text : std::as_const(texts))
        for (int i = 2; i < 5; ++i)
            QVERIFY2(!text.contains(names[i]), qPrintable(text));
    // The answering opacimeter, listed last, received no request at all.
    QCOMPARE(opacimeter.requestCount(), 0);
}

void TestConfigSearch::leavingDuringASearchStopsItAndLeavesOnceItHasEnded_data()
{
    QTest::addColumn<QString>("leaveBy");
    // An empty leaveBy means leaving by the Esc key instead of a button.
    QTest::newRow("Esc") << QString();
    QTest::newRow("Annulla") << QStringLiteral("ANNULLABTN");
    // The typed make is saved; the port the search had in hand is not asked.
    QTest::newRow("Conferma") << QStringLiteral("OKBTN");
}

void TestConfigSearch::leavingDuringASearchStopsItAndLeavesOnceItHasEnded()
{
    QFETCH(QString, leaveBy);
    InstrumentSim silent("OPA");
    START_OR_SKIP(silent);
    InstrumentSim::Script quiet;
    quiet.silent = true;
    silent.setScript(quiet);
    InstrumentSim opacimeter("OPA");
    START_OR_SKIP(opacimeter);
    ListedPorts ports;
    const QString silentPort = ports.addSim(silent);
    ports.addSim(opacimeter);
    ports.publish();
    ConfigStation s;
    const QString before = s.tables();
    FakeTimebase clock;
    ScopedTimebase useClock(clock);

    // Set from inside the visit, to be checked once the screen has closed.
    bool searchEnded = false;
    bool leftBeforeTheEnd = false;
    const int result = visitConfiguration(s, [&](TFORMCONFIGURAZIONE& form) {
        WindowTexts window(form, s.searchWindow);
        window.onState = [&](int state, const QString& port) {
            // The leaving happens while the silent port is in hand, in the middle of the search.
            if (state == 2 && port == silentPort) {
                if (leaveBy.isEmpty())
                    pressEsc(form);
                else
                    clickButton(form, leaveBy.toLatin1().constData());
                // True only if the form had already left its modal loop right after the leaving;
                // it must stay false, because the screen closes only after the search ends.
                leftBeforeTheEnd = !form.inModalLoop();
            }
        };
        typeInto(control<QLineEdit>(form, "MARCAGAS"), "Cambiata");
        clickButton(form, "LbButton6");
        // Read after the search button's click returns, to show the search had finished.
        searchEnded = !form.busy() && !s.searchWindow.isVisible();
    });
    const bool confirmed = leaveBy == QLatin1String("OKBTN");
    // Conferma closes with mrOk; Esc and Annulla close with mrCancel.
    QCOMPARE(result, int(confirmed ? mrOk : mrCancel));
    QVERIFY(searchEnded);
    QVERIFY(!leftBeforeTheEnd);
    // The search stopped before reaching the second port, so its opacimeter was never asked.
    QCOMPARE(opacimeter.requestCount(), 0);
    QVERIFY(s.boxes.isEmpty());
    if (confirmed)
        QCOMPARE(s.sql("SELECT MARCA FROM Apparecchiature WHERE TIPOFILE = 'OPA'").toString(), QStringLiteral("Cambiata"));
    else
        QCOMPARE(s.tables(), before);
}

void TestConfigSearch::searchFindingNothingJustCloses()
{
    ConfigStation s;
    ListedPorts ports;
    // Two absent ports only, so the search ends without finding anything and raises no box.
    ports.addAbsent();
    ports.addAbsent();
    ports.publish();
    visitConfiguration(s, [&](TFORMCONFIGURAZIONE& form) {
        clickButton(form, "LbButton6");
        QVERIFY(!s.searchWindow.isVisible());
        QCOMPARE(control<QLineEdit>(form, "MARCAGAS")->text(), "Marca A");
        // A second search runs in full.
        const QString last = s.searchWindow.TESTO->text();
        s.searchWindow.TESTO->clear();
        clickButton(form, "LbButton6");
        QCOMPARE(s.searchWindow.TESTO->text(), last);
        clickButton(form, "ANNULLABTN");
    });
    QVERIFY(s.boxes.isEmpty());
}

void TestConfigSearch::searchWindowGoesAlsoWhenAnErrorEscapes()
{
    ConfigStation s;
    // The port list cannot be read, and its message box fails.
    ScopedPortSource unreadable([]() -> std::optional<QStringList> { return std::nullopt; });
    // Every message box now throws, so the report of the unreadable list fails as well.
    ScopedPromptHandler failing([](const PromptRequest&) -> QMessageBox::StandardButton {
        throw std::runtime_error("finestra non disponibile");
    });
    ScopedGeneralErrorReport errors;
    TFORMCONFIGURAZIONE form(s.state, s.dm, s.searchWindow);
    form.show();
    clickButton(form, "LbButton6");
    // The exception reaches the general error report with its message, and the search window and
    // link are still cleared.
    QCOMPARE(errors.reported, QStringList({"finestra non disponibile"}));
    QVERIFY(!s.searchWindow.isVisible());
    QCOMPARE(s.searchWindow.link(), nullptr);
    QVERIFY(!form.busy());
}

void TestConfigSearch::counterSettingsTestAtAddressThree()
{
    InstrumentSim counter("RPM", "3");
    START_OR_SKIP(counter);
    ConfigStation s;
    visitConfiguration(s, [&](TFORMCONFIGURAZIONE& form) {
        // The port is the simulator's own path, typed as the operator would, with address 3 and
        // speed 19200.
        typeInto(control<QComboBox>(form, "CBPORTARPM"), counter.portPath());
        typeInto(control<QLineEdit>(form, "INDIRIZZORPM"), "3");
        typeInto(control<QComboBox>(form, "velPorta"), "19200");
        clickButton(form, "LbButton9");
        CHECKED(expectIdentity(form, "RPM", counter));
        // The settings test releases its link once it is done.
        QCOMPARE(form.CONNECTRPM, nullptr);
        QVERIFY(!form.busy());
        clickButton(form, "ANNULLABTN");
    });
    // Exactly one identity request, addressed to 3.
    QCOMPARE(counter.requests(), QByteArrayList({mctc::frame({"RPM", "3", "ID"})}));
    // The frame's last three bytes are checked as well, ending with byte 0x03.
    QCOMPARE(counter.requests()[0].right(3), QByteArray("DD\x03"));
    QCOMPARE(s.boxes.size(), 1);
    QCOMPARE(s.boxes[0].text, "Dati Ricevuti");
}

void TestConfigSearch::opacimeterSettingsTestUsesAddressOneAt9600()
{
    InstrumentSim opacimeter("OPA");
    START_OR_SKIP(opacimeter);
    ConfigStation s;
    visitConfiguration(s, [&](TFORMCONFIGURAZIONE& form) {
        typeInto(control<QComboBox>(form, "CBPORTAGAS"), opacimeter.portPath());
        // The counter's address and an unparsable speed are typed, yet the opacimeter's request
        // goes to address 1 and no error is reported.
        typeInto(control<QLineEdit>(form, "INDIRIZZORPM"), "3");
        typeInto(control<QComboBox>(form, "velPorta"), "abc");
        clickButton(form, "LbButton8");
        CHECKED(expectIdentity(form, "GAS", opacimeter));
        clickButton(form, "ANNULLABTN");
    });
    QCOMPARE(opacimeter.requests(), QByteArrayList({mctc::frame({"OPA", "1", "ID"})}));
    QVERIFY(s.errors.reported.isEmpty());
}

void TestConfigSearch::expiryThatIsNoDateShowsTheZeroDate()
{
    InstrumentSim opacimeter("OPA");
    START_OR_SKIP(opacimeter);
    ConfigStation s;
    // One station across three visits: 31 February, an empty text and seven digits, none of which
    // is a date.
    for (const QByteArray& expiry : {QByteArray("31022013"), QByteArray(""), QByteArray("3112201")}) {
        InstrumentSim::Values v = opacimeter.values();
        v.DATASCAD = expiry;
        opacimeter.setValues(v);
        visitConfiguration(s, [&](TFORMCONFIGURAZIONE& form) {
            typeInto(control<QComboBox>(form, "CBPORTAGAS"), opacimeter.portPath());
            clickButton(form, "LbButton8");
            // Each invalid expiry shows 30/12/1899.
            QCOMPARE(control<QLineEdit>(form, "DATASCADENZAGAS")->text(), "30/12/1899");
            clickButton(form, "ANNULLABTN");
        });
    }
}

void TestConfigSearch::refusedIdentityIsShownNeverEmpty()
{
    InstrumentSim opacimeter("OPA");
    START_OR_SKIP(opacimeter);
    InstrumentSim::Script script;
    // A reply carrying code 7, which the screen refuses.
    script.cod = "7";
    opacimeter.setScript(script);
    ConfigStation s;
    visitConfiguration(s, [&](TFORMCONFIGURAZIONE& form) {
        typeInto(control<QComboBox>(form, "CBPORTAGAS"), opacimeter.portPath());
        clickButton(form, "LbButton8");
        // The refused identity leaves the fields with their loaded values.
        QCOMPARE(control<QLineEdit>(form, "MARCAGAS")->text(), "Marca A");
        clickButton(form, "ANNULLABTN");
    });
    QCOMPARE(s.boxes.size(), 1);
    // The box names the instrument, the request and the code, so its text is never empty.
    QCOMPARE(s.boxes[0].text, "OPA-(ID): COD 7");
}

// The moc include is needed because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(TestConfigSearch)
#include "tst_ConfigSearch.moc"
