#include "SerialDriver.h"

#include "ErrorGuard.h"

#include <QSerialPort>
#include <QTimer>
#include <stdexcept>
#include <utility>

namespace {

class QtSerialDriver : public SerialDriver {
public:
    QtSerialDriver()
    {
        QObject::connect(m_port, &QSerialPort::readyRead, &m_context, [this] { drain(); });
    }

    ~QtSerialDriver() override
    {
        *m_alive = false;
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
        if (m_port->isOpen())
            return true;
        m_port->setPortName(serialDeviceName(PortName()));
        if (!m_port->open(QIODevice::ReadWrite)) {
            m_port->close();
            return false;
        }
        // Settings a pseudo-terminal refuses do not fail the opening.
        m_port->setBaudRate(BaudRateValue());
        m_port->setDataBits(dataBits(DataBits()));
        m_port->setParity(parity(Parity()));
        m_port->setStopBits(StopBits() == 2 ? QSerialPort::TwoStop
                            : StopBits() == 1 ? QSerialPort::OneAndHalfStop
                                              : QSerialPort::OneStop);
        m_port->setFlowControl(HwFlow() == 2   ? QSerialPort::HardwareControl
                               : SwFlow() == 1 ? QSerialPort::SoftwareControl
                                               : QSerialPort::NoFlowControl);
        // The system raises both lines on opening: set them as asked. RTS is
        // the driver's own under RTS/CTS flow.
        m_port->setDataTerminalReady(EnableDTROnOpen);
        if (HwFlow() != 2)
            m_port->setRequestToSend(HwFlow() == 1);
        m_port->clearError();
        return true;
    }

    void Disconnect() override
    {
        if (m_port->isOpen())
            m_port->close();
    }

    bool Connected() const override { return m_port->isOpen(); }

    // write() only buffers; the device's failures show in the port's error state.
    bool SendByte(char byte) override
    {
        if (!m_port->isOpen())
            return false;
        const QSerialPort::SerialPortError error = m_port->error();
        if (error == QSerialPort::ResourceError || error == QSerialPort::WriteError)
            return false;
        return m_port->write(&byte, 1) == 1;
    }

protected:
    void pollingResumed() override
    {
        if (m_port->isOpen() && m_port->bytesAvailable() > 0)
            QTimer::singleShot(0, &m_context, [this] { drain(); });
    }

private:
    static QSerialPort::DataBits dataBits(int ordinal)
    {
        switch (ordinal) {
        case 0: return QSerialPort::Data5;
        case 1: return QSerialPort::Data6;
        case 2: return QSerialPort::Data7;
        default: return QSerialPort::Data8;
        }
    }

    static QSerialPort::Parity parity(int ordinal)
    {
        switch (ordinal) {
        case 1: return QSerialPort::OddParity;
        case 2: return QSerialPort::EvenParity;
        case 3: return QSerialPort::MarkParity;
        case 4: return QSerialPort::SpaceParity;
        default: return QSerialPort::NoParity;
        }
    }

    // Qt does not signal again while this runs, so everything is read here.
    void drain()
    {
        const auto alive = m_alive;
        ++m_draining;
        while (!pollingPaused() && m_port->isOpen() && m_port->bytesAvailable() > 0) {
            deliver(m_port->read(2048));
            if (!*alive)
                return;
        }
        --m_draining;
    }

    QSerialPort* m_port = new QSerialPort;   // owned; see the destructor
    QObject m_context;                       // receives the port's signals and the resume timer
    int m_draining = 0;                      // drain() calls on the stack
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace

SerialDriver::~SerialDriver() = default;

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

namespace {
const QString kPortPrefix = QStringLiteral("\\\\.\\");
}

QString serialDeviceName(const QString& portName)
{
    return portName.startsWith(kPortPrefix) ? portName.mid(kPortPrefix.size()) : portName;
}

QString prefixedPortName(const QString& name)
{
    return kPortPrefix + name;
}

std::unique_ptr<SerialDriver> createSerialDriver()
{
    return std::make_unique<QtSerialDriver>();
}
