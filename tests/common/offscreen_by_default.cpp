#include <QByteArray>

// A test or benchmark program run by hand, with no platform chosen, draws
// offscreen as under CTest: its screens are checked there, and no display is
// needed. Set before main(), where the program makes its application.
namespace {

const bool offscreenByDefault = [] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return true;
}();

} // namespace
