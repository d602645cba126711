#include <QByteArray>

// A Qt Test program run by hand, with no platform chosen, draws offscreen as
// under CTest: its screens are checked there, and no display is needed. Set
// before main(), where QTEST_MAIN makes the application.
namespace {

const bool offscreenByDefault = [] {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    return true;
}();

} // namespace
