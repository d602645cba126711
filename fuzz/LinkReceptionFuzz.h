#pragma once

#include <cstddef>
#include <cstdint>

// One run of an instrument link's answer reception and field read-out on the
// given input; the layout of the input is described in LinkReceptionFuzz.cpp.
// Needs a QCoreApplication. Aborts, with the reason on stderr, on a finding.
void fuzzLinkReception(const uint8_t* data, size_t size);
