#pragma once

#include <QLoggingCategory>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// Keeps the diagnostics written while it lives, as "category: message", and
// passes on nothing. One at a time, on the user-interface thread.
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
        QStringList out;
        for (const Entry& e : m_entries) {
            if (e.category == QLatin1String(category) && e.type != QtDebugMsg && e.type != QtInfoMsg)
                out << e.message;
        }
        return out;
    }

private:
    struct Entry {
        QString category;
        QtMsgType type;
        QString message;
    };
    static LogCapture*& current()
    {
        static LogCapture* capture = nullptr;
        return capture;
    }
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (LogCapture* c = current())
            c->m_entries.push_back({QString::fromLatin1(context.category ? context.category : ""), type, message});
    }

    QtMessageHandler m_previous;
    QList<Entry> m_entries;
};
