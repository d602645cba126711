#pragma once

#include <QtGlobal>

// LastError when the last answer came with no error. A port or key error
// (LinkError::Port) leaves the same number, with the link's error flag set.
constexpr quint8 kNoLinkError = 0;

// The type of a link error, the number onErrore and LastError carry.
enum class LinkError : quint8 {
    Port = 0,             // a port that does not open; a key that cannot be formed
    Exchange = 1,         // no answer after the resends, or a request not written
    InstrumentCode = 2,   // the instrument answered "COD" (onCodErrore only)
    Answer = 4,           // the answer's frame or identity
    FieldCount = 9,       // the answer's number of fields
    Refused = 21,         // the instrument refused the request (NAK)
    Validation = 99,      // a field of the answer failed its check
};

// The state of a port search, the number StatoRicercaSeriale and
// OnRicercaSeriale carry.
enum class SearchState : int {
    Started = -1,     // the search has begun
    NotFound = -2,    // the search has ended without the instrument
    SettingUp = 0,    // the previous port is closed; this port is about to be set up
    Opening = 1,      // this port is set up and about to be opened
    Asking = 2,       // this port is open; "ID" is about to be asked
    Found = 3,        // the instrument answered "ID" here; also the end of a search that found it
    NoAnswer = 4,     // no valid answer to "ID" on this port
    NotOpened = 5,    // this port did not open
};
