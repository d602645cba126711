/*
 * Formats and appends log lines. logStamp builds the time stamp, logLine adds the text and CR LF
 * in Windows-1252, and appendLogLine opens, writes and closes the file once for each line.
 */
#include "LogLine.h"

#include "Cp1252.h"

#include <QFile>

QString logStamp(const QDateTime& when)
{
    const QDate d = when.date();
    const QTime t = when.time();
    auto two = [](int v) { return QString::number(v).rightJustified(2, '0'); };
    // The year is padded to four digits and the milliseconds are not padded: 9 ms gives ".9", 90
    // ms gives ".90".
    return two(d.day()) + '/' + two(d.month()) + '/' + QString::number(d.year()).rightJustified(4, '0')
        + ' ' + two(t.hour()) + '.' + two(t.minute()) + '.' + two(t.second()) + '.'
        + QString::number(t.msec()) + ';';
}

QByteArray logLine(const QDateTime& when, const QString& text)
{
    return cp1252::fromUnicode(logStamp(when) + ' ' + text) + "\r\n";
}

bool appendLogLine(const QString& path, const QDateTime& when, const QString& text, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        if (error)
            *error = file.errorString();
        return false;
    }
    const QByteArray line = logLine(when, text);
    const bool written = file.write(line) == line.size();
    // The line counts as written only once flushed, so a failure such as a full disk is reported
    // here instead of being lost at close.
    const bool flushed = written && file.flush();
    if (!flushed && error)
        *error = file.errorString();
    file.close();
    return flushed;
}

void setDefaultMessagePattern()
{
    qSetMessagePattern(QString::fromLatin1(kDefaultMessagePattern));
}
