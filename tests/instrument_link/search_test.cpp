// The port search over pseudo-terminals: a listed path that does not exist,
// a silent instrument and the simulated opacimeter.
#include "InstrumentSim.h"
#include "LibMctcNet.h"
#include "LogCapture.h"
#include "Preconditions.h"
#include "Prompter.h"
#include "SerialPortList.h"
#include "Timebase.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUuid>
#include <optional>

namespace {

// One OnRicercaSeriale call, plus the thread it arrived on. Equality and printing let whole event
// sequences be compared, and shown by gtest when they differ.
struct SearchEvent {
    int state;
    QString port;
    QString baud;
    QString address;
    bool onUiThread;
    bool operator==(const SearchEvent& o) const
    {
        return state == o.state && port == o.port && baud == o.baud && address == o.address
            && onUiThread == o.onUiThread;
    }
};

std::ostream& operator<<(std::ostream& out, const SearchEvent& e)
{
    return out << e.state << " " << e.port.toStdString() << " " << e.baud.toStdString() << " "
               << e.address.toStdString() << (e.onUiThread ? "" : " (worker)");
}

// True only on the thread that owns the application object, which is how the tests check that
// callbacks are delivered there.
bool onUiThread()
{
    return QThread::currentThread() == QCoreApplication::instance()->thread();
}

class PortSearch : public testing::Test {
protected:
    void SetUp() override
    {
        // The test is skipped when the simulators cannot get pseudo-terminals, unless the
        // precondition is marked required.
        if (!silent.start() || !opacimeter.start())
            GTEST_SKIP_UNLESS_REQUIRED(kestrova_test::kNoPseudoTerminal);
        InstrumentSim::Script quiet;
        // The silent simulator still counts requests, but does not answer them.
        quiet.silent = true;
        silent.setScript(quiet);
        // Unique names, since the serial layer locks ports by name; the
        // trailing digit gives the list order.
        const QString tag = QUuid::createUuid().toString(QUuid::Id128).left(8);
        // "missing" is never created, so opening it fails. The other two names are links to the
        // simulators' terminals.
        missing = dir.filePath("k" + tag + "-port1");
        silentPort = dir.filePath("k" + tag + "-port2");
        simPort = dir.filePath("k" + tag + "-port3");
        ASSERT_TRUE(QFile::link(silent.portPath(), silentPort));
        ASSERT_TRUE(QFile::link(opacimeter.portPath(), simPort));

        link.setStrumento("OPA");
        link.setVersioneMctc(100);
        link.setIndirizzo("1");
        link.setMaxTentativi(1);
        // These settings are where each search starts; the events below check that the baud rate
        // and address carry over to every port.
        link.Setta_porta("COM1", 9600);
        link.OnRicercaSeriale = [this](TCONNECTAPPA*, int state, const QString& port, const QString& baud,
                                       const QString& address) {
            events.push_back({state, port, baud, address, onUiThread()});
            if (onState)
                onState(state, port);
        };
        link.onErrore = [this](TCONNECTAPPA*, const QByteArray& text, quint8 type) {
            errors << text;
            errorTypes.push_back(type);
            // The flag stays true only if every error arrived on the user-interface thread.
            errorsOnUi = errorsOnUi && onUiThread();
        };
        link.OnCommandSending = [this](TCONNECTAPPA*, QByteArrayList&) { sendsOnUi = sendsOnUi && onUiThread(); };
        link.OnCommandSend = [this](TCONNECTAPPA*) {
            sendsOnUi = sendsOnUi && onUiThread();
            const QCursor* cursor = QGuiApplication::overrideCursor();
            // Records whether the wait cursor is overridden at the moment a command is sent.
            sawHourglass = sawHourglass || (cursor && cursor->shape() == Qt::WaitCursor);
        };
    }

    // Clears the list so it does not reach the next test.
    void TearDown() override { qunsetenv("KESTROVA_SERIAL_PORTS"); }

    // Lists the ports through KESTROVA_SERIAL_PORTS, leaving out the machine's own.
    std::unique_ptr<ScopedPortSource> listPorts(const QStringList& paths)
    {
        qputenv("KESTROVA_SERIAL_PORTS", paths.join(':').toLocal8Bit());
        const QString folder = dir.path();
        // For its lifetime, ScopedPortSource replaces the system list with one filtered to this
        // test's temporary folder.
        return std::make_unique<ScopedPortSource>([folder]() -> std::optional<QStringList> {
            QStringList ours;
            for (const QString& name : systemPortNames().value_or(QStringList()))
                if (name.startsWith(folder))
                    ours << name;
            return ours;
        });
    }

    std::vector<SearchEvent> eventsFor(const QString& port, const std::vector<int>& states) const
    {
        std::vector<SearchEvent> out;
        // Every expected event carries the fixture's 9600 baud and address "1", and arrives on the
        // user-interface thread.
        for (int s : states)
            out.push_back({s, port, "9600", "1", true});
        return out;
    }

    QTemporaryDir dir;
    InstrumentSim silent{"OPA"};
    InstrumentSim opacimeter{"OPA"};
    QString missing, silentPort, simPort;
    TCONNECTAPPA link;
    std::vector<SearchEvent> events;
    std::function<void(int, const QString&)> onState;
    QByteArrayList errors;
    std::vector<int> errorTypes;
    bool errorsOnUi = true;
    bool sendsOnUi = true;
    bool sawHourglass = false;
};

TEST_F(PortSearch, FindsTheOpacimeterAfterAMissingAndASilentPort)
{
    const auto ports = listPorts({simPort, missing, silentPort});
    link.setMilliSecTimeOut(3000);
    const QString found = link.cerca_seriale("", "");
    EXPECT_EQ(found, simPort);

    // The ports are visited as missing, silent, simulator even though simPort is listed first. A
    // port that cannot be opened ends in state 5, a silent one in 4, and the one that answers in
    // 3.
    std::vector<SearchEvent> expected = eventsFor(missing, {0, 1, 5});
    for (const SearchEvent& e : eventsFor(silentPort, {0, 1, 2, 4}))
        expected.push_back(e);
    for (const SearchEvent& e : eventsFor(simPort, {0, 1, 2, 3}))
        expected.push_back(e);
    EXPECT_EQ(events, expected);

    EXPECT_EQ(link.StatoRicercaSeriale(), 3);
    EXPECT_FALSE(link.StopRicerca);
    EXPECT_EQ(link.Comport().PortName(), prefixedPortName(simPort));
    EXPECT_TRUE(link.Comport().Connected());
    // The timeout of 3000 set above reads 1000 once the search is done.
    EXPECT_EQ(link.MilliSecTimeOut(), 1000);
    EXPECT_EQ(errors, QByteArrayList({"OPA-(): Impossibile aprire la porta " + prefixedPortName(missing).toLocal8Bit(),
                                      "OPA-(ID): Nessuna risposta dal comando"}));
    // Type 0 goes with the failed open, type 1 with the missing answer.
    EXPECT_EQ(errorTypes, std::vector<int>({0, 1}));
    EXPECT_TRUE(errorsOnUi);
    EXPECT_TRUE(sendsOnUi);
    EXPECT_TRUE(sawHourglass);   // the resend to the silent port waits under it
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(silent.requestCount(), 2);
    // The opacimeter receives exactly one "ID" request, and the brand read from its answer is kept
    // by the link.
    EXPECT_EQ(opacimeter.requests(), QByteArrayList({mctc::frame({"OPA", "1", "ID"})}));
    EXPECT_EQ(link.LEGGIVALORE("MARCA"), opacimeter.values().MARCA);
}

TEST_F(PortSearch, StopDuringAPortEndsTheSearchAfterIt)
{
    const auto ports = listPorts({silentPort, simPort});
    onState = [this](int state, const QString&) {
        // State 2 on the silent port sets the stop flag. That port still finishes with state 4,
        // and the simulator port is never tried.
        if (state == 2)
            link.StopRicerca = true;
    };
    EXPECT_EQ(link.cerca_seriale("", ""), "");
    EXPECT_EQ(events, eventsFor(silentPort, {0, 1, 2, 4}));
    EXPECT_EQ(opacimeter.requestCount(), 0);
    EXPECT_EQ(link.StatoRicercaSeriale(), -2);
    EXPECT_TRUE(link.StopRicerca);
    EXPECT_EQ(link.Comport().PortName(), prefixedPortName(silentPort));

    // The worker is done with the port: the caller closes it and it opens again.
    link.ClosePorta();
    auto other = createSerialDriver();
    other->setPortName(silentPort);
    // A second driver can connect, which shows the stopped search left the port to the caller.
    EXPECT_TRUE(other->Connect());
}

TEST_F(PortSearch, StopRequestedAtTheStartIsKept)
{
    auto ports = listPorts({missing, silentPort, simPort});
    int stateAtStart = 0;
    bool stopAtStart = true;
    // The queued call runs once the search starts processing events. It sees state -1 with the
    // stop flag cleared, then asks to stop before any port is tried.
    QMetaObject::invokeMethod(
        &link,
        [this, &stateAtStart, &stopAtStart] {
            stateAtStart = link.StatoRicercaSeriale();
            stopAtStart = link.StopRicerca;
            link.StopRicerca = true;
        },
        Qt::QueuedConnection);
    EXPECT_EQ(link.cerca_seriale("", ""), "");
    EXPECT_EQ(stateAtStart, -1);
    EXPECT_FALSE(stopAtStart);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(opacimeter.requestCount(), 0);
    EXPECT_TRUE(link.StopRicerca);
    EXPECT_EQ(link.StatoRicercaSeriale(), -2);

    // The marks of the stopped search do not end the next one.
    ports.reset();
    ports = listPorts({missing, simPort});
    // The next search ignores the earlier stop flag. It adds three events for the missing port and
    // four for the simulator.
    EXPECT_EQ(link.cerca_seriale("", ""), simPort);
    EXPECT_EQ(events.size(), 7u);
}

TEST_F(PortSearch, EmptyListEndsAtOnce)
{
    // With no ports, the search ends at -2 with the stop flag set and no event.
    const auto ports = listPorts({});
    EXPECT_EQ(link.cerca_seriale("", ""), "");
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(link.StatoRicercaSeriale(), -2);
    EXPECT_TRUE(link.StopRicerca);
}

TEST_F(PortSearch, UnreadablePortListIsReportedOnTheUserInterfaceThread)
{
    // A source that cannot list ports leads to a prompt, shown on the user-interface thread, and
    // the search ends at -2.
    ScopedPortSource unreadable([]() -> std::optional<QStringList> { return std::nullopt; });
    QStringList shown;
    bool shownOnUi = true;
    ScopedPromptHandler answer([&](const PromptRequest& request) {
        shown << request.text;
        shownOnUi = shownOnUi && onUiThread();
        return QMessageBox::Ok;
    });
    EXPECT_EQ(link.cerca_seriale("", ""), "");
    EXPECT_EQ(shown, QStringList({"Impossibile determinare le porte"}));
    EXPECT_TRUE(shownOnUi);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(link.StatoRicercaSeriale(), -2);
    EXPECT_TRUE(link.StopRicerca);
}

TEST_F(PortSearch, EveryPortGetsTheLinksBaudRateAndAddress)
{
    const auto ports = listPorts({missing});
    link.Setta_porta("COM1", 19200);
    link.setIndirizzo("7");
    EXPECT_EQ(link.cerca_seriale("", ""), "");
    std::vector<SearchEvent> expected;
    for (int state : {0, 1, 5})
        expected.push_back({state, missing, "19200", "7", true});
    EXPECT_EQ(events, expected);
    // Set up by Setta_porta, whose other settings the link tests cover.
    EXPECT_EQ(link.SettaggioPorta().PortName, prefixedPortName(missing));
    EXPECT_EQ(link.SettaggioPorta().BaudRateValue, 19200);
}

TEST_F(PortSearch, FailingWorkerEndsInStateMinusTwo)
{
    {
        SCOPED_TRACE("the port list throws on the worker");
        // An exception from the port list on the worker is logged under "kestrova.search", and the
        // search ends at -2.
        ScopedPortSource failing([]() -> std::optional<QStringList> { throw std::runtime_error("no list"); });
        LogCapture log;
        EXPECT_EQ(link.cerca_seriale("", ""), "");
        EXPECT_EQ(link.StatoRicercaSeriale(), -2);
        EXPECT_TRUE(link.StopRicerca);
        EXPECT_EQ(log.warnings("kestrova.search"), QStringList({"the port search failed: no list"}));
    }
    {
        SCOPED_TRACE("a handler throws on the user-interface thread");
        const auto ports = listPorts({missing, simPort});
        // A handler that throws at state 1 on the missing port ends the search there: the
        // simulator port is never reached.
        onState = [](int state, const QString&) {
            if (state == 1)
                throw std::runtime_error("handler failed");
        };
        EXPECT_EQ(link.cerca_seriale("", ""), "");
        EXPECT_EQ(events, eventsFor(missing, {0, 1}));
        EXPECT_EQ(opacimeter.requestCount(), 0);
        EXPECT_EQ(link.StatoRicercaSeriale(), -2);
        EXPECT_TRUE(link.StopRicerca);
    }
}

TEST_F(PortSearch, ErrorInTheWaitEndsTheSearchOnceTheWorkerIsDone)
{
    // Something thrown out of the wait's event processing: the worker still
    // needs this thread for its calls, so the wait must not just join it.
    const auto ports = listPorts({missing, silentPort});
    FakeTimebase tb;
    ScopedTimebase scope{tb};
    // The action scheduled at time 0 throws inside the wait, before any event, so the silent port
    // never gets a request.
    tb.at(0, [] { throw std::runtime_error("handler failed"); });
    LogCapture log;
    EXPECT_EQ(link.cerca_seriale("", ""), "");
    EXPECT_EQ(log.warnings("kestrova.search"), QStringList({"the port search stops: handler failed"}));
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(silent.requestCount(), 0);
    EXPECT_EQ(link.StatoRicercaSeriale(), -2);
    EXPECT_TRUE(link.StopRicerca);
}

TEST_F(PortSearch, LinkFreedDuringTheSearchEndsIt)
{
    const auto ports = listPorts({silentPort, simPort});
    struct Case {
        const char* name;
        bool fromHandler;   // freed by a search event's handler, else by a timer during the wait
    } cases[] = {{"handler", true}, {"timer", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* doomed = new TCONNECTAPPA;
        doomed->setStrumento("OPA");
        doomed->setMaxTentativi(1);
        doomed->Setta_porta("COM1", 9600);
        // The link is freed either by its own handler at state 2 on the silent port, or by a timer
        // 300 ms into the wait. Both end the search with an empty result.
        if (c.fromHandler) {
            doomed->OnRicercaSeriale = [doomed](TCONNECTAPPA*, int state, const QString&, const QString&,
                                                const QString&) {
                if (state == 2)
                    delete doomed;
            };
        } else {
            QTimer::singleShot(300, [doomed] { delete doomed; });
        }
        EXPECT_EQ(doomed->cerca_seriale("", ""), "");
        // Nothing holds the port the freed link had open.
        auto other = createSerialDriver();
        other->setPortName(silentPort);
        EXPECT_TRUE(other->Connect());
    }
    EXPECT_EQ(opacimeter.requestCount(), 0);
}

TEST_F(PortSearch, SearchStartedDuringASearchOnTheSameLinkIsRefused)
{
    const auto ports = listPorts({missing, simPort});
    std::optional<QString> nested;
    bool asked = false;
    onState = [&](int state, const QString&) {
        // The nested search is started once, from the first state-0 event. It returns an empty
        // string, while the outer search still finds the simulator with its usual seven events.
        if (state == 0 && !asked) {
            asked = true;
            nested = link.cerca_seriale("", "");
        }
    };
    EXPECT_EQ(link.cerca_seriale("", ""), simPort);
    EXPECT_EQ(nested, QString());
    EXPECT_EQ(events.size(), 7u);
    EXPECT_EQ(opacimeter.requestCount(), 1);
    EXPECT_EQ(link.StatoRicercaSeriale(), 3);
}

TEST_F(PortSearch, TwentySearchesInARow)
{
    const auto ports = listPorts({missing, simPort});
    // Each of the twenty searches finds the simulator with seven events, and sends it exactly one
    // request.
    for (int i = 0; i < 20; ++i) {
        SCOPED_TRACE(i);
        events.clear();
        ASSERT_EQ(link.cerca_seriale("", ""), simPort);
        EXPECT_EQ(events.size(), 7u);
        EXPECT_EQ(link.StatoRicercaSeriale(), 3);
    }
    EXPECT_EQ(opacimeter.requestCount(), 20);
}

} // namespace
