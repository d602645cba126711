#pragma once

#include "Veicolo.h"

#include <QString>
#include <functional>

// What the data-entry screen hands to the test screen it opens.
struct TestScreenInputs {
    QString PROTOCOLLO;        // booking under test; empty for a free test
    QString TIPOVEICOLO;       // booking-list tag "A" or "M", or empty
    QString DIR_ACC;           // folder the booking was read from; empty for a free test
    VEICOLO veicoloinesame;    // a copy of the confirmed card
    QString LIMITETOLIO;       // minimum oil temperature, as typed
    double LIMITEK = 0;        // opacity limit k
    bool contagiriinterno = false;
    bool temperaturainterna = false;
};

// Opens the test screen modally on these inputs and frees it; returns its
// finished flag (provaopaterminata). What the screen throws comes out.
using TestScreenOpener = std::function<bool(const TestScreenInputs&)>;
