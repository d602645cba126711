/*
 * Holds the fake port's state. Connect opens it with the line settings, SendByte records each byte
 * and cuts the bytes into STX–ETX request frames, and receive delivers a chunk at once or queues
 * it while polling is paused, for the event loop to deliver after resuming.
 */
#include "FakeSerialDriver.h"

#include <QTimer>

bool FakeSerialDriver::Connect()
{
    ++connects;
    // A second Connect while open is counted but applies nothing again.
    if (m_open)
        return true;
    if (failConnect)
        return false;
    applied = lineConfig();
    if (!applied)
        return false;
    m_open = applyLineConfig(*applied, [this](LineSetting setting, QString& reason) {
        reason = QStringLiteral("refused by the test");
        return !refuse.contains(setting);
    });
    return m_open;
}

bool FakeSerialDriver::SendByte(char byte)
{
    if (!m_open)
        return false;
    if (++sendAttempts == failSendAttempt)
        return false;
    written.append(byte);
    // An STX starts a new frame and drops any partial one.
    if (byte == 0x02)
        m_current.clear();
    m_current.append(byte);
    if (byte == 0x03 && m_current.startsWith(char(0x02))) {
        requests.append(m_current);
        const QByteArray request = m_current;
        m_current.clear();
        if (onRequest)
            onRequest(request);
    }
    return true;
}

void FakeSerialDriver::receive(const QByteArray& chunk)
{
    if (pollingPaused()) {
        m_pending.append(chunk);
        return;
    }
    deliver(chunk);
}

void FakeSerialDriver::pollingResumed()
{
    if (m_pending.isEmpty())
        return;
    // Delivery is deferred to the event loop. It stops again if polling pauses midway, keeping the
    // rest of the queue.
    QTimer::singleShot(0, &m_context, [this] {
        while (!m_pending.isEmpty() && !pollingPaused())
            deliver(m_pending.takeFirst());
    });
}
