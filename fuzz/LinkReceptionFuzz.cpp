#include "LinkReceptionFuzz.h"

#include "CommandTables.h"
#include "ErrorGuard.h"
#include "FakeSerialDriver.h"
#include "LibMctcNet.h"
#include "Prompter.h"
#include "Timebase.h"

#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

// Layout of an input:
//   byte 0  bits 0-1 protocol version (100, 200, 210, 100); bit 2 VerificaComando;
//           bit 3 LowerChecksum; bit 4 DisableVerificaCRC; bit 5 StrumentoRisp set
//           to the kind; bit 6 TipoCollegamento RSCE; bit 7 CreaLog
//   byte 1  bits 0-2 instrument kind (OPA, RPM, GAS, FON, FAR, VEL, OPA, RPM);
//           bits 3-4 MaxTentativi; bit 5 a whole exchange on a fake clock (else the
//           request is only built and the bytes are fed at once); bit 6 the
//           operator answers Yes; bit 7 the command is written in lower case
//   byte 2  bits 0-4 the command: this entry, modulo their number, of the kind's
//           commands in that version, followed by "@RD", "@VA" and "AD"; bit 5 the
//           request is made again, as soon as the exchange ends or halfway
//           through the chunks
//   byte 3  bits 0-3 the number n of cuts; bits 4-7 the pause between chunks,
//           in tenths of a second
//   n bytes each the length of one chunk less one
//   rest    the bytes the instrument sends; what the cuts leave is the last chunk
// Missing bytes count as 0.

namespace {

[[noreturn]] void finding(const QByteArray& what)
{
    std::fprintf(stderr, "link reception finding: %s\n", what.constData());
    std::fflush(stderr);
    std::abort();
}

// The key of versions 200 and 210 is formed from this HASH, so that seeds can
// carry encrypted answers.
const QByteArray kHash = "0123456789ABCDEF0123456789ABCDEF01234567";

struct Input {
    quint8 version = 100;
    bool verificaComando = false;
    bool lowerChecksum = false;
    bool disableCrc = false;
    bool rispIsKind = false;
    bool rsce = false;
    bool creaLog = false;
    QByteArray kind;
    quint8 maxTentativi = 0;
    bool exchange = false;
    bool operatorSaysYes = false;
    bool lowerCommand = false;
    quint8 commandIndex = 0;
    bool again = false;
    qint64 gapMs = 0;
    QByteArrayList chunks;
};

Input parse(const uint8_t* data, size_t size)
{
    size_t at = 0;
    auto next = [&]() -> quint8 { return at < size ? data[at++] : 0; };
    static const quint8 versions[] = {100, 200, 210, 100};
    static const char* const kinds[] = {"OPA", "RPM", "GAS", "FON", "FAR", "VEL", "OPA", "RPM"};

    Input in;
    const quint8 options = next();
    in.version = versions[options & 3];
    in.verificaComando = options & 0x04;
    in.lowerChecksum = options & 0x08;
    in.disableCrc = options & 0x10;
    in.rispIsKind = options & 0x20;
    in.rsce = options & 0x40;
    in.creaLog = options & 0x80;
    const quint8 exchange = next();
    in.kind = kinds[exchange & 7];
    in.maxTentativi = (exchange >> 3) & 3;
    in.exchange = exchange & 0x20;
    in.operatorSaysYes = exchange & 0x40;
    in.lowerCommand = exchange & 0x80;
    const quint8 command = next();
    in.commandIndex = command & 31;
    in.again = command & 0x20;
    const quint8 cuts = next();
    in.gapMs = qint64(cuts >> 4) * 100;
    std::vector<int> lengths;
    for (int i = 0; i < (cuts & 15); ++i)
        lengths.push_back(next() + 1);

    const QByteArray sent(reinterpret_cast<const char*>(data) + at, qsizetype(size - at));
    qsizetype pos = 0;
    for (int length : lengths) {
        if (pos >= sent.size())
            break;
        in.chunks << sent.mid(pos, length);
        pos += length;
    }
    if (pos < sent.size())
        in.chunks << sent.mid(pos);
    return in;
}

QByteArray commandOf(const Input& in)
{
    QByteArrayList names;
    for (const BloccoComandi& block : righeTabelleComandi()) {
        if (block.versione != in.version || in.kind != block.apparecchiatura)
            continue;
        for (const RigaComando& row : block.righe)
            if (*row.nome)
                names << row.nome;
    }
    names << "@RD" << "@VA" << "AD";
    const QByteArray name = names[in.commandIndex % names.size()];
    return in.lowerCommand ? name.toLower() : name;
}

// Nothing but MctcDateError may leave the link, and that only from its date
// reading: whatever reaches the general error report is a finding.
class NoGeneralErrors {
public:
    NoGeneralErrors()
        : m_previous(setGeneralErrorReport(
              [](const QString& text) { finding("an exception left the link: " + text.toUtf8()); }))
    {
    }
    ~NoGeneralErrors() { setGeneralErrorReport(std::move(m_previous)); }
    NoGeneralErrors(const NoGeneralErrors&) = delete;
    NoGeneralErrors& operator=(const NoGeneralErrors&) = delete;

private:
    GeneralErrorReport m_previous;
};

// The link logs to the current folder: a fresh one for the run, which may
// afterwards hold only the kind's log and the raw log.
class LogFolder {
public:
    explicit LogFolder(const QByteArray& kind)
        : m_kind(kind), m_previous(QDir::currentPath())
    {
        if (!m_dir.isValid() || !QDir::setCurrent(m_dir.path()))
            finding("no temporary folder for the logs");
    }
    ~LogFolder() { QDir::setCurrent(m_previous); }
    LogFolder(const LogFolder&) = delete;
    LogFolder& operator=(const LogFolder&) = delete;

    void check() const
    {
        const QStringList allowed = {QString::fromLatin1(m_kind + ".log"), QStringLiteral("COM.log")};
        const QDir dir(m_dir.path());
        const auto filter = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
        for (const QString& name : dir.entryList(filter))
            if (!allowed.contains(name))
                finding("the link wrote " + name.toUtf8());
    }

private:
    QByteArray m_kind;
    QTemporaryDir m_dir;
    QString m_previous;
};

// A valid answer, with the field validation on, has the table's field count,
// and its dates convert.
void checkValidAnswer(TCONNECTAPPA& link, const QByteArrayList& fields)
{
    if (!link.VerificaComando())
        return;
    const COMANDI& comando = link.Comando();
    if (link.Strumento() == "FAR" && link.ComandoInCorso() == "VA" && fields.size() == 6)
        return;
    if (fields.size() != comando.DIM)
        finding("an answer of " + QByteArray::number(fields.size()) + " fields passed a table of "
                + QByteArray::number(comando.DIM));
    for (int k = 1; k <= std::min<int>(comando.DIM, comando.FORMATO.size()); ++k) {
        if (comando.FORMATO[k].TIPO != "D")
            continue;
        const QByteArray value = comando.FORMATO[k].CIFRATO ? link.LEGGICAMPO(k - 1, true) : fields.value(k - 1);
        try {
            TCONNECTAPPA::Mctcdatetodate(value);
        } catch (const MctcDateError&) {
            finding("a date the validation accepted does not convert: " + value.toHex());
        }
    }
}

void readOut(TCONNECTAPPA& link, const Input& in)
{
    const COMANDI& comando = link.Comando();
    for (int k = 1; k <= comando.FORMATO.size(); ++k)
        link.LEGGIVALORE(comando.FORMATO[k].NOME);
    for (const QByteArray& name : {QByteArray("HASH"), QByteArray("VETTOREIV"), QByteArray("SCONOSCIUTO")})
        link.LEGGIVALORE(name);

    const QByteArrayList stored = link.Listadati();
    if (!stored.isEmpty()
        && !(stored.size() >= 3 && (stored[0] == link.Strumento() || stored[0] == link.StrumentoRisp())
             && stored[1] == link.Indirizzo() && stored[2] == link.ComandoInCorso()))
        finding("a stored answer that is not the request's");
    for (int i = -1; i <= stored.size() + 1; ++i) {
        link.LEGGICAMPO(i, false);
        if (in.version != 100)
            link.LEGGICAMPO(i, true);
    }
    for (const QByteArray& field : stored) {
        try {
            TCONNECTAPPA::Mctcdatetodate(field);
        } catch (const MctcDateError&) {
        }
    }
    if (link.ComandoInCorso() == "ID") {
        try {
            link.VERIFICA_DATIMCTCNET("100", {});
        } catch (const MctcDateError&) {
        }
    }
}

} // namespace

void fuzzLinkReception(const uint8_t* data, size_t size)
{
    const Input in = parse(data, size);
    const QByteArray sent = in.chunks.join();

    FakeTimebase tb;
    const ScopedTimebase clock(tb);
    const ScopedPromptHandler operatorAnswers([yes = in.operatorSaysYes](const PromptRequest& request) {
        if (request.buttons & QMessageBox::Yes)
            return yes ? QMessageBox::Yes : QMessageBox::No;
        return QMessageBox::Ok;
    });
    const NoGeneralErrors noGeneralErrors;
    std::optional<LogFolder> logs;
    if (in.creaLog)
        logs.emplace(in.kind);

    {
        auto driver = std::make_unique<FakeSerialDriver>();
        FakeSerialDriver* port = driver.get();
        TCONNECTAPPA link(nullptr, std::move(driver));
        link.setStrumento(in.kind);
        link.setVersioneMctc(in.version);
        link.setVerificaComando(in.verificaComando);
        link.setLowerChecksum(in.lowerChecksum);
        link.setDisableVerificaCRC(in.disableCrc);
        link.setStrumentoRisp(in.rispIsKind ? in.kind : QByteArray());
        link.setTipoCollegamento(in.rsce ? RSCE : RSSE);
        link.setCreaLog(in.creaLog);
        link.setMaxTentativi(in.maxTentativi);
        if (in.version != 100)
            link.setHASH(kHash);

        QByteArray delivered;
        link.OnComReceiveData = [&](TCONNECTAPPA*, const QByteArray& chunk) { delivered += chunk; };
        link.OnCommandReceive = [&](TCONNECTAPPA* l, const QByteArrayList& fields) { checkValidAnswer(*l, fields); };
        auto checkFrameBuffer = [&] {
            if (link.frameBufferSize() > TCONNECTAPPA::maxFrameBytes + 1)
                finding("the frame buffer grew to " + QByteArray::number(link.frameBufferSize()));
        };

        const QByteArray command = commandOf(in);
        if (in.exchange) {
            link.Setta_porta("COM3", 9600);
            link.Open();
            // The chunks follow the first request, gapMs apart.
            port->onRequest = [&, port](const QByteArray&) {
                if (port->requests.size() != 1)
                    return;
                for (int i = 0; i < in.chunks.size(); ++i)
                    tb.after(20 + i * in.gapMs, [port, chunk = in.chunks[i]] { port->receive(chunk); });
            };
            link.Crea_Invia_Domanda({command});
            if (in.again)
                link.Crea_Invia_Domanda({command});
            // What comes after the exchange is received as the event loop would.
            const qint64 end = tb.nowMs() + 20 + in.chunks.size() * in.gapMs;
            while (tb.nowMs() < end)
                tb.waitForEvents(end - tb.nowMs());
        } else {
            link.Crea_Domanda({command});
            for (int i = 0; i < in.chunks.size(); ++i) {
                if (in.again && i == in.chunks.size() / 2)
                    link.Crea_Domanda({command});
                port->receive(in.chunks[i]);
                checkFrameBuffer();
            }
        }
        // A chunk that came while reception was busy waits in the driver for the next events.
        for (int round = 0; round < 8 && delivered.size() < sent.size(); ++round)
            tb.processEvents();
        if (delivered != sent)
            finding("received bytes lost or changed on their way to the link");
        checkFrameBuffer();

        readOut(link, in);
    }
    if (logs)
        logs->check();
}
