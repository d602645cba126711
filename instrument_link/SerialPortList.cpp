/*
 * Builds the station's list of serial port names and waits while the user interface keeps running.
 * Names come from g_source, which ScopedPortSource replaces under a mutex, or else from
 * systemPortNames. Elenco_Porte_Seriali asks the source once, drops repeats, caps the count, sorts
 * by numeroPorta and joins the names with CR LF. When the source gives no answer, reportNoPorts
 * shows a message box on the user-interface thread, whichever thread asked.
 */
#include "SerialPortList.h"

#include "Prompter.h"
#include "RicercaSeriale.h"
#include "Timebase.h"

#include <QApplication>
#include <QMutex>
#include <QSerialPortInfo>
#include <QThread>
#include <algorithm>

namespace {

constexpr int kMaxPorts = 50;

QMutex g_sourceLock;
PortSource g_source;

PortSource currentSource()
{
    QMutexLocker lock(&g_sourceLock);
    // The function is copied out under the lock and called after the lock is released, so a slow
    // or re-entrant source never holds g_sourceLock; with no source set, the system list is used.
    return g_source ? g_source : PortSource(systemPortNames);
}

void reportNoPorts()
{
    auto show = [] {
        PromptRequest request;
        request.text = QStringLiteral("Impossibile determinare le porte");
        request.parent = QApplication::activeWindow();
        prompt(request);
    };
    // The search worker asks too: message boxes live on the user-interface
    // thread, which the worker reaches through its search's own calls.
    if (SearchSync* sync = tthreadRicercaSeriale::current())
        sync->call(show);
    else if (QCoreApplication::instance() && QThread::currentThread() != QCoreApplication::instance()->thread())
        QMetaObject::invokeMethod(QCoreApplication::instance(), show, Qt::BlockingQueuedConnection);
    else
        show();
}

} // namespace

int numeroPorta(const QString& name)
{
    // "COM3" gives 3. Names of another shape ("ttyUSB1", "/dev/pts/4") give
    // their trailing digits, or 0.
    QString digits = name.mid(3);
    bool allDigits = !digits.isEmpty();
    for (QChar c : digits)
        allDigits = allDigits && c.isDigit() && c.unicode() < 128;
    if (!allDigits) {
        int start = name.size();
        while (start > 0 && name[start - 1] >= '0' && name[start - 1] <= '9')
            --start;
        digits = name.mid(start);
    }
    // Only the last digits matter modulo 256; keep the number small.
    quint32 value = 0;
    for (QChar c : digits)
        value = (value * 10 + quint32(c.unicode() - '0')) % 256;
    return int(value);
}

std::optional<QStringList> systemPortNames()
{
    QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    std::sort(ports.begin(), ports.end(), [](const QSerialPortInfo& a, const QSerialPortInfo& b) {
        return a.systemLocation() < b.systemLocation();
    });
    QStringList names;
    for (const QSerialPortInfo& port : ports)
        names << port.portName();
    const QString extra = qEnvironmentVariable("KESTROVA_SERIAL_PORTS");
    for (const QString& path : extra.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        names << path;
    return names;
}

void Elenco_Porte_Seriali(QString& list)
{
    list.clear();
    const std::optional<QStringList> source = currentSource()();
    if (!source) {
        reportNoPorts();
        return;
    }
    QStringList names;
    for (const QString& name : *source) {
        // The cap counts distinct names only: a repeat is skipped without using up one of the 50
        // places.
        if (names.size() >= kMaxPorts)
            break;
        if (!names.contains(name))
            names << name;
    }
    // The exchange sort the station has always used; it is not stable.
    for (int i = 0; i < names.size() - 1; ++i)
        for (int j = i + 1; j < names.size(); ++j)
            if (numeroPorta(names[j]) < numeroPorta(names[i]))
                names.swapItemsAt(i, j);
    for (const QString& name : names)
        list += name + QStringLiteral("\r\n");
}

void Attendi_ms(int milliseconds)
{
    Timebase& tb = timebase();
    const qint64 start = tb.nowMs();
    // Events are processed once before the clock is read again, so a wait of 0 or less still runs
    // them; each later wait is bounded by the time left.
    tb.processEvents();
    for (qint64 left = milliseconds - (tb.nowMs() - start); left > 0;
         left = milliseconds - (tb.nowMs() - start))
        tb.waitForEvents(left);
}

ScopedPortSource::ScopedPortSource(PortSource source)
{
    QMutexLocker lock(&g_sourceLock);
    // The previous source is kept so that the destructor can restore it; nested scopes unwind in
    // reverse order.
    m_previous = std::move(g_source);
    g_source = std::move(source);
}

ScopedPortSource::~ScopedPortSource()
{
    QMutexLocker lock(&g_sourceLock);
    g_source = std::move(m_previous);
}
