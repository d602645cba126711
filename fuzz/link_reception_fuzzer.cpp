// libFuzzer's entry points for the link's answer reception and read-out.

#include "LinkReceptionFuzz.h"

#include <QCoreApplication>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The link's waits and the fake driver use the event loop of this thread.
    static int argc = 1;
    static char name[] = "link_reception_fuzzer";
    static char* argv[] = {name, nullptr};
    static QCoreApplication app(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzLinkReception(data, size);
    return 0;
}
