#pragma once

#include "SerialDriver.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QList>
#include <QObject>
#include <functional>
#include <optional>

// An in-memory port: bytes written are kept, received chunks are fed in by
// the test, and each failure is a named switch.
class FakeSerialDriver : public SerialDriver {
public:
    bool Connect() override;
    void Disconnect() override { m_open = false; }
    bool Connected() const override { return m_open; }
    bool SendByte(char byte) override;
    bool Flush() override { return m_open && !failFlush; }

    // Feeds a chunk as if received; it waits while polling is paused.
    void receive(const QByteArray& chunk);
    // The device goes away, as an unplugged adapter: the port closes by itself.
    void vanish() { m_open = false; }

    // Switches.
    bool failConnect = false;
    int failSendAttempt = 0;        // the byte write with this number (1-based, from the start) fails
    bool failFlush = false;         // the device takes no bytes handed over
    QList<LineSetting> refuse;      // settings the device does not take

    // The settings the device was given at the last opening.
    std::optional<SerialLineConfig> applied;
    // Everything written, and each request frame (STX..ETX) written.
    QByteArray written;
    QByteArrayList requests;
    int connects = 0;
    int sendAttempts = 0;

    // Called with each complete request frame once its ETX has been written.
    std::function<void(const QByteArray& request)> onRequest;

protected:
    void pollingResumed() override;

private:
    bool m_open = false;
    QByteArray m_current;
    QByteArrayList m_pending;
    QObject m_context;   // the resume timer dies with the fake
};
