/*
 * Tests a serial instrument link, TCONNECTAPPA, on a fake port driver and a fake time base. The
 * areas covered are request framing, port settings and command-table selection, whole exchanges
 * with resends and time-outs, reception of frames that are split or mixed with noise, date
 * conversion and the check of an instrument's ID data. The LinkTest fixture opens a link on a fake
 * port and records every handler call in lists, plus an ordered event list, so a test can check
 * both what was raised and in what order. answerRequest chains onto the port's onRequest to
 * schedule a reply on the fake clock when the nth request is written. Elapsed times are checked
 * against tb.nowMs(). InTempFolder moves the current folder so log files land in a temporary
 * folder and can be read back.
 */
#include "ErrorGuard.h"
#include "FakeLink.h"
#include "LibMctcNet.h"
#include "LogCapture.h"
#include "Prompter.h"
#include "Timebase.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <random>

namespace {

// Each code is cut to a char, so frames holding control bytes can be written out literally, byte
// by byte.
QByteArray bytes(std::initializer_list<int> codes)
{
    QByteArray out;
    for (int c : codes)
        out.append(char(c));
    return out;
}

// Replies are built with the same framing helper the link is checked against, so a reply made here
// carries a checksum the link accepts unless a test overrides it.
QByteArray answer(const QByteArrayList& fields)
{
    return mctc::frame(fields);
}

// Index 7 holds the expiry date (DDMMYYYY, as Mctcdatetodate reads it) and index 9 the version;
// the VERIFICA_DATIMCTCNET cases overwrite both. As given, this answer passes that check with no
// prompt.
const QByteArrayList kIdAnswer = {"OPA", "1", "ID", "ACME", "OP-9", "OM123", "SN42", "31122099", "1.0", "100"};

// Runs a test inside a fresh current folder, where the link writes its logs.
class InTempFolder {
public:
    // m_dir is declared before m_previous, so it already exists when the body switches into it.
    InTempFolder() : m_previous(QDir::currentPath()) { QDir::setCurrent(m_dir.path()); }
    // The destructor body runs before m_dir is destroyed, so the old folder is current again
    // before the temporary one is removed.
    ~InTempFolder() { QDir::setCurrent(m_previous); }
    QString path() const { return m_dir.path(); }
    QByteArray read(const QString& name) const
    {
        QFile f(m_dir.filePath(name));
        // A file that cannot be opened reads as empty, so a test expecting no log treats a missing
        // file and an empty one alike.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

private:
    QTemporaryDir m_dir;
    QString m_previous;
};

class LinkTest : public testing::Test {
protected:
    // Every handler also appends to events, giving one ordered trace across sending, send, raw
    // chunk, parsed answer and error.
    LinkTest()
    {
        link = openLinkOnFakePort("OPA", port);
        link->onErrore = [this](TCONNECTAPPA*, const QByteArray& text, quint8 type) {
            errors << text;
            errorTypes.push_back(type);
            events << "onErrore";
        };
        link->onCodErrore = [this](TCONNECTAPPA*, const QByteArray& code) { codes << code; };
        link->OnCommandSending = [this](TCONNECTAPPA*, QByteArrayList&) { events << "sending"; };
        link->OnCommandSend = [this](TCONNECTAPPA*) { events << "send"; };
        link->OnComReceiveData = [this](TCONNECTAPPA*, const QByteArray& chunk) {
            chunks << chunk;
            events << "chunk";
        };
        link->OnCommandReceive = [this](TCONNECTAPPA*, const QByteArrayList& fields) {
            received << fields;
            events << "receive";
        };
    }

    // The instrument answers request number n (1-based) after delayMs.
    void answerRequest(int n, const QByteArray& reply, qint64 delayMs = 20)
    {
        // The earlier onRequest is kept and called first, so several answerRequest calls stack,
        // and each fires only for its own request number.
        auto previous = port->onRequest;
        port->onRequest = [this, n, reply, delayMs, previous](const QByteArray& request) {
            if (previous)
                previous(request);
            // The count is not reset between exchanges unless a test clears port->requests. In
            // FreqAggPausesBeforeEachWriteAndEachWriteGetsItsTimeOut the first exchange leaves two
            // requests, so 2 + 2 targets the second write of the next exchange.
            if (port->requests.size() == n)
                tb.after(delayMs, [this, reply] { port->receive(reply); });
        };
    }

    // Declared before scope, so the clock exists when ScopedTimebase installs it and outlives it
    // on destruction.
    FakeTimebase tb;
    ScopedTimebase scope{tb};
    // Filled in by openLinkOnFakePort with the fake driver behind link; tests use it to inject
    // replies and inspect what was written.
    FakeSerialDriver* port = nullptr;
    std::unique_ptr<TCONNECTAPPA> link;
    QByteArrayList errors;
    std::vector<int> errorTypes;
    QByteArrayList codes;
    QByteArrayList chunks;
    QList<QByteArrayList> received;
    QStringList events;
};

// ---- framing ----

TEST(LinkFraming, RequestsAreFramedAsTheInstrumentsExpect)
{
    // Each case gives the value passed to Crea_Domanda, the checksum-case flag, the whole expected
    // frame and the command name the link records afterwards.
    struct Case {
        QByteArray value;
        bool lower;
        QByteArray frame;
        QByteArray command;
    } cases[] = {
        {"ID", false, bytes({0x02, 0x4F, 0x50, 0x41, 0x17, 0x31, 0x17, 0x49, 0x44, 0x43, 0x43, 0x03}), "ID"},
        {"ID", true, bytes({0x02, 0x4F, 0x50, 0x41, 0x17, 0x31, 0x17, 0x49, 0x44, 0x63, 0x63, 0x03}), "ID"},
        {"id", false, bytes({0x02, 0x4F, 0x50, 0x41, 0x17, 0x31, 0x17, 0x69, 0x64, 0x30, 0x43, 0x03}), "ID"},
        {"@RD", false, bytes({0x02, 0x4F, 0x50, 0x41, 0x17, 0x31, 0x17, 0x40, 0x52, 0x44, 0x31, 0x35, 0x03}), "@RD"},
    };
    for (const Case& c : cases) {
        // No clock or fixture is needed: Crea_Domanda only builds the frame, which Domanda
        // returns.
        TCONNECTAPPA link(nullptr, std::make_unique<FakeSerialDriver>());
        link.setStrumento("OPA");
        link.setLowerChecksum(c.lower);
        EXPECT_TRUE(link.Crea_Domanda({c.value}));
        // Comparing hex dumps makes a mismatch print as readable bytes rather than raw control
        // characters.
        EXPECT_EQ(link.Domanda().toHex(' '), c.frame.toHex(' ')) << c.value.constData();
        // A lower-case value such as "id" is still recorded as "ID", and a leading "@" stays part
        // of the command.
        EXPECT_EQ(link.ComandoInCorso(), c.command);
        EXPECT_EQ(link.comandoAttuale, c.command);
    }
}

TEST(LinkFraming, IntAHex)
{
    const std::pair<quint32, QByteArray> cases[] = {
        {0, "0"}, {15, "F"}, {16, "10"}, {26, "1A"}, {300, "12C"}, {0xFFFFFFFFu, "FFFFFFFF"}};
    for (const auto& [value, text] : cases)
        EXPECT_EQ(TCONNECTAPPA::Int_a_Hex(value), text);
}

TEST(LinkFraming, StrumentoRispNamesTheRequestAndLongRequestsAreBuiltWhole)
{
    TCONNECTAPPA link(nullptr, std::make_unique<FakeSerialDriver>());
    link.setStrumento("OPA");
    // setStrumentoRisp replaces the kind as the first field of the request, while the address and
    // command follow as before.
    link.setStrumentoRisp("XYZ");
    link.Crea_Domanda({"ST"});
    EXPECT_TRUE(link.Domanda().startsWith("\x02XYZ\x17"));

    // A 400-byte field checks that the request is built whole rather than cut to some fixed
    // length.
    const QByteArray big(400, 'A');
    EXPECT_TRUE(link.Crea_Domanda({"ZZ", big}));
    const QByteArray body = "XYZ\x17" "1\x17ZZ\x17" + big;
    // The checksum is computed over the body only, between STX and the checksum itself.
    EXPECT_EQ(link.Domanda(), mctc::STX + body + mctc::checksum(body, false) + mctc::ETX);
}

TEST(LinkFraming, RequestWithAnIniSection)
{
    TCONNECTAPPA link(nullptr, std::make_unique<FakeSerialDriver>());
    link.setStrumento("GAS");
    link.Crea_domanda_conesito({"et"}, "ESITO", "");
    EXPECT_EQ(link.Domanda().toHex(' '),
              bytes({0x02, 0x47, 0x41, 0x53, 0x17, 0x31, 0x17, 0x45, 0x54, 0x17, 0x5B, 0x45, 0x53, 0x49, 0x54,
                     0x4F, 0x5D, 0x0D, 0x0A, 0x33, 0x44, 0x03})
                  .toHex(' '));

    // The line software's file names differ from the disk's in case.
    QTemporaryDir dir;
    const QString ini = dir.filePath("esito.ini");
    QFile f(dir.filePath("Esito.INI"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("[ESITO]\r\nCO=0.12\r\n; nota\r\nHC = 34\r\nCO=0.13\r\n[ALTRO]\r\nX=1\r\n");
    f.close();

    // A section missing from the file leaves the plain request, with the command upper-cased from
    // "et" to "ET".
    link.Crea_domanda_conesito({"et"}, "MANCA", ini);
    EXPECT_EQ(link.Domanda(), mctc::frame({"GAS", "1", "ET"}));

    // Each key line of the section goes out as it stands.
    link.Crea_domanda_conesito({"et"}, "esito", ini);
    // The file was found as "Esito.INI" and its "[ESITO]" section matched "esito". The header
    // keeps the caller's case, the ";" comment and the other section are dropped, and both CO
    // lines go out.
    const QByteArray body = "GAS\x17" "1\x17" "ET\x17[esito]\r\nCO=0.12\r\nHC = 34\r\nCO=0.13\r\n";
    EXPECT_EQ(link.Domanda(), mctc::STX + body + mctc::checksum(body, false) + mctc::ETX);
}

// ---- settings and selection ----

TEST(LinkSettings, SettaPortaKeepsThePrefixedNameAndSerialSettings)
{
    TCONNECTAPPA link(nullptr, std::make_unique<FakeSerialDriver>());
    // The port name is stored with the "\\.\" device prefix in front of the given name.
    link.Setta_porta("COM3", 9600);
    const TPORTSETTINGS s = link.SettaggioPorta();
    EXPECT_EQ(s.PortName, QStringLiteral("\\\\.\\COM3"));
    EXPECT_EQ(s.BaudRateValue, 9600);
    EXPECT_EQ(s.DataBits, 3);
    EXPECT_EQ(s.Parity, 0);
    EXPECT_EQ(s.StopBits, 0);
    EXPECT_EQ(s.HwFlow, 1);
    EXPECT_EQ(s.SwFlow, 0);
    EXPECT_TRUE(s.EnableDTROnOpen);
    EXPECT_FALSE(s.CheckLineStatus);
    // Feeding the returned settings back applies the prefix again, so the name read from Comport
    // carries it twice.
    link.setSettaggioPorta(s);
    EXPECT_EQ(link.Comport().PortName(), QStringLiteral("\\\\.\\\\\\.\\COM3"));
    EXPECT_FALSE(link.Comport().Connected());
    // serialDeviceName strips the prefix, so "/dev/pts/7" reaches the system unchanged.
    EXPECT_EQ(serialDeviceName(QStringLiteral("\\\\.\\/dev/pts/7")), QStringLiteral("/dev/pts/7"));
}

TEST(LinkSettings, DefaultsOfANewLink)
{
    TCONNECTAPPA link(nullptr, std::make_unique<FakeSerialDriver>());
    // Three resends, a one-second time-out, address "1" and version 100; no command table is
    // chosen until a kind is set.
    EXPECT_EQ(link.MaxTentativi(), 3);
    EXPECT_EQ(link.MilliSecTimeOut(), 1000);
    EXPECT_EQ(link.Indirizzo(), "1");
    EXPECT_EQ(link.VersioneMctc(), 100);
    EXPECT_EQ(link.NumComandi(), 0);
    EXPECT_TRUE(link.Comport().EnableDTROnOpen);
}

TEST(LinkSettings, WritingKindOrVersionSelectsTheCommandList)
{
    TCONNECTAPPA link(nullptr, std::make_unique<FakeSerialDriver>());
    link.setStrumento("OPA");
    EXPECT_EQ(link.NumComandi(), 6);
    link.setVersioneMctc(200);
    // The list follows both the kind and the version: OPA gives six commands at version 100 and
    // nine at version 200.
    EXPECT_EQ(link.NumComandi(), 9);
    // A kind with no table leaves the previous list in place rather than emptying it.
    link.setStrumento("PFR");   // no table: the list stays
    EXPECT_EQ(link.NumComandi(), 9);
    link.setStrumento("opa");
    EXPECT_EQ(link.NumComandi(), 9);
    link.setVersioneMctc(150);
    EXPECT_EQ(link.NumComandi(), 9);
    link.setStrumento("FON");
    link.setVersioneMctc(210);
    // FON at version 210 selects a sixteen-command table in which VA is marked encrypted.
    EXPECT_EQ(link.NumComandi(), 16);
    link.Crea_Domanda({"VA"});
    EXPECT_EQ(link.Comando().NOME, "VA");
    EXPECT_TRUE(link.Comando().CIFRATO);
    link.Crea_Domanda({"XX"});   // unknown: the previous entry stays, not encrypted
    EXPECT_EQ(link.Comando().NOME, "VA");
    // An unknown command keeps the last entry's name, but its encrypted flag is cleared, so the
    // request goes out unencrypted.
    EXPECT_FALSE(link.Comando().CIFRATO);
}

TEST_F(LinkTest, OpenFailureIsReportedAtOnceWithTypeZero)
{
    // The port is closed first so that Open really tries to connect and meets failConnect.
    link->ClosePorta();
    port->failConnect = true;
    EXPECT_FALSE(link->Open());
    ASSERT_EQ(errors.size(), 1);
    // The parentheses are empty because no request was built yet; the message ends with the port's
    // prefixed name.
    EXPECT_EQ(errors[0], "OPA-(): Impossibile aprire la porta \\\\.\\COM3");
    EXPECT_EQ(errorTypes[0], 0);
    EXPECT_EQ(link->LastError(), 0);
    EXPECT_TRUE(link->FERRORE);
    // The fake clock stays under 100 ms: a failed open is neither retried nor waited out.
    EXPECT_LT(tb.nowMs(), 100);
}

TEST_F(LinkTest, OpenOnAnOpenPortReturnsAtOnce)
{
    // openLinkOnFakePort leaves the port open, so Open has nothing to do and raises nothing.
    EXPECT_TRUE(link->Open());
    EXPECT_TRUE(errors.isEmpty());
}

// ---- exchanges ----

TEST_F(LinkTest, SuccessfulExchangeInOrder)
{
    InTempFolder folder;
    link->setCreaLog(true);
    answerRequest(1, answer(kIdAnswer));
    EXPECT_TRUE(link->Crea_Invia_Domanda({"ID"}));
    // The order is fixed: sending before the write, send after it, one chunk per read, then
    // receive once a frame is parsed.
    EXPECT_EQ(events, QStringList({"sending", "send", "chunk", "receive"}));
    EXPECT_EQ(port->requests.size(), 1);
    EXPECT_EQ(link->Listadati(), kIdAnswer);
    // LEGGIVALORE finds a field by its name in the command table; an unknown name gives "".
    EXPECT_EQ(link->LEGGIVALORE("MARCA"), "ACME");
    EXPECT_EQ(link->LEGGIVALORE("VERMCTCNET"), "100");
    EXPECT_EQ(link->LEGGIVALORE("NONE"), "");
    EXPECT_EQ(link->LEGGICAMPO(0, false), "OPA");
    // An index past the last field gives "" rather than failing.
    EXPECT_EQ(link->LEGGICAMPO(20, false), "");
    EXPECT_EQ(link->NTentativi(), 0);
    EXPECT_TRUE(errors.isEmpty());

    // The instrument log is named after the kind and written in the current folder, which
    // InTempFolder controls.
    const QByteArray log = folder.read("OPA.log");
    EXPECT_TRUE(log.contains("; Domanda: \x02OPA\x17" "1\x17IDCC\x03\r\n"));
    EXPECT_TRUE(log.contains("; Risposta: " + answer(kIdAnswer) + "\r\n"));
    EXPECT_TRUE(log.contains("COMANDO:[ID] - NOMECAMPO:[MARCA]\r\nNOMECAMPO:MARCA - VALORE:[4] :ACME\r\n"));
    // COM.log spells control bytes out as bracketed names between the fields.
    EXPECT_TRUE(folder.read("COM.log").contains("; Risposta: [STX] OPA [ETB] 1 [ETB] ID [ETB] ACME"));
}

TEST_F(LinkTest, NoAnswerWritesNPlusOneTimesThenFailsOnce)
{
    link->setMilliSecTimeOut(1000);
    EXPECT_FALSE(link->Crea_Invia_Domanda({"ST"}));
    // With MaxTentativi 3 the request goes out 4 times: the first write plus three resends, all
    // identical.
    ASSERT_EQ(port->requests.size(), 4);
    for (const QByteArray& r : port->requests)
        EXPECT_EQ(r, mctc::frame({"OPA", "1", "ST"}));
    EXPECT_EQ(events.count("sending"), 4);
    EXPECT_EQ(events.count("send"), 4);
    EXPECT_EQ(errors, QByteArrayList({"OPA-(ST): Nessuna risposta dal comando"}));
    EXPECT_EQ(errorTypes, std::vector<int>({1}));
    EXPECT_EQ(link->MessageError(), "Nessuna risposta dal comando");
    EXPECT_EQ(link->LastError(), 1);
    // The last write gets its full time-out too.
    EXPECT_GE(tb.nowMs(), 4000);
    EXPECT_LT(tb.nowMs(), 4100);
}

TEST_F(LinkTest, AnswerToTheSecondWriteSucceedsWithOneResend)
{
    answerRequest(2, answer({"OPA", "1", "ST", "\x81"}));
    EXPECT_TRUE(link->Crea_Invia_Domanda({"ST"}));
    EXPECT_EQ(port->requests.size(), 2);
    // NTentativi counts resends, so an answer to the second write leaves it at 1.
    EXPECT_EQ(link->NTentativi(), 1);
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(LinkTest, AnswerToTheLastWriteIsWaitedFor)
{
    link->setMaxTentativi(1);
    // Writes go out at 0 and 1000 ms; the reply comes at 1900 ms, inside the last write's
    // time-out, so it counts.
    answerRequest(2, answer({"OPA", "1", "ST", "\x81"}), 900);
    EXPECT_TRUE(link->Crea_Invia_Domanda({"ST"}));
    EXPECT_EQ(port->requests.size(), 2);
}

TEST_F(LinkTest, FreqAggPausesBeforeEachWriteAndEachWriteGetsItsTimeOut)
{
    link->setFreqAgg(200);
    link->setMaxTentativi(1);
    EXPECT_FALSE(link->Crea_Invia_Domanda({"ST"}));
    EXPECT_EQ(port->requests.size(), 2);
    // Each of the two writes costs a 200 ms pause plus a 1000 ms time-out, 2400 ms in all.
    EXPECT_GE(tb.nowMs(), 2 * (200 + 1000));
    EXPECT_LT(tb.nowMs(), 2 * (200 + 1000) + 100);

    link->setFreqAgg(500);
    answerRequest(2 + 2, answer({"OPA", "1", "ST", "\x81"}), 900);
    EXPECT_TRUE(link->Crea_Invia_Domanda({"ST"}));
    EXPECT_EQ(link->NTentativi(), 1);
}

TEST_F(LinkTest, MaxTentativiZeroWritesOnceAndCountsAnAnswerThatCame)
{
    link->setMaxTentativi(0);
    // A zero delay puts the reply in the very first wait, and with no resends allowed the single
    // write still succeeds.
    answerRequest(1, answer({"OPA", "1", "AZ"}), 0);
    EXPECT_TRUE(link->Crea_Invia_Domanda({"AZ"}));

    // Removing answerRequest's handler leaves the second exchange unanswered; the request count
    // now spans both exchanges.
    port->onRequest = nullptr;
    EXPECT_FALSE(link->Crea_Invia_Domanda({"AZ"}));
    EXPECT_EQ(port->requests.size(), 2);
    EXPECT_EQ(link->MessageError(), "Nessuna risposta dal comando");
}

TEST_F(LinkTest, FailedFirstWriteIsReportedAsSuch)
{
    struct Case {
        const char* name;
        int failSendAttempt;
        bool failFlush;
    } cases[] = {{"a byte refused", 1, false}, {"the request refused when handed over", 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InTempFolder folder;
        link->setCreaLog(true);
        // The attempt counter runs for the port's whole life, so each case resets it before
        // choosing which attempt fails.
        port->sendAttempts = 0;
        port->failSendAttempt = c.failSendAttempt;
        port->failFlush = c.failFlush;
        events.clear();
        errors.clear();
        errorTypes.clear();
        EXPECT_FALSE(link->Crea_Invia_Domanda({"ST"}));
        // A failed write raises no send event and is not retried: the exchange ends straight after
        // sending, with the error.
        EXPECT_EQ(events, QStringList({"sending", "onErrore"}));
        EXPECT_EQ(link->MessageError(), "Errore durante l'invio sulla porta \\\\.\\COM3");
        EXPECT_EQ(errors, QByteArrayList({"OPA-(ST): Errore durante l'invio sulla porta \\\\.\\COM3"}));
        EXPECT_EQ(errorTypes, std::vector<int>({1}));
        // A request that never went out is not logged as a Domanda.
        EXPECT_FALSE(folder.read("OPA.log").contains("Domanda"));
    }
}

TEST_F(LinkTest, DebugLinesTellEachRequestResendAndAnswer)
{
    LogCapture log;
    const ScopedLogRules rules(QStringLiteral("kestrova.link.debug=true"));
    answerRequest(2, answer({"OPA", "1", "AZ"}));
    ASSERT_TRUE(link->Crea_Invia_Domanda({"AZ"}));
    const QString frame = QStringLiteral("[STX] OPA [ETB] 1 [ETB] AZDA  [ETX]");
    // Four debug lines: the request, a note giving the time-out and the resend number out of
    // MaxTentativi, the request again, then the answer.
    EXPECT_EQ(log.lines("kestrova.link", QtDebugMsg),
              QStringList({"OPA on COM3: request " + frame, "OPA on COM3: no answer in 1000 ms, resend 1 of 3",
                           "OPA on COM3: request " + frame, "OPA on COM3: answer " + frame}));
}

TEST_F(LinkTest, FailedResendEndsTheWaitWithTheWriteError)
{
    // The attempt counter runs on from the first write; with a 12-byte frame, attempt 13 is the
    // first byte of the resend.
    port->failSendAttempt = 12 + 1;   // first byte of the second write
    EXPECT_FALSE(link->Crea_Invia_Domanda({"ST"}));
    // The refused resend is not recorded as a request.
    EXPECT_EQ(port->requests.size(), 1);
    EXPECT_EQ(link->MessageError(), "Errore durante l'invio sulla porta \\\\.\\COM3");
    EXPECT_EQ(errors, QByteArrayList({"OPA-(ST): Errore durante l'invio sulla porta \\\\.\\COM3"}));
    EXPECT_EQ(errorTypes, std::vector<int>({1}));
    // The exchange ends at the failed resend, just past the first 1000 ms time-out, without
    // waiting out another.
    EXPECT_LT(tb.nowMs(), 1100);
}

TEST_F(LinkTest, ClosedPortWritesNothingAndExplains)
{
    link->ClosePorta();
    events.clear();
    // With the port closed nothing is written and no handler fires, not even sending; only
    // MessageError says why.
    EXPECT_FALSE(link->Crea_Invia_Domanda({"ID"}));
    EXPECT_TRUE(port->written.isEmpty());
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(link->MessageError(), "Impossibile aprire la porta \\\\.\\COM3");
}

TEST_F(LinkTest, ReceiveSideFailuresEndTheWaitWithoutResend)
{
    // Each reply ends the wait before the time-out, with no resend. stored tells whether Listadati
    // keeps the reply, and lastError is what LastError reports afterwards.
    struct Case {
        const char* name;
        QByteArray command;
        QByteArray reply;
        QByteArrayList errors;
        std::vector<int> types;
        int lastError;
        bool stored;
    } cases[] = {
        {"bad checksum", "AZ", bytes({0x02, 0x4F, 0x50, 0x41, 0x17, 0x31, 0x17, 0x41, 0x5A, 0x44, 0x42, 0x03}),
         {"OPA-(AZ): CRC ERRATO"}, {4}, 4, false},
        {"NAK", "ST", answer({"OPA", "1", "ST", "\x15" "12"}), {"OPA-(ST): NAK"}, {21}, 21, true},
        {"COD", "ST", answer({"OPA", "1", "ST", "COD", "12"}), {}, {}, 2, true},
        {"other command", "ST", answer({"OPA", "1", "VA", "1"}), {"OPA-(ST): Comando sconosciuto (VA)"}, {4}, 4,
         false},
        {"other address", "ST", answer({"OPA", "2", "ST", "1"}), {"OPA-(ST): Indirizzo sconosciuto (2)"}, {4}, 4,
         false},
    };
    // The fixture's state is shared across cases, so each case clears it; clearing requests lets
    // answerRequest(1, ...) match again.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        port->requests.clear();
        port->onRequest = nullptr;
        errors.clear();
        errorTypes.clear();
        codes.clear();
        received.clear();
        answerRequest(1, c.reply);
        const qint64 start = tb.nowMs();
        EXPECT_FALSE(link->Crea_Invia_Domanda({c.command}));
        EXPECT_EQ(port->requests.size(), 1);
        // The exchange ends inside the first time-out: no failure on the receiving side leads to a
        // resend.
        EXPECT_LT(tb.nowMs() - start, 1000);
        EXPECT_EQ(errors, c.errors);
        EXPECT_EQ(errorTypes, c.types);
        EXPECT_EQ(link->LastError(), c.lastError);
        // None of these sets MessageError; they are reported only through onErrore and LastError.
        EXPECT_EQ(link->MessageError(), "");
        EXPECT_EQ(!link->Listadati().isEmpty(), c.stored);
        EXPECT_TRUE(received.isEmpty());
    }
}

TEST_F(LinkTest, CodAnswerRaisesItsCode)
{
    answerRequest(1, bytes({0x02, 0x4F, 0x50, 0x41, 0x17, 0x31, 0x17, 0x53, 0x54, 0x17, 0x43, 0x4F, 0x44, 0x17, 0x31,
                            0x32, 0x34, 0x44, 0x03}));
    EXPECT_FALSE(link->Crea_Invia_Domanda({"ST"}));
    // A COD reply raises onCodErrore with its code field but leaves FERRORE unset and the error
    // description empty, while the reply is still stored.
    EXPECT_EQ(codes, QByteArrayList({"12"}));
    EXPECT_FALSE(link->FERRORE);
    EXPECT_EQ(link->Listadati(), QByteArrayList({"OPA", "1", "ST", "COD", "12"}));
    EXPECT_EQ(link->MsgErrore.DESCRIZIONE, "");
}

TEST_F(LinkTest, TerminateEndsTheWaitSilently)
{
    // Closing the port during the wait ends it early with neither an error nor a message.
    tb.after(300, [this] { link->ClosePorta(); });
    EXPECT_FALSE(link->Crea_Invia_Domanda({"ST"}));
    EXPECT_LT(tb.nowMs(), 1000);
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(link->MessageError(), "");
}

TEST_F(LinkTest, LinkFreedDuringItsWaitDoesNotCrash)
{
    tb.after(300, [this] { link.reset(); });
    // raw is taken before the timer fires; once it fires link.get() would be null, and the call
    // must return false without touching the freed object.
    TCONNECTAPPA* raw = link.get();
    EXPECT_FALSE(raw->Crea_Invia_Domanda({"ST"}));
    EXPECT_EQ(link, nullptr);
}

TEST_F(LinkTest, PendingRequestIsWaitedForBeforeTheNextWrite)
{
    // A wait ended by Terminate leaves the request pending.
    tb.after(100, [this] { link->setTerminate(true); });
    EXPECT_FALSE(link->Crea_Invia_Domanda({"ST"}));
    link->setTerminate(false);
    const qint64 start = tb.nowMs();
    link->Crea_Domanda({"AZ"});
    // The next send first waits up to two seconds for the pending answer and then gives up on it;
    // the new request is never written, yet the call returns true.
    EXPECT_TRUE(link->Invia_Domanda());   // gave up on the pending answer without writing
    EXPECT_EQ(port->requests.size(), 1);
    EXPECT_GE(tb.nowMs() - start, 2000);
}

TEST_F(LinkTest, LateAnswerIsStoredAndAnnouncedAfterTheGiveUp)
{
    link->setMaxTentativi(0);
    const QByteArrayList late = {"OPA", "1", "ST", "\x81"};
    answerRequest(1, answer(late), 1500);
    EXPECT_FALSE(link->Crea_Invia_Domanda({"ST"}));
    EXPECT_EQ(link->MessageError(), "Nessuna risposta dal comando");
    EXPECT_TRUE(received.isEmpty());
    // The exchange gave up at 1000 ms; advancing 1000 ms passes the reply at 1500 ms, which is
    // then stored and handed to OnCommandReceive.
    tb.advance(1000);
    EXPECT_EQ(received, QList<QByteArrayList>({late}));
    EXPECT_EQ(link->Listadati(), late);
    EXPECT_EQ(errors, QByteArrayList({"OPA-(ST): Nessuna risposta dal comando"}));
}

TEST_F(LinkTest, ExceptionFromOnCommandSendIsLoggedAndTheExchangeGoesOn)
{
    // A throwing OnCommandSend neither fails the exchange nor raises onErrore. With CreaLog on,
    // the message goes to the instrument's log; with it off, it goes out as a warning on the
    // link's logging category.
    link->OnCommandSend = [](TCONNECTAPPA*) { throw std::runtime_error("handler failed"); };
    for (const bool creaLog : {true, false}) {
        SCOPED_TRACE(creaLog ? "CreaLog" : "no CreaLog");
        InTempFolder folder;
        LogCapture diagnostics;
        link->setCreaLog(creaLog);
        port->onRequest = nullptr;
        port->requests.clear();
        answerRequest(1, answer({"OPA", "1", "AZ"}));
        EXPECT_TRUE(link->Crea_Invia_Domanda({"AZ"}));
        EXPECT_TRUE(errors.isEmpty());
        const QByteArray log = folder.read("OPA.log");
        if (creaLog) {
            EXPECT_TRUE(log.contains("; Errore durante l'invio della domanda: handler failed\r\n"));
            EXPECT_TRUE(log.contains("; Domanda: \x02OPA\x17" "1\x17" "AZ"));
            EXPECT_TRUE(diagnostics.warnings("kestrova.link").isEmpty());
        } else {
            // Without the instrument's log the fault still shows.
            EXPECT_TRUE(log.isEmpty());
            EXPECT_EQ(diagnostics.warnings("kestrova.link"),
                      QStringList({"Errore durante l'invio della domanda: handler failed"}));
        }
    }
}

TEST_F(LinkTest, UnwritableLogsLeaveTheExchangeAlone)
{
    InTempFolder folder;
    // Folders where the files would go: no write can succeed, whoever runs the test.
    for (const char* name : {"OPA.log", "COM.log"})
        ASSERT_TRUE(QDir(folder.path()).mkdir(name));
    link->setCreaLog(true);
    answerRequest(1, answer(kIdAnswer));
    EXPECT_TRUE(link->Crea_Invia_Domanda({"ID"}));
    EXPECT_EQ(link->LEGGIVALORE("MARCA"), "ACME");
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(LinkTest, KindThatIsNoFileNameWritesNoLog)
{
    InTempFolder outer;
    QDir(outer.path()).mkpath("run/sub");
    // The current folder is a subfolder, so a kind holding ".." or a separator would reach a file
    // outside it or in sub.
    QDir::setCurrent(outer.path() + "/run");
    link->setCreaLog(true);
    for (const QByteArray& kind : {QByteArray("../OUT"), QByteArray("sub/OUT"), QByteArray("sub\\OUT"),
                                  QByteArray("..")}) {
        SCOPED_TRACE(kind.constData());
        link->setStrumento(kind);
        port->onRequest = nullptr;
        port->requests.clear();
        answerRequest(1, answer({kind, "1", "AZ"}));
        EXPECT_TRUE(link->Crea_Invia_Domanda({"AZ"}));
        // Reading a value also writes to the instrument log, so this covers that path for each bad
        // kind as well.
        link->LEGGIVALORE("MISURA");
    }
    QStringList written;
    QDirIterator it(outer.path(), QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        written << QDir(outer.path()).relativeFilePath(it.next());
    written.sort();
    // Only COM.log is written: no kind containing a path part produces an instrument log anywhere.
    EXPECT_EQ(written.join(", ").toStdString(), "run/COM.log");
}

// ---- reception ----

TEST_F(LinkTest, FrameSplitOverChunksGivesOneAnswer)
{
    InTempFolder folder;
    link->setCreaLog(true);
    link->Crea_Domanda({"AZ"});
    const QByteArray frame = bytes({0x02, 0x4F, 0x50, 0x41, 0x17, 0x31, 0x17, 0x41, 0x5A, 0x44, 0x41, 0x03});
    port->receive(frame);
    EXPECT_EQ(received, QList<QByteArrayList>({{"OPA", "1", "AZ"}}));
    EXPECT_TRUE(folder.read("COM.log").contains("Risposta: [STX] OPA [ETB] 1 [ETB] AZDA  [ETX]\r\n"));

    received.clear();
    chunks.clear();
    port->receive(frame.left(3));
    port->receive(frame.mid(3, 5));
    // Nothing is parsed until ETX arrives in the third chunk.
    EXPECT_TRUE(received.isEmpty());
    port->receive(frame.mid(8));
    // OnComReceiveData fires once per chunk, whether or not a frame ends in it.
    EXPECT_EQ(chunks.size(), 3);
    EXPECT_EQ(received.size(), 1);
}

TEST_F(LinkTest, TwoFramesInOneChunkAndBytesAroundThem)
{
    link->Crea_Domanda({"VA"});
    // A stray ETX before the first STX, bytes between the frames and a trailing ETX are all
    // skipped; both frames are parsed and the later one stays stored.
    port->receive("xx\x03" + answer({"OPA", "1", "VA", "1"}) + "yy" + answer({"OPA", "1", "VA", "2"}) + "\x03zz");
    ASSERT_EQ(received.size(), 2);
    EXPECT_EQ(received[1][3], "2");
    EXPECT_EQ(link->Listadati()[3], "2");
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(LinkTest, ChecksumRules)
{
    InTempFolder folder;
    link->setCreaLog(true);
    link->Crea_Domanda({"AZ"});
    const QByteArray body = bytes({0x4F, 0x50, 0x41, 0x17, 0x31, 0x17, 0x41, 0x5A});
    port->receive(mctc::STX + body + "DB" + mctc::ETX);
    EXPECT_EQ(errors, QByteArrayList({"OPA-(AZ): CRC ERRATO"}));
    // The log line shows two pairs of character codes, one pair per checksum character; the second
    // pair differs.
    EXPECT_TRUE(folder.read("OPA.log").contains("Risposta CRC Errato: 68=68 - 65=66\r\n"));

    // With lower-case checksums off, a lower-case checksum is rejected.
    port->receive(mctc::STX + body + "da" + mctc::ETX);
    EXPECT_EQ(errors.size(), 2);
    link->setLowerChecksum(true);
    // With lower-case checksums on, the same frame is accepted.
    port->receive(mctc::STX + body + "da" + mctc::ETX);
    EXPECT_EQ(received.size(), 1);
    link->setLowerChecksum(false);
    link->setDisableVerificaCRC(true);
    // With verification disabled, any two checksum characters pass.
    port->receive(mctc::STX + body + "ZZ" + mctc::ETX);
    EXPECT_EQ(received.size(), 2);
    // Too short to hold a checksum: no negative lengths, nothing stored.
    port->receive(bytes({0x02, 0x03, 0x02, 0x41, 0x03}));
    EXPECT_EQ(received.size(), 2);
    EXPECT_EQ(errors.size(), 2);
}

TEST_F(LinkTest, InstrumentFieldIsCheckedOnlyWhenStrumentoRispEqualsStrumento)
{
    link->Crea_Domanda({"ID"});
    QByteArrayList gas = kIdAnswer;
    gas[0] = "GAS";
    port->receive(answer(gas));
    ASSERT_EQ(received.size(), 1);
    // By default the instrument field is not checked: the GAS answer is accepted, and the first
    // field handed on reads OPA.
    EXPECT_EQ(received[0][0], "OPA");

    link->setStrumentoRisp("OPA");
    port->receive(answer(gas));
    // Once StrumentoRisp equals the kind, a foreign instrument field is an error and the answer is
    // not handed on.
    EXPECT_EQ(errors, QByteArrayList({"OPA-(ID): Apparecchiatura sconosciuta (GAS)"}));
    EXPECT_EQ(received.size(), 1);
}

TEST_F(LinkTest, CarriageReturnSplitsAndLineFeedIsDropped)
{
    link->Crea_Domanda({"VA"});
    const QByteArray body = "OPA\x17" "1\x17VA\x17" "12.50\r\n0950";
    ASSERT_EQ(mctc::checksum(body, false), "C8");
    // The checksum covers the CR and LF; after checking, CR ends a field and LF is dropped, so
    // "12.50" and "0950" become separate fields.
    port->receive(mctc::STX + body + "C8" + mctc::ETX);
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received[0], QByteArrayList({"OPA", "1", "VA", "12.50", "0950"}));
}

TEST_F(LinkTest, FieldCountIsCheckedWhenAsked)
{
    // With field-count checking on, a fifth field in an ST reply is error type 9, and nothing is
    // stored.
    link->setVerificaComando(true);
    link->Crea_Domanda({"ST"});
    port->receive(answer({"OPA", "1", "ST", "\x81", "extra"}));
    EXPECT_EQ(errors, QByteArrayList({"OPA-(ST): Numero campi non corretto (5)"}));
    EXPECT_EQ(errorTypes, std::vector<int>({9}));
    EXPECT_TRUE(link->Listadati().isEmpty());
}

TEST_F(LinkTest, FiveFieldNakIsStoredWhenCountsAreNotChecked)
{
    // A five-field NAK raises no error and is handed on, yet the exchange still returns false.
    answerRequest(1, answer({"OPA", "1", "ST", "\x15", "x"}));
    EXPECT_FALSE(link->Crea_Invia_Domanda({"ST"}));
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(received.size(), 1);
}

TEST_F(LinkTest, UnfinishedFrameIsDroppedPastTheBound)
{
    link->Crea_Domanda({"AZ"});
    // An STX followed by more than maxFrameBytes bytes with no ETX is discarded, so the buffer
    // empties.
    port->receive(mctc::STX + QByteArray(TCONNECTAPPA::maxFrameBytes + 10, 'x'));
    EXPECT_EQ(link->frameBufferSize(), 0);
    // Leading noise after the discarded bytes does not stop the next whole frame from being found.
    port->receive(QByteArray(100, 'y') + answer({"OPA", "1", "AZ"}));
    EXPECT_EQ(received.size(), 1);
}

TEST_F(LinkTest, ChunksMixedWithGarbageAreAllFoundInOrder)
{
    link->Crea_Domanda({"VA"});
    for (unsigned seed : {1u, 7u, 42u, 2024u}) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        received.clear();
        QByteArray stream;
        QByteArrayList expected;
        for (int i = 0; i < 200; ++i) {
            QByteArray garbage;
            // Up to 11 random bytes before each frame; they may include STX or ETX, which the
            // parser must get past.
            for (int n = int(rng() % 12); n > 0; --n)
                garbage.append(char(rng() % 256));
            const QByteArray value = QByteArray::number(i);
            stream += garbage + answer({"OPA", "1", "VA", value});
            expected << value;
        }
        for (int pos = 0; pos < stream.size();) {
            // Chunks of 1 to 40 bytes cut frames at random points.
            const int len = 1 + int(rng() % 40);
            port->receive(stream.mid(pos, len));
            pos += len;
            // The buffer stays within its bound after every chunk, not only at the end.
            EXPECT_LE(link->frameBufferSize(), TCONNECTAPPA::maxFrameBytes);
        }
        QByteArrayList found;
        for (const QByteArrayList& fields : received)
            found << fields.value(3);
        // All 200 values come back once each, in the order they were sent.
        EXPECT_EQ(found, expected);
    }
}

TEST_F(LinkTest, ReadOutAfterAnError)
{
    link->Crea_Domanda({"ID"});
    port->receive(answer({"OPA", "1", "ID", "ACME", "M"}));
    // By the table MARCA is field 4, present in this short answer.
    EXPECT_EQ(link->LEGGIVALORE("MARCA"), "ACME");
    // DATASCAD lies past the last field of this short answer, so it gives "".
    EXPECT_EQ(link->LEGGIVALORE("DATASCAD"), "");
    link->setLastError(4);
    // Once LastError is set, LEGGIVALORE returns "" while LEGGICAMPO still reads the raw field.
    EXPECT_EQ(link->LEGGIVALORE("MARCA"), "");
    EXPECT_EQ(link->LEGGICAMPO(3, false), "ACME");
}

TEST_F(LinkTest, ExceptionFromAHandlerGoesToTheErrorReportAndReceptionGoesOn)
{
    ScopedGeneralErrorReport report;
    const QStringList& reported = report.reported;
    link->OnCommandReceive = [](TCONNECTAPPA* l, const QByteArrayList& fields) {
        // Day 32 makes Mctcdatetodate throw; the exception must be reported once and must not
        // leave polling paused.
        TCONNECTAPPA::Mctcdatetodate(fields.value(3));
        l->setNumComandi(l->NumComandi());
    };
    link->Crea_Domanda({"VA"});
    port->receive(answer({"OPA", "1", "VA", "32132010"}));
    EXPECT_EQ(reported.size(), 1);
    EXPECT_FALSE(port->pollingPaused());
    // A valid date raises no report, so reception went on normally after the failure.
    port->receive(answer({"OPA", "1", "VA", "31122010"}));
    EXPECT_EQ(reported.size(), 1);
}

TEST_F(LinkTest, FramesAfterOneWhoseHandlerThrowsAreStillReceived)
{
    ScopedGeneralErrorReport report;
    link->OnCommandReceive = [this](TCONNECTAPPA*, const QByteArrayList& fields) {
        received << fields;
        if (fields.value(3) == "bad")
            throw std::runtime_error("handler failed");
    };
    link->Crea_Domanda({"VA"});
    // Three frames in one chunk: the middle one's handler throws, and the third is still parsed
    // and stored.
    port->receive(answer({"OPA", "1", "VA", "1"}) + answer({"OPA", "1", "VA", "bad"})
                  + answer({"OPA", "1", "VA", "2"}));
    ASSERT_EQ(received.size(), 3);
    EXPECT_EQ(link->Listadati().value(3), "2");
    EXPECT_EQ(report.reported, QStringList({"handler failed"}));

    // The same for the handler of the raw chunk.
    received.clear();
    // An exception from the raw-chunk handler is reported too, and parsing of the same chunk goes
    // on.
    link->OnComReceiveData = [](TCONNECTAPPA*, const QByteArray&) { throw std::runtime_error("chunk"); };
    port->receive(answer({"OPA", "1", "VA", "3"}));
    EXPECT_EQ(received.size(), 1);
    EXPECT_EQ(report.reported, QStringList({"handler failed", "chunk"}));
    EXPECT_FALSE(port->pollingPaused());
}

TEST(FakeSerialDriverTest, WhatWaitedDuringAPauseComesAfterTheResumeUnlessTheFakeIsFreed)
{
    for (const bool freed : {false, true}) {
        SCOPED_TRACE(freed ? "freed" : "kept");
        QByteArrayList delivered;
        auto fake = std::make_unique<FakeSerialDriver>();
        fake->OnReceiveData = [&delivered](const QByteArray& chunk) { delivered << chunk; };
        fake->Connect();
        fake->PausePolling();
        fake->receive("x");
        fake->receive("y");
        fake->ContinuePolling();
        // Chunks held back during the pause are delivered later by the event loop, never inside
        // ContinuePolling.
        EXPECT_TRUE(delivered.isEmpty());   // never inside ContinuePolling itself
        if (freed)
            fake.reset();
        QCoreApplication::processEvents();
        // Freeing the fake before the events run drops the held chunks instead of delivering them.
        EXPECT_EQ(delivered, freed ? QByteArrayList() : QByteArrayList({"x", "y"}));
    }
}

// ---- dates ----

TEST(LinkDates, MctcDates)
{
    // The format is DDMMYYYY.
    EXPECT_EQ(dateOf(TCONNECTAPPA::Mctcdatetodate("31122010")), QDate(2010, 12, 31));
    // A wrong length or an empty text gives 0.
    EXPECT_EQ(TCONNECTAPPA::Mctcdatetodate("3112201"), 0);
    EXPECT_EQ(TCONNECTAPPA::Mctcdatetodate(""), 0);
    // An impossible day or month, 29 February in a non-leap year, day zero, or any non-digit all
    // throw MctcDateError.
    for (const char* bad : {"32122010", "31132010", "29022011", "00012010", "3112201x", "3112-201"})
        EXPECT_THROW(TCONNECTAPPA::Mctcdatetodate(bad), MctcDateError) << bad;
    EXPECT_EQ(TCONNECTAPPA::Datetomctcdate(dateValue(QDate(2011, 3, 5))), "05032011");
}

TEST_F(LinkTest, VerificaDatiMctcNet)
{
    // prompts counts the messages shown. Only prompts offering Yes get the case's answer; any
    // other prompt is answered Ok.
    struct Case {
        QByteArray expiry;
        QByteArray version;
        QMessageBox::StandardButton answer;
        bool result;
        int prompts;
    } cases[] = {
        {"31122099", "100", QMessageBox::Yes, true, 0},
        {"01012010", "100", QMessageBox::No, false, 1},
        {"01012010", "100", QMessageBox::Yes, true, 1},
        {"01012010", "200", QMessageBox::Yes, false, 2},
        {"31122099", "200", QMessageBox::Yes, false, 1},
    };
    for (const Case& c : cases) {
        QStringList shown;
        ScopedPromptHandler handler([&](const PromptRequest& r) {
            shown << r.text;
            return r.buttons.testFlag(QMessageBox::Yes) ? c.answer : QMessageBox::Ok;
        });
        link->Crea_Domanda({"ID"});
        QByteArrayList fields = kIdAnswer;
        fields[7] = c.expiry;
        fields[9] = c.version;
        port->receive(answer(fields));
        EXPECT_EQ(link->VERIFICA_DATIMCTCNET("100", ""), c.result) << c.expiry.constData();
        EXPECT_EQ(shown.size(), c.prompts);
        if (c.prompts == 2) {
            EXPECT_TRUE(shown[1].contains("non supporta la versione Mctc Net"));
        }
    }
}

TEST_F(LinkTest, VerificaDatiMctcNetOnALinkFreedByItsQuestion)
{
    ScopedPromptHandler handler([this](const PromptRequest&) {
        // The prompt handler frees the link while VERIFICA_DATIMCTCNET is still running on it.
        link.reset();
        return QMessageBox::Yes;
    });
    link->Crea_Domanda({"ID"});
    QByteArrayList fields = kIdAnswer;
    fields[7] = "01012010";
    port->receive(answer(fields));
    TCONNECTAPPA* raw = link.get();
    // raw is taken before the check, since link is null afterwards; the call must return false
    // without touching the freed object.
    EXPECT_FALSE(raw->VERIFICA_DATIMCTCNET("100", ""));
    EXPECT_EQ(link, nullptr);
}

} // namespace
