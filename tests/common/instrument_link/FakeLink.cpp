/*
 * Opens a link of the given kind over a new fake port, and hands the port back through a raw
 * pointer.
 */
#include "FakeLink.h"

std::unique_ptr<TCONNECTAPPA> openLinkOnFakePort(const QByteArray& kind, FakeSerialDriver*& port)
{
    auto driver = std::make_unique<FakeSerialDriver>();
    // Taken before the move, while driver still holds the port.
    port = driver.get();
    auto link = std::make_unique<TCONNECTAPPA>(nullptr, std::move(driver));
    link->setStrumento(kind);
    link->Setta_porta("COM3", 9600);
    link->Open();
    return link;
}
