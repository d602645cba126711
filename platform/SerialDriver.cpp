#include "SerialDriver.h"

#include "ErrorGuard.h"
#include "Lifetime.h"
#include "PlatformLogCategories.h"

#include <QDebug>
#include <QTimer>
#include <utility>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <poll.h>
#endif
#ifdef Q_OS_LINUX
#include <linux/major.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#endif

namespace {

const QString kPortPrefix = QStringLiteral("\\\\.\\");

// "parity QSerialPort::EvenParity", for the diagnostics.
QString settingText(const SerialLineConfig& config, LineSetting setting)
{
    QString text;
    QDebug out(&text);
    out.noquote();
    switch (setting) {
    case LineSetting::BaudRate: out << "baud rate" << config.baudRate; break;
    case LineSetting::DataBits: out << "data bits" << config.dataBits; break;
    case LineSetting::Parity: out << "parity" << config.parity; break;
    case LineSetting::StopBits: out << "stop bits" << config.stopBits; break;
    case LineSetting::FlowControl: out << "flow control" << config.flowControl; break;
    case LineSetting::DataTerminalReady: out << "DTR" << (config.dataTerminalReady ? "on" : "off"); break;
    case LineSetting::RequestToSend: out << "RTS" << (config.requestToSend.value_or(false) ? "on" : "off"); break;
    }
    return text.trimmed();
}

class QtSerialDriver : public SerialDriver {
public:
    QtSerialDriver()
    {
        QObject::connect(m_port, &QSerialPort::readyRead, &m_context, [this] { drain(); });
        QObject::connect(m_port, &QSerialPort::errorOccurred, &m_context,
                         [this](QSerialPort::SerialPortError error) { portError(error); });
    }

    ~QtSerialDriver() override
    {
        m_lifetime.end();
        QObject::disconnect(m_port, nullptr, &m_context, nullptr);
        if (m_draining > 0) {
            // Freed from a receive handler: the port is inside its own read
            // notification, which still uses it after drain() returns.
            m_port->close();
            m_port->deleteLater();
        } else {
            delete m_port;
        }
    }

    bool Connect() override
    {
        if (Connected())
            return true;
        closePort();   // a port whose line went away is opened afresh
        const std::optional<SerialLineConfig> config = lineConfig();
        if (!config)
            return false;
        m_port->setPortName(config->device);
        if (!m_port->open(QIODevice::ReadWrite)) {
            qCInfo(lcSerial).noquote() << QStringLiteral("%1 cannot be opened: %2").arg(config->device, m_port->errorString());
            m_port->close();
            return false;
        }
        const auto applySetting = [&](LineSetting setting, QString& reason) {
            const bool taken = apply(*config, setting);
            if (!taken)
                reason = m_port->errorString();
            return taken;
        };
#ifdef Q_OS_UNIX
        const bool pseudoTerminal = isPseudoTerminal(m_port->handle());
#else
        const bool pseudoTerminal = false;
#endif
        const bool applied = applyLineConfig(*config, applySetting, pseudoTerminal);
        m_port->clearError();
        if (!applied)
            m_port->close();
        return applied;
    }

    void Disconnect() override { closePort(); }

    bool Connected() const override { return m_port->isOpen() && !m_lineLost; }

    bool SendByte(char byte) override
    {
        // The bytes wait in the port and reach the device together at Flush:
        // a write per byte would wake the other end once per byte. A line
        // that has gone shows at the first byte waiting, or else at Flush.
        if (!Connected() || (m_port->bytesToWrite() == 0 && hungUp()))
            return false;
        return m_port->write(&byte, 1) == 1;
    }

    bool Flush() override
    {
        if (!Connected())
            return false;
        return m_port->bytesToWrite() == 0 || m_port->flush();
    }

protected:
    void pollingResumed() override
    {
        if (m_port->isOpen() && m_port->bytesAvailable() > 0)
            QTimer::singleShot(0, &m_context, [this] { drain(); });
    }

private:
    bool apply(const SerialLineConfig& config, LineSetting setting)
    {
        switch (setting) {
        case LineSetting::BaudRate: return m_port->setBaudRate(config.baudRate);
        case LineSetting::DataBits: return m_port->setDataBits(config.dataBits);
        case LineSetting::Parity: return m_port->setParity(config.parity);
        case LineSetting::StopBits: return m_port->setStopBits(config.stopBits);
        case LineSetting::FlowControl: return m_port->setFlowControl(config.flowControl);
        case LineSetting::DataTerminalReady: return m_port->setDataTerminalReady(config.dataTerminalReady);
        case LineSetting::RequestToSend: return m_port->setRequestToSend(config.requestToSend.value_or(false));
        }
        return false;
    }

    void closePort()
    {
        m_lineLost = false;
        if (m_port->isOpen())
            m_port->close();
    }

    // A hang-up or a vanished device: the port is of no further use, and
    // Qt would keep signalling it (a hung-up pseudo-terminal is always readable).
    // A write the line has no room for is a resource error too, but the line is there.
    void portError(QSerialPort::SerialPortError error)
    {
        if (m_lineLost || !m_port->isOpen())
            return;
        if (error == QSerialPort::ResourceError && lineFull()) {
            qCWarning(lcSerial).noquote()
                << QStringLiteral("%1 has no room for a write (%2); it is dropped")
                       .arg(serialDeviceName(PortName()), m_port->errorString());
            // What did not go would otherwise go once the line reads again, ahead of the next request.
            m_port->clear(QSerialPort::Output);
            return;
        }
        const bool lineError = error == QSerialPort::ResourceError || error == QSerialPort::ReadError
            || error == QSerialPort::WriteError;
        QString why;
        if (lineError && hungUp())
            why = QStringLiteral("hang-up");   // Qt's own text is that of an older error here, a full line's too
        else if (error == QSerialPort::ResourceError)
            why = m_port->errorString();
        else
            return;
        m_lineLost = true;
        qCWarning(lcSerial).noquote()
            << QStringLiteral("%1 has gone (%2); the port is closed").arg(serialDeviceName(PortName()), why);
        // Qt is still inside its own notification here: close once it has returned.
        QTimer::singleShot(0, &m_context, [this] {
            if (m_lineLost)
                m_port->close();
        });
    }

    // The last write was refused for want of room: Qt gives the system's text
    // of EAGAIN, and the line has not hung up. A hung-up line's end of file
    // reaches Qt's read as the errno left behind, after a full line EAGAIN's.
    bool lineFull() const
    {
#ifdef Q_OS_UNIX
        return m_port->errorString() == qt_error_string(EAGAIN) && !hungUp();
#else
        return false;
#endif
    }

    bool hungUp() const
    {
#ifdef Q_OS_UNIX
        pollfd line{int(m_port->handle()), 0, 0};
        return ::poll(&line, 1, 0) > 0 && (line.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
#else
        return false;
#endif
    }

    // Qt does not signal again while this runs, so everything is read here.
    void drain()
    {
        const LifetimeGuard alive(m_lifetime);
        ++m_draining;
        while (!pollingPaused() && m_port->isOpen() && m_port->bytesAvailable() > 0) {
            deliver(m_port->read(2048));
            if (!alive)
                return;
        }
        --m_draining;
    }

    QSerialPort* m_port = new QSerialPort;   // owned; see the destructor
    QObject m_context;                       // receives the port's signals and the timers
    int m_draining = 0;                      // drain() calls on the stack
    bool m_lineLost = false;                 // the line has gone; the port closes at the next pass
    Lifetime m_lifetime;
};

} // namespace

bool SerialLineConfig::operator==(const SerialLineConfig& o) const
{
    return device == o.device && baudRate == o.baudRate && dataBits == o.dataBits && parity == o.parity
        && stopBits == o.stopBits && flowControl == o.flowControl && dataTerminalReady == o.dataTerminalReady
        && requestToSend == o.requestToSend;
}

SerialDriver::~SerialDriver() = default;

std::optional<SerialLineConfig> SerialDriver::lineConfig() const
{
    SerialLineConfig config;
    config.device = serialDeviceName(m_portName);
    config.baudRate = m_baudRate;
    auto refuseText = [&](const QString& why) {
        qCWarning(lcSerial).noquote() << QStringLiteral("%1: %2; the port is not opened").arg(config.device, why);
        return std::nullopt;
    };
    auto refuse = [&](const char* what, int ordinal) {
        return refuseText(QStringLiteral("no setting of %1 is numbered %2").arg(QLatin1String(what)).arg(ordinal));
    };

    static const QSerialPort::DataBits dataBits[] = {QSerialPort::Data5, QSerialPort::Data6, QSerialPort::Data7,
                                                     QSerialPort::Data8};
    if (m_dataBits < 0 || m_dataBits > 3)
        return refuse("data bits", m_dataBits);
    config.dataBits = dataBits[m_dataBits];

    static const QSerialPort::Parity parities[] = {QSerialPort::NoParity, QSerialPort::OddParity,
                                                   QSerialPort::EvenParity, QSerialPort::MarkParity,
                                                   QSerialPort::SpaceParity};
    if (m_parity < 0 || m_parity > 4)
        return refuse("parity", m_parity);
    config.parity = parities[m_parity];

    static const QSerialPort::StopBits stopBits[] = {QSerialPort::OneStop, QSerialPort::OneAndHalfStop,
                                                     QSerialPort::TwoStop};
    if (m_stopBits < 0 || m_stopBits > 2)
        return refuse("stop bits", m_stopBits);
#ifndef Q_OS_WIN
    // Elsewhere Qt takes one and a half stop bits and silently sets one.
    if (m_stopBits == 1)
        return refuseText(QStringLiteral("one and a half stop bits are not available on this system"));
#endif
    config.stopBits = stopBits[m_stopBits];

    if (m_hwFlow < 0 || m_hwFlow > 2)
        return refuse("hardware flow", m_hwFlow);
    if (m_swFlow < 0 || m_swFlow > 1)
        return refuse("software flow", m_swFlow);
    config.flowControl = m_hwFlow == 2 ? QSerialPort::HardwareControl
        : m_swFlow == 1                ? QSerialPort::SoftwareControl
                                       : QSerialPort::NoFlowControl;
    // The system raises both lines on opening: set them as asked.
    config.dataTerminalReady = EnableDTROnOpen;
    if (m_hwFlow != 2)
        config.requestToSend = m_hwFlow == 1;
    return config;
}

bool SerialDriver::applyLineConfig(const SerialLineConfig& config, const ApplySetting& apply, bool pseudoTerminal)
{
    for (const LineSetting setting :
         {LineSetting::BaudRate, LineSetting::DataBits, LineSetting::Parity, LineSetting::StopBits,
          LineSetting::FlowControl, LineSetting::DataTerminalReady, LineSetting::RequestToSend}) {
        if (setting == LineSetting::RequestToSend && !config.requestToSend)
            continue;
        QString reason;
        if (apply(setting, reason))
            continue;
        const bool modemLine = setting == LineSetting::DataTerminalReady || setting == LineSetting::RequestToSend;
        const QString text = QStringLiteral("%1: the device refused %2 (%3); %4")
                                 .arg(config.device, settingText(config, setting), reason,
                                      modemLine ? QStringLiteral("the port is used without it")
                                                : QStringLiteral("the port is not opened"));
        if (!modemLine) {
            qCWarning(lcSerial).noquote() << text;
            return false;
        }
        if (pseudoTerminal)
            qCDebug(lcSerial).noquote() << text;
        else
            qCWarning(lcSerial).noquote() << text;
    }
    return true;
}

void SerialDriver::ContinuePolling()
{
    if (m_paused > 0 && --m_paused == 0)
        pollingResumed();
}

void SerialDriver::deliver(const QByteArray& chunk)
{
    if (!OnReceiveData || chunk.isEmpty())
        return;
    guarded([&] { OnReceiveData(chunk); });
}

QString serialDeviceName(const QString& portName)
{
    return portName.startsWith(kPortPrefix) ? portName.mid(kPortPrefix.size()) : portName;
}

QString prefixedPortName(const QString& name)
{
    return kPortPrefix + name;
}

bool isPseudoTerminal(int fd)
{
#ifdef Q_OS_LINUX
    struct stat line {};
    if (fd < 0 || ::fstat(fd, &line) != 0 || !S_ISCHR(line.st_mode))
        return false;
    const unsigned kind = major(line.st_rdev);
    return kind == PTY_SLAVE_MAJOR
        || (kind >= UNIX98_PTY_SLAVE_MAJOR && kind < UNIX98_PTY_SLAVE_MAJOR + UNIX98_PTY_MAJOR_COUNT);
#else
    Q_UNUSED(fd);
    return false;
#endif
}

std::unique_ptr<SerialDriver> createSerialDriver()
{
    return std::make_unique<QtSerialDriver>();
}
