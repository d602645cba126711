/*
 * Simulates one instrument of kind "OPA" or "RPM" at a given address on a pseudo-terminal, whose
 * slave path the program under test opens as its serial port. start() opens the terminal pair and
 * a wake pipe and runs run() on its own thread. run() cuts STX…ETX frames out of the bytes read,
 * and handle() checks and answers each of them. An answer comes from builtInAnswer(), which reads
 * values that play() may first refresh from a SimEngine; the script can silence, refuse, fault,
 * garble, delay or split the answer before writeAll() sends it. The test thread and the reader
 * share values, script, custom answers and recorded requests under m_lock, and every handover goes
 * through detached() copies.
 */
#include "InstrumentSim.h"

#include "MctcFrame.h"
#include "SimEngine.h"

#include <QDate>

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Copies that share no storage, so that the two threads never share a
// buffer that one of them may later change in place.
QByteArray detached(const QByteArray& bytes)
{
    // The pointer-and-size constructor copies the bytes into new storage instead of sharing the
    // implicitly shared buffer.
    return QByteArray(bytes.constData(), bytes.size());
}

QByteArrayList detached(const QByteArrayList& list)
{
    QByteArrayList out;
    out.reserve(list.size());
    for (const QByteArray& item : list)
        out << detached(item);
    return out;
}

// The plain struct copy brings the other members such as STATO; each byte-array field listed is
// then replaced by its own copy.
InstrumentSim::Values detached(const InstrumentSim::Values& v)
{
    InstrumentSim::Values out = v;
    for (QByteArray* field : {&out.MARCA, &out.MODELLO, &out.NUMOMOLOG, &out.NUMSERIE, &out.DATASCAD,
                              &out.NUMVER, &out.VERMCTCNET, &out.MISURA, &out.GIRIMOT, &out.PICCOMISURA,
                              &out.PICCOGIRI, &out.TOLIO, &out.TCAMERA, &out.BATTERIA})
        *field = detached(*field);
    return out;
}

InstrumentSim::Script detached(const InstrumentSim::Script& s)
{
    InstrumentSim::Script out = s;
    out.cod = detached(s.cod);
    out.garbage = detached(s.garbage);
    out.faultCommand = detached(s.faultCommand);
    return out;
}

// A number as the command tables give it: the mask's decimals, no leading
// zeros ("00.00": 2.4 -> "2.40"; "0000": 800 -> "800"). Nothing below 0.
QByteArray fixed(double value, int decimals)
{
    // Negative values clamp to zero: -3.2 with one decimal gives "0.0".
    return QByteArray::number(std::max(value, 0.0), 'f', decimals);
}

// What a line picks up when the instrument babbles: no frame in it.
const QByteArray kLineNoise("\xA5\x5A\xFF\x7E\x55\xC0\x00\x81", 8);

} // namespace

QByteArray InstrumentSim::expiryInSixMonths()
{
    // Eight digits, day, month and four-digit year, as Latin-1 bytes.
    return QDate::currentDate().addMonths(6).toString(QStringLiteral("ddMMyyyy")).toLatin1();
}

InstrumentSim::InstrumentSim(const QByteArray& kind, const QByteArray& address)
    : m_kind(kind)
    , m_address(address)
{
    // A rev counter starts at zero, with the oil temperature at one decimal, the format play()
    // writes for it.
    if (kind == "RPM") {
        m_values.MISURA = "0";
        m_values.TOLIO = "0.0";
    }
}

InstrumentSim::~InstrumentSim()
{
    // Does nothing if start() never succeeded, since m_running is then false.
    stop();
}

bool InstrumentSim::start()
{
    // A second start() leaves the running simulation as it is.
    if (m_running)
        return true;
    char name[128] = {};
    termios raw{};
    // Raw mode, so STX, ETX and every other byte pass through with no echo or line editing.
    cfmakeraw(&raw);
    // openpty writes the slave's device path into name, which becomes m_path.
    if (openpty(&m_master, &m_slave, name, &raw, nullptr) != 0)
        return false;
    // Writes never block: a full line waits in writeAll, which stop() can end.
    fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
    // The slave stays open here too, so the master never sees a hang-up
    // while the program under test has the port closed.
    if (pipe(m_wake) != 0) {
        ::close(m_master);
        ::close(m_slave);
        m_master = m_slave = -1;
        return false;
    }
    m_path = QString::fromLocal8Bit(name);
    // Set before the thread starts, so run() enters its loop.
    m_running = true;
    m_thread = std::thread([this] { run(); });
    return true;
}

void InstrumentSim::stop()
{
    // exchange lets only the first stop() of a running simulation wake, join and close.
    if (!m_running.exchange(false))
        return;
    // run() and writeAll() may be waiting in poll with no timeout; the wake byte ends that wait,
    // so the thread sees m_running false and returns.
    wake();
    m_thread.join();
    // Closed only after the join, so the thread never uses a closed descriptor.
    for (int* fd : {&m_master, &m_slave, &m_wake[0], &m_wake[1]}) {
        ::close(*fd);
        *fd = -1;
    }
}

void InstrumentSim::wake()
{
    const char byte = 1;
    [[maybe_unused]] const auto n = ::write(m_wake[1], &byte, 1);
}

bool InstrumentSim::fillLine()
{
    if (!m_running)
        return false;
    // While m_held is set, run() stops polling for input, so what the program writes stays in the
    // line.
    m_held = true;
    wake();
    // A read under way ends first; the next one sees m_held.
    { const std::lock_guard<std::mutex> reading(m_reading); }
    // The slave is opened a second time as an extra writer, so the filling goes the same way as
    // the program's writes.
    const int writer = ::open(m_path.toLocal8Bit().constData(), O_WRONLY | O_NOCTTY | O_NONBLOCK);
    if (writer < 0)
        return false;
    const QByteArray filling(1024, 'x');
    // Big writes first, then single bytes: the line may still take a short
    // write after refusing a long one. It moves what it took on towards its
    // other end a little later, which makes room again: full once it has
    // stayed without room a while.
    pollfd room{writer, POLLOUT, 0};
    bool full = true;
    do {
        for (const qsizetype size : {filling.size(), qsizetype(1)}) {
            ssize_t n = 0;
            do
                n = ::write(writer, filling.constData(), size_t(size));
            while (n > 0 || (n < 0 && errno == EINTR));
            // full stays true only if both the long and the single-byte writes ended in EAGAIN;
            // any other error makes it false for good.
            full = full && n < 0 && errno == EAGAIN;
        }
    } while (full && ::poll(&room, 1, 100) > 0);
    ::close(writer);
    // True once the line has taken nothing for 100 ms.
    return full;
}

void InstrumentSim::releaseLine()
{
    // run() polls for input again; the filling 'x' bytes carry no STX, so they are dropped unless
    // a frame had already begun.
    m_held = false;
    wake();
}

InstrumentSim::Values InstrumentSim::values() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return detached(m_values);
}

void InstrumentSim::setValues(const Values& values)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_values = detached(values);
}

InstrumentSim::Script InstrumentSim::script() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return detached(m_script);
}

void InstrumentSim::setScript(const Script& script)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_script = detached(script);
    // A new script counts faults afresh.
    m_faultSeen = 0;
    m_faulted = false;
}

void InstrumentSim::setAnswer(const QByteArray& command, const QByteArrayList& fields)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Takes precedence over builtInAnswer() for exactly this command; commands from the line
    // arrive upper-cased.
    m_custom.insert(detached(command), detached(fields));
}

void InstrumentSim::clearAnswer(const QByteArray& command)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_custom.remove(command);
}

void InstrumentSim::followEngine(std::shared_ptr<SimEngine> engine)
{
    followEngine(std::move(engine), StatusScript());
}

void InstrumentSim::followEngine(std::shared_ptr<SimEngine> engine, const StatusScript& status)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_engine = std::move(engine);
    m_status = status;
    m_warmupAnswers = 0;
    m_autozeroAnswers = 0;
    // WarmUp if there are warm-up polls, otherwise StandBy if asked for, otherwise Ready.
    m_phase = status.warmupPolls > 0 ? Phase::WarmUp : status.standby ? Phase::StandBy : Phase::Ready;
    // An empty command refreshes the values from the engine at once without changing the phase.
    if (m_engine)
        play({});
}

QByteArrayList InstrumentSim::requests() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return detached(m_requests);
}

int InstrumentSim::requestCount() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return int(m_requests.size());
}

QByteArrayList InstrumentSim::answerFields(const QByteArray& command) const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return detached(builtInAnswer(command));
}

QByteArrayList InstrumentSim::builtInAnswer(const QByteArray& command) const
{
    if (m_custom.contains(command))
        return m_custom.value(command);
    const Values& v = m_values;
    if (command == "ID")
        return {v.MARCA, v.MODELLO, v.NUMOMOLOG, v.NUMSERIE, v.DATASCAD, v.NUMVER, v.VERMCTCNET};
    if (m_kind == "OPA") {
        if (command == "ST")
            return {QByteArray(1, char(v.STATO))};
        if (command == "VA")
            return {v.MISURA, v.GIRIMOT, v.PICCOMISURA, v.PICCOGIRI, v.TOLIO};
        if (command == "AZ" || command == "SB" || command == "AP")
            return {};
        // Outside the command tables: the program reads only the sixth field.
        if (command == "@VA")
            return {"0", "0", "0", "0", "0", v.TCAMERA};
        if (command == "@RD")
            return {"0", "0", "0", "0", "0", v.BATTERIA};
    } else if (m_kind == "RPM") {
        if (command == "VA")
            return {v.MISURA};
        if (command == "VE")
            return {v.MISURA, v.TOLIO};
        if (command == "TO" || command == "TP") {
            const double oil = v.TOLIO.toDouble();
            // With oilInTenths, a TOLIO of "85.3" gives 853, padded to "0853"; without it, "85".
            return {m_script.oilInTenths ? fixed(oil * 10, 0).rightJustified(4, '0') : fixed(oil, 0)};
        }
        if (command == "ST" || command == "RU" || command == "CI" || command == "TE" || command == "MO")
            return {};
    }
    // An unknown command, or a kind other than the two, answers a single NAK field.
    return {QByteArray(1, mctc::NAK)};
}

void InstrumentSim::run()
{
    pollfd fds[2] = {{m_master, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
    char buffer[512];
    while (m_running) {
        // While held, only the wake pipe is watched.
        fds[0].events = m_held ? 0 : POLLIN;
        // With no timeout, poll returns only on input, a wake or an error; any error other than
        // EINTR ends the thread.
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // Drains up to 16 wake bytes, then goes round again to recheck m_running and m_held.
        if (fds[1].revents) {
            char woken[16];
            [[maybe_unused]] const auto w = ::read(m_wake[0], woken, sizeof woken);
            continue;
        }
        if (!(fds[0].revents & POLLIN))
            continue;
        // m_held is checked again under the lock because fillLine() may have set it between poll
        // and lock.
        const std::lock_guard<std::mutex> reading(m_reading);
        if (m_held)
            continue;
        const ssize_t n = ::read(m_master, buffer, sizeof buffer);
        if (n <= 0)
            continue;
        // STX starts a new frame and drops any half-built one; bytes outside a frame are dropped;
        // ETX closes the frame and passes it to handle().
        for (ssize_t i = 0; i < n; ++i) {
            const char c = buffer[i];
            if (c == mctc::STX)
                m_pending = QByteArray(1, c);
            else if (!m_pending.isEmpty())
                m_pending.append(c);
            if (c == mctc::ETX && !m_pending.isEmpty()) {
                const QByteArray frame = m_pending;
                m_pending.clear();
                handle(frame);
                // Counts every frame passed to handle(), including those it ignores.
                ++m_handled;
            }
        }
    }
}

// Once faulted, every later request faults until setScript(). With faultCount 3, the third counted
// request faults; requests count only after the engine's arm count reaches faultAcceleration and,
// if faultCommand is set, when they match it.
bool InstrumentSim::faultReached(const QByteArray& command)
{
    if (m_script.faultCount <= 0 || m_faulted)
        return m_faulted;
    // With no engine the arm count is 0, so a positive faultAcceleration never lets a fault
    // happen.
    const int armed = m_engine ? m_engine->armCount() : 0;
    if (armed < m_script.faultAcceleration)
        return false;
    if (!m_script.faultCommand.isEmpty() && command != m_script.faultCommand.toUpper())
        return false;
    m_faulted = ++m_faultSeen >= m_script.faultCount;
    return m_faulted;
}

// Phase counters advance once per answer: with warmupPolls 3, three answers report StatusWarmUp
// and the third moves the phase on.
quint8 InstrumentSim::nextStatus(bool peakMemorised)
{
    switch (m_phase) {
    case Phase::WarmUp:
        if (++m_warmupAnswers >= m_status.warmupPolls)
            m_phase = m_status.standby ? Phase::StandBy : Phase::Ready;
        return StatusWarmUp;
    case Phase::Autozero:
        if (++m_autozeroAnswers >= m_status.autozeroPolls)
            m_phase = Phase::Ready;
        return StatusAutozero;
    case Phase::StandBy:
        return StatusStandBy;
    case Phase::Ready:
        break;
    }
    return peakMemorised ? StatusPeakMemorised : StatusReady;
}

void InstrumentSim::play(const QByteArray& command)
{
    const bool opacimeter = m_kind == "OPA";
    // The warm-up takes no orders.
    if (opacimeter && m_phase != Phase::WarmUp) {
        if (command == "AP") {
            m_engine->arm();
        } else if (command == "AZ") {
            m_engine->disarm();
            m_autozeroAnswers = 0;
            m_phase = m_status.autozeroPolls > 0 ? Phase::Autozero : Phase::Ready;
        } else if (command == "SB") {
            m_phase = m_phase == Phase::StandBy ? Phase::Ready : Phase::StandBy;
        }
    }

    const SimEngine::Reading r = m_engine->reading();
    Values& v = m_values;
    // A rev counter refreshes its rpm and oil temperature on every request, whatever the command.
    if (!opacimeter) {
        v.MISURA = fixed(r.rpm, 0);
        v.TOLIO = fixed(r.oilTemperature, 1);
        return;
    }
    // Only ST moves the phase on, so the counters count ST requests.
    if (command == "ST")
        v.STATO = nextStatus(r.peakMemorised);
    if (command == "@VA") {
        // With warmupPolls 3 and one warm-up ST answered, this gives a quarter of
        // ChamberReadyCelsius by integer division; after the warm-up, all of it.
        const int warmed = v.STATO == StatusWarmUp ? m_warmupAnswers : m_status.warmupPolls + 1;
        v.TCAMERA = QByteArray::number(ChamberReadyCelsius * warmed / (m_status.warmupPolls + 1));
    }
    v.MISURA = fixed(r.opacity, 2);
    v.GIRIMOT = fixed(r.rpm, 0);
    v.PICCOMISURA = fixed(r.peakOpacity, 2);
    v.PICCOGIRI = fixed(r.peakRpm, 0);
    v.TOLIO = fixed(r.oilTemperature, 2);
}

void InstrumentSim::handle(const QByteArray& frame)
{
    // Fewer than four bytes cannot hold STX, a two-character checksum and ETX.
    if (frame.size() < 4)
        return;
    // The body lies between STX and the checksum: in a 6-byte frame it is bytes 1 and 2, and the
    // checksum is bytes 3 and 4.
    const QByteArray body = frame.mid(1, frame.size() - 4);
    // Either variant of mctc::checksum is accepted.
    if (mctc::checksum(body, false) != frame.mid(frame.size() - 3, 2)
        && mctc::checksum(body, true) != frame.mid(frame.size() - 3, 2))
        return;
    const QByteArrayList fields = mctc::splitFields(body);
    // Frames for another kind or address are neither recorded nor answered.
    if (fields.size() < 3 || fields[0] != m_kind || fields[1] != m_address)
        return;
    const QByteArray command = fields[2].toUpper();

    Script script;
    bool faulted = false;
    QByteArrayList answer;
    QByteArrayList babble;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        // Recorded before any silence or fault decision; count is the request's position from 1,
        // which answerOnlyWrite matches.
        m_requests << detached(frame);
        const int count = int(m_requests.size());
        script = detached(m_script);
        if (m_engine)
            m_engine->requestReceived();
        faulted = faultReached(command);
        if (script.silent || (script.answerOnlyWrite > 0 && count != script.answerOnlyWrite)
            || (faulted && !script.faultNoise))
            return;
        // A refused or dead request changes nothing in the instrument.
        if (m_engine && !faulted && script.cod.isEmpty() && !script.nak)
            play(command);
        // Built after play(), so the answer shows the refreshed values.
        answer = detached(builtInAnswer(command));
        if (faulted && script.faultBabble == Babble::OtherCommand) {
            const QByteArray other = command == "ID" ? "VA" : "ID";
            // The babble is a complete answer to the other command, ID and VA swapped.
            babble = QByteArrayList{m_kind, m_address, other} + detached(builtInAnswer(other));
        }
    }

    QByteArrayList reply = {m_kind, m_address, command};
    // COD takes precedence over NAK, and NAK over the normal answer.
    if (!script.cod.isEmpty())
        reply << "COD" << script.cod;
    else if (script.nak)
        reply << QByteArray(1, mctc::NAK);
    else
        reply << answer;

    if (faulted) {
        switch (script.faultBabble) {
        case Babble::LineNoise:
        case Babble::BadChecksum:
            break;
        case Babble::OtherCommand:
            reply = babble;
            break;
        case Babble::GarbledValues:
            for (qsizetype i = 3; i < reply.size(); ++i)
                reply[i] = "?#x!";
            break;
        }
    }
    // LineNoise replaces the whole frame with bytes that hold no frame.
    QByteArray out = faulted && script.faultBabble == Babble::LineNoise ? kLineNoise : mctc::frame(reply);
    if ((script.badChecksum && !faulted) || (faulted && script.faultBabble == Babble::BadChecksum)) {
        // The byte before ETX is the checksum's last character; '0' becomes '1' and anything else
        // becomes '0', so it always differs.
        char& last = out[out.size() - 2];
        last = last == '0' ? '1' : '0';
    }
    out.prepend(script.garbage);
    // The sleep blocks the reader thread, so no further request is read meanwhile.
    if (script.answerDelayMs > 0)
        usleep(useconds_t(script.answerDelayMs) * 1000);
    if (script.chunkSize <= 0) {
        writeAll(out);
        return;
    }
    // With out at 13 bytes and chunkSize 5, it writes 5, 5 and 3 bytes, waiting chunkDelayMs
    // before the second and third.
    for (int pos = 0; pos < out.size(); pos += script.chunkSize) {
        if (pos > 0 && script.chunkDelayMs > 0)
            usleep(useconds_t(script.chunkDelayMs) * 1000);
        writeAll(out.mid(pos, script.chunkSize));
    }
}

void InstrumentSim::writeAll(const QByteArray& data)
{
    qsizetype done = 0;
    // stop() ends the loop by clearing m_running, even with bytes left unsent.
    while (done < data.size() && m_running) {
        const ssize_t n = ::write(m_master, data.constData() + done, size_t(data.size() - done));
        if (n >= 0) {
            done += n;
            // m_written counts the bytes the line accepted.
            m_written += n;
            continue;
        }
        if (errno == EINTR)
            continue;
        // Any other error drops the rest of the answer.
        if (errno != EAGAIN)
            return;
        // Nobody reads the line (the port is closed): wait for room or for stop().
        pollfd fds[2] = {{m_master, POLLOUT, 0}, {m_wake[0], POLLIN, 0}};
        // Waits until the line has room or a wake byte arrives.
        if (poll(fds, 2, -1) < 0 && errno != EINTR)
            return;
    }
}
