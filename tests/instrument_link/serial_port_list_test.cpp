/*
 * Checks the serial-port listing and the millisecond wait. Each test installs its own port source,
 * prompt handler or clock through a scoped object, then calls Elenco_Porte_Seriali or Attendi_ms
 * and compares the result. The listing puts CRLF after every name, drops exact repeats, orders
 * names by the number in them taken modulo 256, and keeps fifty at most. The wait is measured on
 * an injected monotonic timebase, not on wall time.
 */
#include "SerialPortList.h"
#include "Prompter.h"
#include "Timebase.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace {

// Runs the real listing over a fixed set of names. The source is installed only while `source`
// lives, which is this call.
QString listOf(const QStringList& names)
{
    ScopedPortSource source([names] { return std::optional<QStringList>(names); });
    QString list;
    Elenco_Porte_Seriali(list);
    return list;
}

} // namespace

// Sort keys are the port number modulo 256. COM300 gives 44 and COM256 gives 0, so they come
// before COM50 and COM5. Names that differ only in case are kept apart, and an empty source gives
// an empty string rather than a lone CRLF.
TEST(ElencoPorteSeriali, SortsByPortNumberModulo256)
{
    struct Case { QStringList names; const char* list; };
    const Case cases[] = {
        {{"COM10", "COM2", "COM1"}, "COM1\r\nCOM2\r\nCOM10\r\n"},
        {{"COM3", "COM3"}, "COM3\r\n"},
        {{"COM3", "com3"}, "COM3\r\ncom3\r\n"},
        {{"COM50", "COM300"}, "COM300\r\nCOM50\r\n"},
        {{"COM5", "COM256"}, "COM256\r\nCOM5\r\n"},
        // the exchange sort is not stable: COM259 (3) passes COM3
        {{"COM3", "COM259", "COM1"}, "COM1\r\nCOM259\r\nCOM3\r\n"},
        {{"ttyUSB1", "/dev/pts/7", "ttyS0"}, "ttyS0\r\nttyUSB1\r\n/dev/pts/7\r\n"},
        {{}, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(listOf(c.names), c.list) << c.names.join(",").toStdString();
}

TEST(ElencoPorteSeriali, KeepsAtMostFiftyNames)
{
    QStringList names;
    for (int i = 1; i <= 60; ++i)
        names << QStringLiteral("COM%1").arg(i);
    names.insert(10, "COM3");   // a repeat does not take a place
    // There are sixty-one names, one of them a repeat. The result still ends at COM50, so the
    // repeated COM3 pushes nothing out of the fifty places.
    const QStringList lines = listOf(names).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 50);
    EXPECT_EQ(lines.first(), "COM1");
    EXPECT_EQ(lines.last(), "COM50");
}

TEST(ElencoPorteSeriali, UnreadableSourceSaysSoAndGivesNothing)
{
    QString shown;
    ScopedPromptHandler answer([&](const PromptRequest& r) {
        shown = r.text;
        EXPECT_TRUE(r.caption.isEmpty());
        EXPECT_EQ(r.buttons, QMessageBox::Ok);
        return QMessageBox::Ok;
    });
    // An empty optional is how the source says it could not read the ports. The listing must then
    // show one OK-only message with no caption.
    ScopedPortSource source([] { return std::optional<QStringList>(); });
    // Starts non-empty to prove the output is cleared, not appended to.
    QString list = "stale";
    Elenco_Porte_Seriali(list);
    EXPECT_EQ(list, "");
    EXPECT_EQ(shown, "Impossibile determinare le porte");
}

TEST(ElencoPorteSeriali, ExtraPortsComeFromTheEnvironment)
{
    // The extra paths are colon-separated and read by the call. a8 must come out before a9, so
    // they go through the same numeric ordering instead of keeping the environment's order. The
    // variable is removed before the checks run.
    qputenv("KESTROVA_SERIAL_PORTS", "/tmp/kestrova-a9:/tmp/kestrova-a8");
    QString list;
    Elenco_Porte_Seriali(list);
    qunsetenv("KESTROVA_SERIAL_PORTS");
    EXPECT_LT(list.indexOf("/tmp/kestrova-a8\r\n"), list.indexOf("/tmp/kestrova-a9\r\n"));
    EXPECT_GE(list.indexOf("/tmp/kestrova-a8\r\n"), 0);
}

TEST(AttendiMs, ProcessesEventsOnceEvenForZeroOrLess)
{
    // Waits of zero or less must still process pending events, so the queued lambda posted just
    // before runs once.
    for (int ms : {0, -5}) {
        int posted = 0;
        QMetaObject::invokeMethod(qApp, [&] { ++posted; }, Qt::QueuedConnection);
        Attendi_ms(ms);
        EXPECT_EQ(posted, 1) << ms;
    }
}

TEST(AttendiMs, WaitsOnTheMonotonicClock)
{
    // The fake clock starts one second before midnight and only moves inside the wait. The
    // callback due at 1500 ms fires during it, and the wait ends at exactly 4000 on the monotonic
    // count.
    FakeTimebase clock(QDateTime(QDate(2013, 3, 5), QTime(23, 59, 59, 0)));
    ScopedTimebase use(clock);
    bool pressed = false;
    clock.after(1500, [&] { pressed = true; });   // runs inside the wait
    Attendi_ms(4000);
    EXPECT_TRUE(pressed);
    EXPECT_EQ(clock.nowMs(), 4000);   // across midnight, as long as any other
}
