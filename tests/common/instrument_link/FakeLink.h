#pragma once

#include "FakeSerialDriver.h"
#include "LibMctcNet.h"

#include <memory>

// A link of the given kind on a fake port, set to COM3 at 9600 bits per second and
// open; port receives the fake, which the link owns.
std::unique_ptr<TCONNECTAPPA> openLinkOnFakePort(const QByteArray& kind, FakeSerialDriver*& port);
