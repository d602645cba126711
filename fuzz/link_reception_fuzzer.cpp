// libFuzzer's entry points for the link's answer reception and read-out.

#include "LinkReceptionFuzz.h"

#include <QCoreApplication>

// Debian's Qt is built without frame pointers. Walking on through its
// functions, AddressSanitizer's fast unwinder takes words of the stack for
// return addresses, and allocations and releases keep recording "stacks" never
// seen before, each kept for good: memory grows run after run, while the target
// itself keeps nothing. Two frames, the allocator and its caller, are always
// real ones; the exact unwinder, which walks only real frames, costs most of
// the run rate. An error's own stack is taken whole, with the exact unwinder;
// fuzz/README.md says how to see whole allocation stacks for a finding.
extern "C" const char* __asan_default_options()
{
    return "fast_unwind_on_malloc=1:malloc_context_size=2";
}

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
