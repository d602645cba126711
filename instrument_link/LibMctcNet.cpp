/*
 * Drives a request-and-answer exchange with an instrument over a serial port. A request is built
 * from the instrument kind, the address and the caller's values into an mctc::frame, written byte
 * by byte, and then waited for by pumping events until a matching answer arrives, with up to
 * FMAXTENTATIVI resends. Bytes arrive through the driver's OnReceiveData callback in Ricevi_Dati,
 * which assembles STX-to-ETX frames across calls and hands each to processFrame for checksum,
 * field and encryption checks before the fields land in FLISTARISP for LEGGIVALORE and LEGGICAMPO.
 * Any event handler may free the link, so the methods that raise events hold a LifetimeGuard on
 * m_lifetime and stop touching members once it reports the link gone.
 */
#include "LibMctcNet.h"

#include "Cp1252.h"
#include "ErrorGuard.h"
#include "FieldValidation.h"
#include "FileLookup.h"
#include "IniFile.h"
#include "LinkLogCategories.h"
#include "LogLine.h"
#include "MctcDate.h"
#include "Prompter.h"
#include "RicercaSeriale.h"
#include "Timebase.h"

#include <QDir>
#include <algorithm>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScopeGuard>
#include <QThread>

namespace {

// Error text used when no answer came: Timeout gives it when FERRORE is set with an empty
// description, and when every resend has gone unanswered.
const QByteArray kNessunaRisposta = "Nessuna risposta dal comando";

// Removes only the first '@', so "@AB@" becomes "AB@"; applied to log lines and to the command
// name shown in error messages.
QByteArray withoutFirstAt(QByteArray text)
{
    const int at = text.indexOf('@');
    if (at >= 0)
        text.remove(at, 1);
    return text;
}

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Blanks every run of at least minRun hexadecimal digits.
QByteArray withoutHexRuns(QByteArray text, int minRun)
{
    // Each pass measures the hex run that starts at i; with minRun 8, "zz12345678x" has a run from
    // 2 to 10 and becomes "zz********x", while a run of 7 digits is kept.
    for (int i = 0; i < text.size();) {
        int end = i;
        while (end < text.size() && isHexDigit(text[end]))
            ++end;
        if (end - i >= minRun)
            text.replace(i, end - i, QByteArray(end - i, '*'));
        // At a non-hex byte end equals i, so the step of one is what keeps the loop moving.
        i = std::max(end, i + 1);
    }
    return text;
}

// The COM.log form of received bytes: control characters as markers.
QByteArray withMarkers(const QByteArray& data)
{
    // Markers make the output longer than the input; the extra reserve covers a few of them.
    QByteArray out;
    out.reserve(data.size() + 16);
    for (char c : data) {
        switch (c) {
        case mctc::STX: out += "[STX] "; break;
        case mctc::ETX: out += "  [ETX]"; break;
        case mctc::NAK: out += " [NAK] "; break;
        case mctc::ETB: out += " [ETB] "; break;
        default: out += c;
        }
    }
    return out;
}

// The hourglass of an "ID" exchange; only the user-interface thread may set it.
class BusyCursor {
public:
    // The cursor is set only when it is wanted, the application is a QGuiApplication rather than a
    // core-only one, and the caller is on the application's own thread; the destructor restores it
    // under the same flag, so set and restore stay paired.
    explicit BusyCursor(bool wanted)
        : m_set(wanted && qobject_cast<QGuiApplication*>(QCoreApplication::instance())
                && QThread::currentThread() == QCoreApplication::instance()->thread())
    {
        if (m_set)
            QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    }
    ~BusyCursor()
    {
        if (m_set)
            QGuiApplication::restoreOverrideCursor();
    }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

private:
    bool m_set;
};

} // namespace

// The message quotes the rejected text, as "'3102' is not a valid date".
MctcDateError::MctcDateError(const QByteArray& text)
    : std::runtime_error("'" + text.toStdString() + "' is not a valid date")
{
}

// Uses the default driver from createSerialDriver; the other constructor takes one from the
// caller.
TCONNECTAPPA::TCONNECTAPPA(QObject* aowner)
    : QObject(aowner)
{
    init(createSerialDriver());
}

TCONNECTAPPA::TCONNECTAPPA(QObject* aowner, std::unique_ptr<SerialDriver> comport)
    : QObject(aowner)
{
    init(std::move(comport));
}

// The driver is stored first because every later setter works through FCOMPORT, and its receive
// callback is bound to this object, so received bytes go to Ricevi_Dati.
void TCONNECTAPPA::init(std::unique_ptr<SerialDriver> comport)
{
    FCOMPORT = std::move(comport);
    FCOMPORT->EnableDTROnOpen = true;
    FCOMPORT->CheckLineStatus = false;
    FCOMPORT->OnReceiveData = [this](const QByteArray& data) { Ricevi_Dati(data); };
    // The tables are still empty: this selects nothing.
    setVersioneMctc(100);
    FMAXTENTATIVI = 3;
    FNTENTATIVI = 0;
    FINIZIO = false;
    FFINE = false;
    FTOTCOMANDI = 0;
    FTIMEOUT = 1000;
    FADD = "1";
    FSTRUMENTORISP.clear();
    // Version 210 shares the count of version 200 in Seleziona_Comandi.
    NTOTLISTACOMANDI = 6;
    NTOTLISTACOMANDI200 = 6;
    // The tables are loaded only after the version was set, so no command list is selected until
    // setStrumento or setVersioneMctc is called again.
    Carica_Tabelle_Comandi(TOTLISTACOMANDI, TOTLISTACOMANDI200, TOTLISTACOMANDI210);
}

TCONNECTAPPA::~TCONNECTAPPA()
{
    // Any wait still running on the stack ends as on Terminate.
    m_lifetime.end();
    // Both flags make any wait predicate still on the stack see a terminated link.
    FEXITWAIT = true;
    FTERMINATE = true;
    // A search still running finds its calls refused and ends.
    if (m_searchSync)
        m_searchSync->abandon();
    // Disconnect is attempted only on a connected port.
    if (FCOMPORT && FCOMPORT->Connected())
        FCOMPORT->Disconnect();
}

// ---- properties ----

void TCONNECTAPPA::setStrumento(const QByteArray& kind)
{
    // Changing the kind reselects the command list for the current version.
    FSTRUMENTO = kind;
    Seleziona_Comandi();
}

void TCONNECTAPPA::setVersioneMctc(quint8 version)
{
    FVERSIONEMCTC = version;
    Seleziona_Comandi();
}

// Tables are indexed from 1. Only versions 100, 200 and 210 select anything; any other version, or
// a kind not found in the table, leaves FTOTCOMANDI and LISTACOMANDI as they were. The first table
// entry whose kind matches wins, and the copy is bounded by both the entry's count and the list
// size, while FTOTCOMANDI takes the entry's own count.
void TCONNECTAPPA::Seleziona_Comandi()
{
    const TTOTLISTACOMANDI* set = nullptr;
    int count = 0;
    switch (FVERSIONEMCTC) {
    case 100: set = &TOTLISTACOMANDI; count = NTOTLISTACOMANDI; break;
    case 200: set = &TOTLISTACOMANDI200; count = NTOTLISTACOMANDI200; break;
    case 210: set = &TOTLISTACOMANDI210; count = NTOTLISTACOMANDI200; break;
    default: return;
    }
    for (int i = 1; i <= std::min(count, TTOTLISTACOMANDI::size()); ++i) {
        const TOTCOMANDI& kind = (*set)[i];
        if (kind.APPARECCHIATURA != FSTRUMENTO)
            continue;
        FTOTCOMANDI = kind.NTOTCOMANDI;
        for (int k = 1; k <= std::min<int>(kind.NTOTCOMANDI, TLISTACOMANDI::size()); ++k)
            LISTACOMANDI[k] = kind.LISTACOMANDI[k];
        return;
    }
}

// Reads the settings live from the driver and caches them in FPORTSETTINGS.
TPORTSETTINGS TCONNECTAPPA::SettaggioPorta()
{
    const SerialDriver& port = *FCOMPORT;
    FPORTSETTINGS = {port.PortName(), port.BaudRateValue(), port.DataBits(), port.Parity(),
                     port.StopBits(), port.HwFlow(), port.SwFlow(), port.EnableDTROnOpen,
                     port.CheckLineStatus};
    return FPORTSETTINGS;
}

void TCONNECTAPPA::setSettaggioPorta(const TPORTSETTINGS& settings)
{
    FPORTSETTINGS = settings;
    SerialDriver& port = *FCOMPORT;
    // The driver receives the name through prefixedPortName, while FPORTSETTINGS keeps the name as
    // given.
    port.setPortName(prefixedPortName(settings.PortName));
    port.setBaudRateValue(settings.BaudRateValue);
    port.setDataBits(settings.DataBits);
    port.setParity(settings.Parity);
    port.setStopBits(settings.StopBits);
    port.setHwFlow(settings.HwFlow);
    port.setSwFlow(settings.SwFlow);
    port.EnableDTROnOpen = settings.EnableDTROnOpen;
    port.CheckLineStatus = settings.CheckLineStatus;
}

// ---- port ----

bool TCONNECTAPPA::Setta_porta(const QString& PORTA, int BAUDERATE)
{
    // Only the port and the baud rate vary here; the other settings are fixed, with DTR raised on
    // open and line-status checks off. Always returns true.
    setSettaggioPorta({PORTA, BAUDERATE, 3, 0, 0, 1, 0, true, false});
    return true;
}

bool TCONNECTAPPA::Open()
{
    // The driver opens synchronously: a port still closed now will stay so.
    const bool opened = FCOMPORT->Connect();
    // Clearing FTERMINATE lets later waits run; otherwise a link closed earlier would end every
    // wait at once.
    FTERMINATE = false;
    // A port that stays closed is reported through doErrore as a port error, while the return
    // value is the result of Connect.
    if (!FCOMPORT->Connected())
        doErrore("Impossibile aprire la porta " + cp1252::fromUnicode(FCOMPORT->PortName()), LinkError::Port);
    return opened;
}

bool TCONNECTAPPA::ClosePorta()
{
    FCOMPORT->Disconnect();
    // Marks the close as intended, so running waits end and lineLost does not count it as a lost
    // line.
    FTERMINATE = true;
    return true;
}

// ---- requests ----

QByteArrayList TCONNECTAPPA::requestFields(const QByteArrayList& values) const
{
    QByteArrayList fields;
    fields.reserve(values.size() + 2);
    // The first field is the answer kind when one is set, otherwise the instrument kind, then the
    // address, then the values: kind "OPA", address "1" and values {"ID"} give {"OPA","1","ID"}.
    fields << (FSTRUMENTORISP.isEmpty() ? FSTRUMENTO : FSTRUMENTORISP) << FADD;
    fields << values;
    return fields;
}

void TCONNECTAPPA::registerRequest(const QByteArray& kind)
{
    // FDOMANDE is 1-based and the first inactive slot takes the request; when every slot is active
    // the request is not recorded.
    for (int i = 1; i <= FDOMANDE.size(); ++i) {
        if (!FDOMANDE[i].Attivo) {
            FDOMANDE[i] = {kind, FADD, FCOMANDO, true};
            return;
        }
    }
}

bool TCONNECTAPPA::Crea_Domanda(const QByteArrayList& values)
{
    const QByteArrayList fields = requestFields(values);
    // The command is the first value upper-cased; with no values it is empty.
    FCOMANDO = values.value(0).toUpper();
    comandoAttuale = FCOMANDO;
    // Cleared before the lookup, so an unknown command is never handled as encrypted, while
    // COMANDO keeps the rest of its previous entry.
    COMANDO.CIFRATO = false;
    // A zero result from ultimoComando means the command is not in the list.
    if (const int entry = ultimoComando(LISTACOMANDI, FTOTCOMANDI, FCOMANDO))
        COMANDO = LISTACOMANDI[entry];
    FDOMANDA = mctc::frame(fields, FLOWERCHECKSUM);
    FNTENTATIVI = 0;
    FEXITWAIT = false;
    return true;
}

// Unlike Crea_Domanda, leaves COMANDO, comandoAttuale and FEXITWAIT untouched, upper-cases every
// field, and may append an INI section as one extra field.
void TCONNECTAPPA::Crea_domanda_conesito(const QByteArrayList& values, const QString& sezione,
                                         const QString& fileIni)
{
    QByteArrayList fields = requestFields(values);
    FCOMANDO = values.value(0).toUpper();
    // Registered under the first field, which is the answer kind when one is set.
    registerRequest(fields.first());

    QByteArray section;
    const QFileInfo iniInfo(fileIni);
    // With a file and a section, the section travels only if the file is found through existsCi
    // and resolveCi and holds that section; its header and key lines are joined with CRLF.
    if (!fileIni.isEmpty() && !sezione.isEmpty() && existsCi(iniInfo.path(), iniInfo.fileName())) {
        const IniFile ini(resolveCi(iniInfo.path(), iniInfo.fileName()));
        if (ini.hasSection(sezione)) {
            section = "[" + cp1252::fromUnicode(sezione) + "]\r\n";
            for (const QByteArray& line : ini.keyLines(sezione))
                section += line + "\r\n";
        }
    } else if (fileIni.isEmpty() && !sezione.isEmpty()) {
        section = "[" + cp1252::fromUnicode(sezione) + "]\r\n";
    }

    // Upper-casing runs before the section is appended, so the section text keeps its case.
    for (QByteArray& field : fields)
        field = field.toUpper();
    if (!section.isEmpty())
        fields << section;
    FDOMANDA = mctc::frame(fields, FLOWERCHECKSUM);
    FNTENTATIVI = 0;
}

// Processes pending events once, then sleeps on events until done() holds or the deadline passes.
// The return value is false only when the link was freed during the wait; the caller tells an
// expired deadline from a met condition by the time or by its own state.
bool TCONNECTAPPA::pumpUntil(qint64 deadlineMs, const std::function<bool()>& done)
{
    const LifetimeGuard alive(m_lifetime);
    Timebase& tb = timebase();
    tb.processEvents();
    while (alive && !done()) {
        const qint64 left = deadlineMs - tb.nowMs();
        if (left <= 0)
            break;
        tb.waitForEvents(left);
    }
    return alive.alive();
}

bool TCONNECTAPPA::Invia_Domanda()
{
    const LifetimeGuard alive(m_lifetime);
    // A request still waiting for its answer gets up to two seconds.
    const qint64 start = timebase().nowMs();
    // The wait ends when nothing is outstanding, the earlier answer came, the link was terminated,
    // or the line was lost.
    if (!pumpUntil(start + 2000,
                   [this] { return !FCOMANDOINVIATO || FCOMANDORICEVUTO || FTERMINATE || lineLost(); }))
        return false;
    const bool expired = timebase().nowMs() - start >= 2000;
    // After a full two seconds with the earlier request still unanswered, the flags and answer are
    // reset and nothing is written on this call.
    if (!FTERMINATE && expired && !FCOMANDORICEVUTO) {
        FCOMANDORICEVUTO = false;
        FCOMANDOINVIATO = false;
        FLISTARISP.clear();
        return true;
    }

    FCOMANDORICEVUTO = false;
    // Set before the write, so a following call waits for this request's answer.
    FCOMANDOINVIATO = true;
    registerRequest(FSTRUMENTO);
    FERRORE = false;
    MsgErrore = {};
    FLISTARISP.clear();

    // COMANDPACKET holds one entry per request byte; the handler gets a copy, and the bytes
    // written come from FDOMANDA, so the handler's changes do not alter what is sent.
    COMANDPACKET.clear();
    for (char b : std::as_const(FDOMANDA))
        COMANDPACKET << QByteArray(1, b);
    QByteArrayList packet = COMANDPACKET;
    doCommandSending(packet);
    if (!alive)
        return false;

    // The FFREQAGG pause comes before the first byte is written.
    timebase().sleepMs(FFREQAGG);

    // The log and the diagnostic line show the bytes that were written even if FDOMANDA changes
    // meanwhile.
    const QByteArray request = FDOMANDA;
    try {
        for (char b : request) {
            if (!FCOMPORT->SendByte(b)) {
                sendFailed();
                return false;
            }
        }
        // The request reaches the device in one piece.
        if (!FCOMPORT->Flush()) {
            sendFailed();
            return false;
        }
        // doCommandSend is raised only when no error arose before or during the write.
        if (!FERRORE)
            doCommandSend();
    } catch (...) {
        const QString text = errorText(std::current_exception());
        // The instrument log is used only while the link lives and logging is on; otherwise the
        // text goes to the lcLink warning category.
        if (alive && FCREALOG)
            Scrivi_Log(logName(), "Errore durante l'invio della domanda: " + cp1252::fromUnicode(text));
        else
            qCWarning(lcLink).noquote() << "Errore durante l'invio della domanda:" << text;
    }
    if (!alive)
        return true;
    qCDebug(lcLink).noquote() << diagnosticHead() << "request" << diagnosticFrame(request);
    if (FCREALOG)
        Scrivi_Log(logName(), "Domanda: " + request);
    return true;
}

// Sets FERRORE so Timeout reports this description; unlike doErrore it raises no event and leaves
// FLASTERROR alone.
void TCONNECTAPPA::sendFailed()
{
    FCOMANDOINVIATO = false;
    FERRORE = true;
    MsgErrore.APPA = FSTRUMENTO;
    MsgErrore.DESCRIZIONE = "Errore durante l'invio sulla porta " + cp1252::fromUnicode(FCOMPORT->PortName());
    MsgErrore.COMANDO = FCOMANDO;
}

bool TCONNECTAPPA::lineLost() const
{
    // Only an unplanned close counts, because ClosePorta and the destructor set FTERMINATE first.
    return !FTERMINATE && !FCOMPORT->Connected();
}

bool TCONNECTAPPA::belongsToRequest(const QByteArrayList& fields) const
{
    // Needs at least three fields, a first field equal to either kind, and the third field equal
    // to the command; processFrame has already checked the address.
    return fields.size() >= 3 && (fields[0] == FSTRUMENTO || fields[0] == FSTRUMENTORISP)
        && fields[2] == FCOMANDO;
}

// Returns true for a failed exchange, and also when the link was freed during the wait, in which
// case the caller must not touch the object. For example, with FTIMEOUT 1000 and FMAXTENTATIVI 3,
// a silent device gets the first write and three resends, each followed by 1000 ms of silence,
// before the exchange gives up.
bool TCONNECTAPPA::Timeout(QByteArray& ERRORSTR)
{
    const LifetimeGuard alive(m_lifetime);
    bool failed = false;
    if (FERRORE) {
        // The request could not be written, or an error came before the wait.
        if (MsgErrore.DESCRIZIONE.isEmpty())
            MsgErrore.DESCRIZIONE = kNessunaRisposta;
        ERRORSTR = MsgErrore.DESCRIZIONE;
        failed = true;
    } else {
        // Only the "ID" exchange shows the hourglass.
        const BusyCursor hourglass(FCOMANDO == "ID");
        bool gaveUp = false;
        qint64 attemptStart = timebase().nowMs();
        while (true) {
            // Sleeps until a byte arrives or the attempt runs out.
            if (!pumpUntil(attemptStart + FTIMEOUT, [this] {
                    return FTERMINATE || FERRORE || belongsToRequest(FLISTARISP) || lineLost();
                }))
                return true;
            // An attempt counts as expired only after a full FTIMEOUT since its write.
            FRINVIODOMANDA = timebase().nowMs() - attemptStart >= FTIMEOUT;
            FDOMANDAINVIATA = {FDOMANDA, FSTRUMENTO, FADD};
            if (FTERMINATE)
                break;
            // A stale answer to another request is dropped, so it cannot be taken for this one.
            if (FLISTARISP.size() >= 2 && !belongsToRequest(FLISTARISP))
                FLISTARISP.clear();
            if (FERRORE || belongsToRequest(FLISTARISP))
                break;
            if (lineLost()) {
                // The line went away: no answer can come, whatever resends are left.
                sendFailed();
                ERRORSTR = MsgErrore.DESCRIZIONE;
                break;
            }
            // Woken before the time-out without a result, the same attempt keeps waiting.
            if (!FRINVIODOMANDA)
                continue;
            if (FNTENTATIVI < FMAXTENTATIVI) {
                ++FNTENTATIVI;
                qCDebug(lcLink).noquote() << diagnosticHead() << "no answer in" << FTIMEOUT << "ms, resend"
                                          << FNTENTATIVI << "of" << FMAXTENTATIVI;
                // Marks the earlier request as answered, so the wait at the start of Invia_Domanda
                // returns at once for the resend.
                FCOMANDORICEVUTO = true;
                const bool written = Invia_Domanda();
                if (!alive)
                    return true;
                // The time-out counts from the write, after the FreqAgg pause.
                attemptStart = timebase().nowMs();
                if (!written) {
                    // Reported as a failed first write is.
                    ERRORSTR = MsgErrore.DESCRIZIONE;
                    break;
                }
                continue;
            }
            // No answer within the time-out of the last write.
            FEXITWAIT = true;
            FLASTERROR = quint8(LinkError::Exchange);
            FERRORE = true;
            // Frees the first of slots 1 and 2 that was registered for this instrument kind.
            for (int i = 1; i <= 2; ++i) {
                if (FDOMANDE[i].Strumento == FSTRUMENTO) {
                    FDOMANDE[i] = {};
                    break;
                }
            }
            FEXITWAIT = false;
            gaveUp = true;
            break;
        }

        // An error fails the exchange, and so does an answer without the instrument kind and
        // command. A three-field answer succeeds. A longer one fails when its fourth field is
        // "COD" or NAK, or when the link was terminated; for example, {"OPA","1","ID","COD","12"}
        // fails.
        if (FERRORE) {
            failed = true;
        } else if (!(FLISTARISP.size() >= 3 && FLISTARISP[0] == FSTRUMENTO && FLISTARISP[2] == FCOMANDO)) {
            failed = true;
        } else if (FLISTARISP.size() < 4) {
            failed = false;
        } else {
            const QByteArray& f4 = FLISTARISP[3];
            failed = f4 == "COD" || f4 == QByteArray(1, mctc::NAK) || FTERMINATE;
        }
        // Giving up overrides any text set during the wait.
        if (gaveUp)
            ERRORSTR = kNessunaRisposta;
    }
    // A failure without text, such as a COD answer already reported through doCodErrore, raises no
    // second error.
    if (failed) {
        FLASTMESSERROR = ERRORSTR;
        if (!ERRORSTR.isEmpty())
            doErrore(ERRORSTR, LinkError::Exchange);
    }
    return failed;
}

bool TCONNECTAPPA::Crea_Invia_Domanda(const QByteArrayList& values)
{
    // With the port closed, only FLASTMESSERROR records the failure; no event is raised.
    if (!FCOMPORT->Connected()) {
        FLASTMESSERROR = "Impossibile aprire la porta " + cp1252::fromUnicode(FCOMPORT->PortName());
        return false;
    }
    const LifetimeGuard alive(m_lifetime);
    Crea_Domanda(values);
    Invia_Domanda();
    if (!alive)
        return false;
    QByteArray error;
    // True only when the exchange succeeded and the link is still alive.
    return !Timeout(error) && alive;
}

// Unlike Crea_Invia_Domanda, does not check that the port is connected first.
bool TCONNECTAPPA::Crea_Invia_Domanda_CON_ESITO(const QByteArrayList& values, const QString& sezione,
                                                const QString& fileIni)
{
    const LifetimeGuard alive(m_lifetime);
    Crea_domanda_conesito(values, sezione, fileIni);
    Invia_Domanda();
    if (!alive)
        return false;
    QByteArray error;
    return !Timeout(error) && alive;
}

// ---- reception ----

void TCONNECTAPPA::Ricevi_Dati(const QByteArray& data)
{
    const LifetimeGuard alive(m_lifetime);
    SerialDriver* port = FCOMPORT.get();
    // Polling stops while the data is handled; the guard resumes it on every exit, but only for a
    // link that is still alive.
    port->PausePolling();
    const auto resume = qScopeGuard([&alive, port] {
        if (alive)
            port->ContinuePolling();
    });

    // A handler's exception is reported and reception goes on with the next frame.
    guarded([&] { doComReceiveData(data); });
    if (!alive)
        return;
    if (FCREALOG)
        // A received piece may hold any few digits of the HASH.
        Scrivi_Log("COM.log", "Risposta: " + withMarkers(keyInTransit() ? withoutHexRuns(data, 1) : data));

    // Frames are taken by runs of bytes between their STX and ETX.
    qsizetype i = 0;
    while (i < data.size()) {
        // Outside a frame, bytes before the next STX are dropped.
        if (!FINIZIO) {
            i = data.indexOf(mctc::STX, i);
            if (i < 0)
                break;
        }
        // An STX always starts a new frame, discarding any partial one.
        if (data[i] == mctc::STX) {
            FRISPOSTA = QByteArray(1, mctc::STX);
            FINIZIO = true;
            FFINE = false;
            ++i;
            continue;
        }
        // Copies the run up to the next STX or ETX in one append.
        qsizetype end = i;
        while (end < data.size() && data[end] != mctc::STX && data[end] != mctc::ETX)
            ++end;
        FRISPOSTA.append(data.constData() + i, end - i);
        i = end;
        // An overlong partial frame is discarded, and reception resyncs at the next STX.
        if (FRISPOSTA.size() > maxFrameBytes) {
            FRISPOSTA.clear();
            FINIZIO = false;
            continue;
        }
        // A piece that ends mid-frame leaves FINIZIO set, so the next call goes on appending to
        // FRISPOSTA.
        if (i == data.size() || data[i] != mctc::ETX)
            continue;
        FRISPOSTA.append(mctc::ETX);
        ++i;
        // The frame is copied and the state reset before processing, so reception re-entered from
        // a handler starts a clean frame.
        const QByteArray frame = FRISPOSTA;
        FRISPOSTA.clear();
        FINIZIO = false;
        FFINE = false;
        qCDebug(lcLink).noquote() << diagnosticHead() << "answer" << diagnosticFrame(frame);
        guarded([&] { processFrame(frame); });
        if (!alive)
            return;
    }
}

// A frame is STX, a body, two checksum bytes and ETX. In a 10-byte frame, the checksum of bytes 1
// to 6 is compared with bytes 7 and 8. With verification off, every frame passes.
bool TCONNECTAPPA::Verifica_Checksum(const QByteArray& frame) const
{
    if (FDISABLEVERIFICACRC)
        return true;
    if (frame.size() < 4)
        return false;
    return mctc::checksum(frame.mid(1, frame.size() - 4), FLOWERCHECKSUM) == frame.mid(frame.size() - 3, 2);
}

void TCONNECTAPPA::processFrame(const QByteArray& frame)
{
    const LifetimeGuard alive(m_lifetime);
    if (!Verifica_Checksum(frame)) {
        if (FCREALOG) {
            // The log shows the numeric byte values of the expected and received checksum
            // characters, with 0 for any that are missing.
            const QByteArray expected = frame.size() >= 4
                ? mctc::checksum(frame.mid(1, frame.size() - 4), FLOWERCHECKSUM)
                : QByteArray(2, '\0');
            const QByteArray received = frame.size() >= 3 ? frame.mid(frame.size() - 3, 2) : QByteArray();
            auto code = [](const QByteArray& s, int i) {
                return QByteArray::number(i < s.size() ? static_cast<unsigned char>(s[i]) : 0);
            };
            Scrivi_Log(logName(), "Risposta CRC Errato: " + code(expected, 0) + "=" + code(received, 0)
                           + " - " + code(expected, 1) + "=" + code(received, 1));
        }
        doErrore("CRC ERRATO", LinkError::Answer);
        return;
    }

    // Splits the body between STX and the checksum.
    QByteArrayList fields = mctc::splitFields(frame.mid(1, std::max<qsizetype>(0, frame.size() - 4)));
    // When the answer kind differs from the instrument kind, the first field is renamed to the
    // instrument kind before any check.
    if (FSTRUMENTORISP != FSTRUMENTO)
        fields[0] = FSTRUMENTO;
    if (fields.size() < 3)
        return;
    const bool kindMatches = fields[0] == FSTRUMENTORISP || fields[0] == FSTRUMENTO;
    if (!(kindMatches && fields[1] == FADD && fields[2] == FCOMANDO)) {
        // The reported cause is chosen in order: a command mismatch first, then the kind, then the
        // address.
        if (fields[2] != FCOMANDO)
            doErrore("Comando sconosciuto (" + fields[2] + ")", LinkError::Answer);
        else if (fields[0] != FSTRUMENTO)
            doErrore("Apparecchiatura sconosciuta (" + fields[0] + ")", LinkError::Answer);
        else
            doErrore("Indirizzo sconosciuto (" + fields[1] + ")", LinkError::Answer);
        return;
    }

    FCOMANDORICEVUTO = true;
    if (FCREALOG)
        Scrivi_Log(logName(), "Risposta: " + frame);
    // "AD" answers are stored as they are, without resetting the error state or running any
    // further check.
    if (fields[2] == "AD") {
        storeFields(fields);
        return;
    }

    FLASTERROR = kNoLinkError;
    FERRORE = false;
    // A COD answer leaves FERRORE false but records an instrument-code error, passes the fifth
    // field to doCodErrore, and stores the fields, so that Timeout sees "COD" and fails.
    if (fields.size() >= 4 && fields[3] == "COD") {
        FLASTERROR = quint8(LinkError::InstrumentCode);
        MsgErrore.APPA = FSTRUMENTO;
        MsgErrore.COMANDO = FCOMANDO;
        MsgErrore.DESCRIZIONE.clear();
        doCodErrore(fields.value(4));
        if (alive)
            storeFields(fields);
        return;
    }
    // A refusal is exactly four fields, with the fourth starting with NAK.
    if (fields.size() == 4 && fields[3].startsWith(mctc::NAK)) {
        doErrore("NAK", LinkError::Refused);
        if (alive)
            storeFields(fields);
        return;
    }
    // With verification on, the field count must equal COMANDO.DIM, except for a six-field FAR
    // "VA" answer.
    if (FVERIFICACOMANDO && fields.size() != COMANDO.DIM
        && !(FSTRUMENTO == "FAR" && FCOMANDO == "VA" && fields.size() == 6)) {
        doErrore("Numero campi non corretto (" + QByteArray::number(fields.size()) + ")", LinkError::FieldCount);
        return;
    }
    // For encrypted commands, the IV in the fourth field is checked first, then the CRC32 over the
    // fields.
    if (COMANDO.CIFRATO) {
        const QByteArray iv = fields.value(3);
        if (!vettoreIVValido(iv)) {
            doErrore("(VETTOREIV) VAL./DIM. NON VALIDA(" + iv + ")", LinkError::Answer);
            return;
        }
        if (!Verifica_CRC32(fields)) {
            // Resets reception so no partial frame survives the rejected answer.
            FRISPOSTA.clear();
            FINIZIO = false;
            FFINE = false;
            if (FCREALOG) {
                for (int j = 0; j < fields.size(); ++j)
                    Scrivi_Log(logName(), "Risposta: CAMPO " + QByteArray::number(j) + ":" + fields[j]);
            }
            doErrore("CRC32 O VETTORE IV ERRATO", LinkError::Answer);
            return;
        }
    }
    QByteArray text;
    // A true result means the answer was rejected; Verifica_Risposta reports errors through
    // ctx.doErrore.
    if (Verifica_Risposta(FCOMPORT->PortName(), fields, text))
        return;
    storeFields(fields);
    // The stored fields are also passed to handlers through COMANDPACKET.
    COMANDPACKET = fields;
    doCommandReceive(COMANDPACKET);
}

void TCONNECTAPPA::storeFields(const QByteArrayList& fields)
{
    FLISTARISP = fields;
}

// Packs the link state and callbacks into a context for the free Verifica_Risposta; ctx.FERRORE is
// a snapshot taken at this call.
bool TCONNECTAPPA::Verifica_Risposta(const QString& portName, const QByteArrayList& fields, QByteArray& text)
{
    Q_UNUSED(portName);
    Q_UNUSED(text);
    ContestoVerifica ctx;
    ctx.VerificaComando = FVERIFICACOMANDO;
    ctx.FERRORE = FERRORE;
    ctx.Strumento = FSTRUMENTO;
    ctx.FCOMANDO = FCOMANDO;
    ctx.LISTACOMANDI = &LISTACOMANDI;
    ctx.NumComandi = FTOTCOMANDI;
    if (FVERIFICACOMANDO)   // only the checks read the date, which costs a look at the time zone
        ctx.oggi = timebase().localNow().date();
    ctx.doErrore = [this](const QByteArray& testo, quint8 tipo) { doErrore(testo, tipo); };
    ctx.scriviVettoreIV = [this](const QByteArray& valore) { setVETTOREIV(valore); };
    ctx.decifraCampo = [this](const QByteArray& cifrato) { return Decifra(cifrato); };
    return ::Verifica_Risposta(ctx, fields);
}

bool TCONNECTAPPA::Verifica_CRC32(const QByteArrayList& fields)
{
    // The log records the plaintext and both CRC values, so it shows why a check failed.
    const Crc32Check check = FSESSIONE.Verifica_CRC32(COMANDO, fields);
    if (FCREALOG) {
        Scrivi_Log(logName(), "Controllo CRC32: " + check.plaintext);
        Scrivi_Log(logName(), "Controllo CRC32: " + check.computed + "=" + check.received);
    }
    return check.ok;
}

QByteArray TCONNECTAPPA::Decifra(const QByteArray& hex)
{
    return FSESSIONE.decrypt(hex);
}

// ---- read-out ----

QByteArray TCONNECTAPPA::LEGGIVALORE(const QByteArray& CAMPO)
{
    // FORMATO is 1-based and entry k describes FLISTARISP[k-1]; a FORMATO[4] named "VETTOREIV"
    // reads FLISTARISP[3].
    const int stored = FLISTARISP.size();
    if (FCREALOG) {
        QByteArray text = "COMANDO:[" + COMANDO.NOME + "] - NOMECAMPO:[" + CAMPO + "]\r\n";
        if (FLASTERROR == kNoLinkError) {
            for (int k = 1; k <= std::min(stored, COMANDO.FORMATO.size()); ++k) {
                if (COMANDO.FORMATO[k].NOME != CAMPO)
                    continue;
                QByteArray value = FLISTARISP[k - 1];
                if (COMANDO.FORMATO[k].CIFRATO)
                    value = Decifra(value);
                // "STATO" fields are logged as the numeric code of their first byte, and empty
                // ones are left out.
                if (CAMPO.contains("STATO")) {
                    if (value.isEmpty())
                        continue;
                    value = QByteArray::number(static_cast<unsigned char>(value[0]));
                }
                text += "NOMECAMPO:" + CAMPO + " - VALORE:[" + QByteArray::number(k) + "] :" + value + "\r\n";
            }
        }
        Scrivi_Log(logName(), text);
    }
    // After any link error, every read gives an empty value.
    if (FLASTERROR != kNoLinkError)
        return {};
    // The first entry with the name wins, the search is bounded by COMANDO.DIM, and a missing
    // field reads as empty; encrypted fields are decrypted with the current session.
    for (int k = 1; k <= std::min<int>(COMANDO.DIM, COMANDO.FORMATO.size()); ++k) {
        if (COMANDO.FORMATO[k].NOME != CAMPO)
            continue;
        const QByteArray value = FLISTARISP.value(k - 1);
        return COMANDO.FORMATO[k].CIFRATO ? Decifra(value) : value;
    }
    return {};
}

QByteArray TCONNECTAPPA::LEGGICAMPO(int IDCAMPO, bool CIFRATO)
{
    // IDCAMPO indexes FLISTARISP from 0; an index out of range gives an empty value.
    const QByteArray value = FLISTARISP.value(IDCAMPO);
    if (!CIFRATO)
        return value;
    // Decryption needs the IV in the fourth field, which is set before decrypting.
    if (FLISTARISP.size() < 4)
        return {};
    setVETTOREIV(FLISTARISP[3]);
    return Decifra(value);
}

TDateTime TCONNECTAPPA::Mctcdatetodate(const QByteArray& date)
{
    // Text that is not eight characters long gives 0 rather than an error.
    if (date.size() != 8)
        return 0;
    // The validation's own reader: a date it accepted always converts.
    const std::optional<QDate> result = leggiDataMctc(date);
    // Eight characters that do not read as a date throw MctcDateError.
    if (!result)
        throw MctcDateError(date);
    return dateValue(*result);
}

QByteArray TCONNECTAPPA::Datetomctcdate(TDateTime value)
{
    const QDate date = dateOf(value);
    auto digits = [](int value, int width) { return QByteArray::number(value).rightJustified(width, '0'); };
    // Produces day, month and year zero-padded to 2, 2 and 4 digits: day 5 and month 3 give "0503"
    // followed by the four-digit year.
    return digits(date.day(), 2) + digits(date.month(), 2) + digits(date.year(), 4);
}

bool TCONNECTAPPA::VERIFICA_DATIMCTCNET(const QByteArray& VERMCTC, const QByteArray& DATAMCTC)
{
    Q_UNUSED(DATAMCTC);
    // The message boxes run a modal loop, inside which the link may be freed.
    const LifetimeGuard alive(m_lifetime);
    bool allowed = true;
    // The seventh field of the last answer is the date compared with today; if it is not eight
    // characters it converts to 0, so the question is asked.
    if (dateValue(timebase().localNow().date()) > Mctcdatetodate(LEGGICAMPO(7, false))) {
        PromptRequest question;
        question.text = QString::fromUtf8("ATTENZIONE!!\nL'apparecchiatura è scaduta.\n"
                                          "Continuare con l'esecuzione della prova?");
        question.icon = QMessageBox::Question;
        question.buttons = QMessageBox::Yes | QMessageBox::No;
        allowed = prompt(question) == QMessageBox::Yes;
        if (!alive)
            return false;
    }
    // A ninth field that differs from VERMCTC refuses the test, even after a Yes to the question
    // above.
    if (LEGGICAMPO(9, false) != VERMCTC) {
        PromptRequest warning;
        warning.text = QStringLiteral("ATTENZIONE!!\nL'apparecchiatura non supporta la versione Mctc Net.\n"
                                      "Impossibile eseguire la prova.");
        warning.icon = QMessageBox::Warning;
        prompt(warning);
        return false;
    }
    return allowed;
}

// ---- events and errors ----

namespace {

// Calls an event handler through a copy, so that a handler that frees the link
// (and with it the handler member) keeps running on live captures.
template <typename Handler, typename... Args>
void raiseEvent(const Handler& handler, Args&&... args)
{
    // An empty handler is skipped; otherwise the copy is called.
    if (const Handler keep = handler)
        keep(std::forward<Args>(args)...);
}

} // namespace

void TCONNECTAPPA::doCodErrore(const QByteArray& CODERRORE)
{
    raiseEvent(onCodErrore, this, CODERRORE);
}

void TCONNECTAPPA::doErrore(const QByteArray& ERRORE, quint8 Tipoerrore)
{
    // Clearing FCOMANDOINVIATO keeps the next Invia_Domanda from waiting on an answer that will
    // not come.
    FCOMANDOINVIATO = false;
    FLASTERROR = Tipoerrore;
    MsgErrore.COMANDO = withoutFirstAt(FCOMANDO);
    MsgErrore.APPA = FSTRUMENTO;
    // Kind "OPA", command "@ID" and error "NAK" give "OPA-(ID): NAK".
    MsgErrore.DESCRIZIONE = MsgErrore.APPA + "-(" + MsgErrore.COMANDO + "): " + ERRORE;
    FERRORE = true;
    // The handler gets a copy, since it may free the link and with it MsgErrore.
    const QByteArray text = MsgErrore.DESCRIZIONE;
    raiseEvent(onErrore, this, text, Tipoerrore);
}

void TCONNECTAPPA::doComReceiveData(const QByteArray& dato)
{
    raiseEvent(OnComReceiveData, this, dato);
}

void TCONNECTAPPA::doCommandReceive(const QByteArrayList& fields)
{
    const LifetimeGuard alive(m_lifetime);
    // The IV is set from the answer before any other field is read.
    if (COMANDO.CIFRATO)
        setVETTOREIV(LEGGIVALORE("VETTOREIV"));
    // A successful "TG" answer supplies the key material. Version 200 takes the HASH from field
    // index 6 on an RSCE connection and by name otherwise; version 210 takes the public key the
    // same way.
    if (FCOMANDO == "TG" && !FERRORE) {
        if (FVERSIONEMCTC == 200) {
            setHASH(FTIPOCOLL == RSCE ? fields.value(6) : LEGGIVALORE("HASH"));
        } else if (FVERSIONEMCTC == 210 && FTIPOCOLL == RSCE) {
            setChiavePubblica(fields.value(6), fields.value(7));
        } else if (FVERSIONEMCTC == 210) {
            const QByteArray esponente = LEGGIVALORE("ESPONENTECHIAVE");
            setChiavePubblica(LEGGIVALORE("MODULOCHIAVE"), esponente);
        }
    }
    if (alive)
        raiseEvent(OnCommandReceive, this, fields);
}

void TCONNECTAPPA::doCommandSending(QByteArrayList& packet)
{
    raiseEvent(OnCommandSending, this, packet);
}

void TCONNECTAPPA::doRicercaSeriale(int Stato, const QString& Porta, const QString& BaudeRate,
                                    const QString& Indirizzo)
{
    // The state is stored before the event, so a handler reading it sees the new value.
    fStatoRicercaSeriale = Stato;
    raiseEvent(OnRicercaSeriale, this, Stato, Porta, BaudeRate, Indirizzo);
}

void TCONNECTAPPA::doCommandSend()
{
    raiseEvent(OnCommandSend, this);
}

void TCONNECTAPPA::doVerificaSezione(const QByteArray& sezione, bool& valid)
{
    raiseEvent(OnVerificaSezione, this, sezione, valid);
}

// ---- logs ----

QByteArray TCONNECTAPPA::logName() const
{
    // A kind that contains a path separator, "..", or NUL gives an empty name, which Scrivi_Log
    // skips, so log files stay in the current directory.
    if (FSTRUMENTO.contains('/') || FSTRUMENTO.contains('\\') || FSTRUMENTO.contains("..")
        || FSTRUMENTO.contains('\0'))
        return {};
    return FSTRUMENTO + ".log";
}


// The version-200 "TG" answer carries the HASH the session key is taken from:
// no log keeps it, whole or in pieces.
bool TCONNECTAPPA::keyInTransit() const
{
    return FCOMANDO == "TG" && FVERSIONEMCTC == 200;
}

QString TCONNECTAPPA::diagnosticHead() const
{
    return cp1252::toUnicode(FSTRUMENTO) + QStringLiteral(" on ") + serialDeviceName(FCOMPORT->PortName())
        + QLatin1Char(':');
}

QString TCONNECTAPPA::diagnosticFrame(const QByteArray& frame) const
{
    // Frames mask only runs of at least eight hex digits, whereas Ricevi_Dati masks every hex
    // digit of a raw piece, which may hold only part of the HASH.
    return cp1252::toUnicode(withMarkers(keyInTransit() ? withoutHexRuns(frame, 8) : frame));
}

void TCONNECTAPPA::Scrivi_Log(const QByteArray& fileName, const QByteArray& text) const
{
    // An empty name, as logName gives for an unusable kind, writes nothing.
    if (fileName.isEmpty())
        return;
    QByteArray line = withoutFirstAt(text);
    if (keyInTransit())
        line = withoutHexRuns(line, 8);
    // The log file is resolved against the current directory.
    const QString path = QDir::current().filePath(cp1252::toUnicode(fileName));
    // The exchange goes on without its log line.
    QString error;
    if (!appendLogLine(path, timebase().localNow(), cp1252::toUnicode(line), &error))
        qCInfo(lcLink).noquote() << path << "cannot be written:" << error;
}
