#pragma once

#include <QByteArray>
#include <QSerialPort>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

// The line settings of Connect, applied in this order.
enum class LineSetting { BaudRate, DataBits, Parity, StopBits, FlowControl, DataTerminalReady, RequestToSend };

// What Connect asks of the device.
struct SerialLineConfig {
    QString device;   // the name without its "\\.\" prefix
    qint32 baudRate = 9600;
    QSerialPort::DataBits dataBits = QSerialPort::Data8;
    QSerialPort::Parity parity = QSerialPort::NoParity;
    QSerialPort::StopBits stopBits = QSerialPort::OneStop;
    QSerialPort::FlowControl flowControl = QSerialPort::NoFlowControl;
    bool dataTerminalReady = true;
    std::optional<bool> requestToSend;   // none under RTS/CTS, where the device drives it

    bool operator==(const SerialLineConfig& o) const;
    bool operator!=(const SerialLineConfig& o) const { return !(*this == o); }
};

// The serial port as the instrument link sees it. Settings are written before
// Connect and take effect on it. Received data reaches OnReceiveData on the
// thread that owns the driver, drained in full, one chunk at a time.
class SerialDriver {
public:
    virtual ~SerialDriver();

    // The name as the link keeps it, "\\.\" prefix included; the prefix is
    // dropped only when the device is opened.
    const QString& PortName() const { return m_portName; }
    void setPortName(const QString& name) { m_portName = name; }
    int BaudRateValue() const { return m_baudRate; }
    void setBaudRateValue(int bps) { m_baudRate = bps; }
    // Ordinals: data bits 0-3 = 5-8; parity 0 none, 1 odd, 2 even, 3 mark,
    // 4 space; stop bits 0 one, 1 one and a half, 2 two; hardware flow 0 none,
    // 1 none with RTS held on, 2 RTS/CTS; software flow 0 none, 1 XON/XOFF.
    int DataBits() const { return m_dataBits; }
    void setDataBits(int v) { m_dataBits = v; }
    int Parity() const { return m_parity; }
    void setParity(int v) { m_parity = v; }
    int StopBits() const { return m_stopBits; }
    void setStopBits(int v) { m_stopBits = v; }
    int HwFlow() const { return m_hwFlow; }
    void setHwFlow(int v) { m_hwFlow = v; }
    int SwFlow() const { return m_swFlow; }
    void setSwFlow(int v) { m_swFlow = v; }
    bool EnableDTROnOpen = true;
    bool CheckLineStatus = false;   // kept; nothing checks the line status

    // The settings above as the device takes them; none when one of them has
    // no meaning here (an ordinal out of range, 1.5 stop bits off Windows),
    // which is logged.
    std::optional<SerialLineConfig> lineConfig() const;

    // True when the port is open afterwards, also when it was open already.
    // A failed open always leaves the device closed: so does a line setting
    // the device refuses (logged); a refused DTR or RTS is logged and tolerated.
    virtual bool Connect() = 0;
    virtual void Disconnect() = 0;
    // False once the line has gone (a hang-up, an unplugged adapter): the
    // driver then closes the port by itself.
    virtual bool Connected() const = 0;
    // Queues one byte for the device; false when it cannot be written (the
    // port is closed or its line has gone).
    virtual bool SendByte(char byte) = 0;
    // Hands the bytes queued so far to the device at once; false when the
    // device did not take them. A line with no room for them (its other end not
    // reading, flow control holding it) fails the write and drops the bytes,
    // so that they never reach the device later; the port stays open.
    virtual bool Flush() { return true; }

    // While paused, received data waits in the driver; it is delivered after
    // ContinuePolling. Pauses nest.
    void PausePolling() { ++m_paused; }
    void ContinuePolling();
    bool pollingPaused() const { return m_paused > 0; }

    // What the handler throws goes to the general error report and no further.
    std::function<void(const QByteArray& chunk)> OnReceiveData;

protected:
    // Hands one chunk to OnReceiveData, guarded.
    void deliver(const QByteArray& chunk);
    // Called when polling resumes: deliver what waited (never re-entrantly).
    virtual void pollingResumed() {}

    // Tells whether the device took one setting of config; fills reason when not.
    using ApplySetting = std::function<bool(LineSetting setting, QString& reason)>;
    // Applies config setting by setting, in the order of LineSetting: false at
    // the first line setting refused. A refused DTR or RTS (a pseudo-terminal
    // has neither) does not fail it. Every refusal is logged as a warning, but
    // a pseudo-terminal's refused DTR or RTS, which is expected, at debug level.
    static bool applyLineConfig(const SerialLineConfig& config, const ApplySetting& apply,
                                bool pseudoTerminal = false);

private:
    QString m_portName;
    int m_baudRate = 9600;
    int m_dataBits = 3;
    int m_parity = 0;
    int m_stopBits = 0;
    int m_hwFlow = 0;
    int m_swFlow = 0;
    int m_paused = 0;
};

// The device name for the operating system: the name without its "\\.\" prefix.
QString serialDeviceName(const QString& portName);
// The name as the link keeps it: "\\.\" + the name.
QString prefixedPortName(const QString& name);

// True when fd is the terminal side of a pseudo-terminal, the side a program
// opens as its port: a line with no modem lines (false off Linux).
bool isPseudoTerminal(int fd);

// A driver on QSerialPort, living on the calling thread.
std::unique_ptr<SerialDriver> createSerialDriver();
