#pragma once

#include <QLoggingCategory>
#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <mutex>

// Keeps the diagnostics written while it lives, from any thread, and passes
// on nothing. One at a time.
class LogCapture {
public:
    LogCapture() : m_previous(qInstallMessageHandler(&LogCapture::handle)) { current() = this; }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        current() = nullptr;
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    // The lines of one category, from warnings up.
    QStringList warnings(const char* category) const
    {
        return select(category, [](QtMsgType type) { return type != QtDebugMsg && type != QtInfoMsg; });
    }

    // Every line of one category, whatever its level.
    QStringList messages(const char* category) const
    {
        return select(category, [](QtMsgType) { return true; });
    }

    // The lines of one category at one level.
    QStringList lines(const char* category, QtMsgType level) const
    {
        return select(category, [level](QtMsgType type) { return type == level; });
    }

private:
    struct Entry {
        QString category;
        QtMsgType type;
        QString message;
    };
    template <typename Level>
    QStringList select(const char* category, Level wanted) const
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        QStringList out;
        for (const Entry& e : m_entries) {
            if (e.category == QLatin1String(category) && wanted(e.type))
                out << e.message;
        }
        return out;
    }
    static LogCapture*& current()
    {
        static LogCapture* capture = nullptr;
        return capture;
    }
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        LogCapture* c = current();
        if (!c)
            return;
        const std::lock_guard<std::mutex> hold(c->m_lock);
        c->m_entries.push_back({QString::fromLatin1(context.category ? context.category : ""), type, message});
    }

    QtMessageHandler m_previous;
    mutable std::mutex m_lock;
    QList<Entry> m_entries;
};

// Logging rules for its lifetime, e.g. "kestrova.link.debug=true".
class ScopedLogRules {
public:
    explicit ScopedLogRules(const QString& rules) { QLoggingCategory::setFilterRules(rules); }
    ~ScopedLogRules() { QLoggingCategory::setFilterRules(QString()); }
    ScopedLogRules(const ScopedLogRules&) = delete;
    ScopedLogRules& operator=(const ScopedLogRules&) = delete;
};
