/*
 * Turns the simulator program's arguments into a SimCommandLine and builds the instruments from
 * it. parseSimCommandLine reads the kind and the address by position, then the options, checking
 * each value with the helpers here. It keeps the fault options for parseFault until the
 * instruments are known, and on any bad input it returns nullopt with error set. SimRig then puts
 * an opacimeter, a counter or both on one shared SimEngine that runs on real time, starts them
 * together and reports their port paths.
 */
#include "SimCommandLine.h"

#include <QLocale>

#include <algorithm>

namespace {

// Parses in the C locale, whatever the system locale, and refuses anything below least: with least
// 1, "0" gives nullopt while "12" gives 12.
std::optional<int> wholeNumber(const QString& text, int least)
{
    bool ok = false;
    const int value = QLocale::c().toInt(text, &ok);
    if (!ok || value < least)
        return std::nullopt;
    return value;
}

// The same C-locale parse for a number with a decimal point ("85.3"); a negative value is refused,
// zero is accepted.
std::optional<double> decimal(const QString& text)
{
    bool ok = false;
    const double value = QLocale::c().toDouble(text, &ok);
    if (!ok || value < 0)
        return std::nullopt;
    return value;
}

// Fits one field of a frame: printable, no separators.
bool plainField(const QString& text)
{
    // Empty text fails; otherwise every character must lie between space and tilde, so control
    // bytes never get into a field.
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u' ' && c <= u'~'; });
}

// "[KIND:]ACCELERATION:COMMAND:COUNT" into the script of that instrument.
bool parseFault(const QString& text, SimCommandLine& line, bool noise)
{
    // With the kind left out, "2:VA:3" splits into three parts and the command line's own kind
    // goes in front, giving "OPA:2:VA:3" for an opacimeter.
    QStringList parts = text.split(u':');
    if (parts.size() == 3)
        parts.prepend(QString::fromLatin1(line.kind));
    if (parts.size() != 4)
        return false;
    const QByteArray kind = parts[0].toUpper().toLatin1();
    // The acceleration may be 0, meaning from the start of the test, but the count starts at 1,
    // since a faultCount of 0 means never.
    const auto acceleration = wholeNumber(parts[1], 0);
    const auto count = wholeNumber(parts[3], 1);
    // A fault may name the main instrument, or the counter only when --counter put one beside an
    // opacimeter; "RPM:..." against a lone opacimeter is refused.
    const bool played = kind == line.kind || (kind == "RPM" && !line.counterAddress.isEmpty());
    // An empty command is kept as "any command"; a named one must be a plain field.
    if (!played || !acceleration || !count || (!parts[2].isEmpty() && !plainField(parts[2])))
        return false;
    InstrumentSim::Script& script = kind == "OPA" ? line.opacimeter : line.counter;
    script.faultAcceleration = *acceleration;
    script.faultCommand = parts[2].toUpper().toLatin1();
    script.faultCount = *count;
    // Only the choice between silence and noise is set; faultBabble is left as the script had it.
    script.faultNoise = noise;
    return true;
}

} // namespace

QString simUsage()
{
    return QStringLiteral(
        "usage: kestrova-sim [OPA|RPM] [ADDRESS] [options]\n"
        "Plays an opacimeter or an engine-speed counter on a new pseudo-terminal and prints its path;\n"
        "with --counter, an opacimeter and a counter on one engine, one line \"KIND PATH\" each.\n"
        "  --counter ADDRESS     also a counter at ADDRESS, following the opacimeter's engine\n"
        "  --warmup N            the first N answers to \"ST\" are warm-up (default 2)\n"
        "  --standby             after the warm-up, stand-by until \"SB\"\n"
        "  --autozero N          answers to \"ST\" of the autozero after \"AZ\" (default 1)\n"
        "  --idle RPM            idle speed (default 800)\n"
        "  --peak-rpm RPM        speed at the top of each acceleration (default 3300)\n"
        "  --peaks K1,K2,...     peak opacity of each acceleration in 1/m, the last repeating (default 1.20)\n"
        "  --oil CELSIUS         oil temperature (default 85.3)\n"
        "  --oil-tenths          the counter's \"TO\"/\"TP\" give tenths of a degree (\"0853\")\n"
        "  --silent-at [KIND:]A:CMD:N   silent from the N-th CMD (any when empty) after the A-th \"AP\"\n"
        "  --garbage-at [KIND:]A:CMD:N  line noise in place of answers from that point\n"
        "Each acceleration begins 4 s after \"AP\", climbs for 1 s, holds 2 s and falls back in 1.5 s;\n"
        "a counter alone idles, since only the opacimeter hears \"AP\".\n");
}

std::optional<SimCommandLine> parseSimCommandLine(const QStringList& args, QString& error)
{
    SimCommandLine line;
    int i = 0;
    // Kind and address are both optional and positional: each is taken only when the next argument
    // is not an option, so "RPM --oil 90" keeps address "1". Only the kind is upper-cased.
    if (i < args.size() && !args[i].startsWith(u"--"))
        line.kind = args[i++].toUpper().toLatin1();
    if (i < args.size() && !args[i].startsWith(u"--"))
        line.address = args[i++].toLatin1();
    if (line.kind != "OPA" && line.kind != "RPM") {
        error = QStringLiteral("unknown instrument %1: OPA or RPM").arg(QString::fromLatin1(line.kind));
        return std::nullopt;
    }
    if (!plainField(QString::fromLatin1(line.address))) {
        error = QStringLiteral("bad address %1").arg(QString::fromLatin1(line.address));
        return std::nullopt;
    }

    // Faults are parsed after the loop because they depend on counterAddress: "--silent-at
    // RPM:0::1 --counter 2" is valid only once --counter has been read.
    QList<std::pair<QString, QString>> faults;   // after the instruments are known
    while (i < args.size()) {
        const QString option = args[i++];
        // These two flags take no value; every other option consumes the next argument, so a
        // missing value is caught before it is read.
        if (option == u"--standby") {
            line.status.standby = true;
            continue;
        }
        if (option == u"--oil-tenths") {
            line.counter.oilInTenths = true;
            continue;
        }
        if (i >= args.size()) {
            error = QStringLiteral("%1 needs a value").arg(option);
            return std::nullopt;
        }
        const QString value = args[i++];
        bool ok = true;
        if (option == u"--counter") {
            // The main kind is already fixed by the positional arguments, so this check does not
            // depend on where --counter comes among the options.
            if (line.kind != "OPA") {
                error = QStringLiteral("--counter goes with an opacimeter");
                return std::nullopt;
            }
            // A value starting with "--" means the address was left out and the next option was
            // taken in its place.
            ok = plainField(value) && !value.startsWith(u"--");
            line.counterAddress = value.toLatin1();
        } else if (option == u"--warmup" || option == u"--autozero") {
            // On a bad value 0 is stored, but ok is false, so the parse fails below before the
            // value is ever used.
            const auto n = wholeNumber(value, 0);
            ok = n.has_value();
            (option == u"--warmup" ? line.status.warmupPolls : line.status.autozeroPolls) = n.value_or(0);
        } else if (option == u"--idle" || option == u"--peak-rpm") {
            const auto rpm = wholeNumber(value, 1);
            // Caps the speed at four digits.
            ok = rpm.has_value() && *rpm <= 9999;
            (option == u"--idle" ? line.engine.idleRpm : line.engine.peakRpm) = rpm.value_or(0);
        } else if (option == u"--peaks") {
            // Replaces the whole list. Once any item fails, ok stays false, so "1.2,,0.8" fails on
            // its empty item; each peak must stay below 100 1/m.
            line.engine.peaks.clear();
            for (const QString& item : value.split(u',')) {
                const auto peak = decimal(item);
                ok = ok && peak.has_value() && *peak < 100;
                line.engine.peaks << peak.value_or(0);
            }
        } else if (option == u"--oil") {
            const auto oil = decimal(value);
            ok = oil.has_value() && *oil < 1000;
            // Setting the cold temperature to the same value keeps the oil at that temperature
            // from the start.
            line.engine.oilTemperature = line.engine.oilColdTemperature = oil.value_or(0);
        } else if (option == u"--silent-at" || option == u"--garbage-at") {
            faults << std::make_pair(option, value);
        } else {
            error = QStringLiteral("unknown option %1").arg(option);
            return std::nullopt;
        }
        if (!ok) {
            error = QStringLiteral("bad value for %1: %2").arg(option, value);
            return std::nullopt;
        }
    }
    // This is checked only once all options are read, since --idle and --peak-rpm may come in
    // either order; --idle 4000 against the peak of 3300 fails here.
    if (line.engine.peakRpm <= line.engine.idleRpm) {
        error = QStringLiteral("the peak speed must be above the idle speed");
        return std::nullopt;
    }
    for (const auto& [option, value] : std::as_const(faults)) {
        if (!parseFault(value, line, option == u"--garbage-at")) {
            error = QStringLiteral("bad value for %1: %2").arg(option, value);
            return std::nullopt;
        }
    }
    return line;
}

SimRig::SimRig(const SimCommandLine& line)
    : m_engine(std::make_shared<SimEngine>(line.engine))
{
    // From here on the engine's clock follows the steady clock, starting from its manual time, and
    // requests no longer step it.
    m_engine->useRealTime();
    // A counter address counts only beside an opacimeter; the parse already refuses --counter
    // otherwise.
    const bool counterToo = line.kind == "OPA" && !line.counterAddress.isEmpty();
    if (line.kind == "OPA") {
        m_opacimeter = std::make_unique<InstrumentSim>("OPA", line.address);
        m_opacimeter->setScript(line.opacimeter);
        m_opacimeter->followEngine(m_engine, line.status);
    }
    if (line.kind == "RPM" || counterToo) {
        m_counter = std::make_unique<InstrumentSim>("RPM", counterToo ? line.counterAddress : line.address);
        m_counter->setScript(line.counter);
        // The counter gets no status script; it follows the same engine, so both instruments
        // report the same accelerations.
        m_counter->followEngine(m_engine);
    }
}

bool SimRig::start()
{
    // Starts the opacimeter first. On the first failure it stops every instrument of the rig,
    // including any already started, before reporting false.
    for (InstrumentSim* sim : {m_opacimeter.get(), m_counter.get()}) {
        if (sim && !sim->start()) {
            stop();
            return false;
        }
    }
    return true;
}

void SimRig::stop()
{
    for (InstrumentSim* sim : {m_opacimeter.get(), m_counter.get()}) {
        if (sim)
            sim->stop();
    }
}

QStringList SimRig::describe() const
{
    // With a single instrument the line is its path alone, without a kind prefix.
    if (!m_opacimeter || !m_counter)
        return {(m_opacimeter ? m_opacimeter : m_counter)->portPath()};
    return {QStringLiteral("OPA ") + m_opacimeter->portPath(), QStringLiteral("RPM ") + m_counter->portPath()};
}
