#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

// The log time stamp "dd/mm/yyyy hh.nn.ss.z;" where z is the milliseconds
// without leading zeros (Qt's own "z" differs), e.g. "05/03/2013 14.07.09.5;".
QString logStamp(const QDateTime& when);

// stamp + " " + text + CR LF, in Windows-1252.
QByteArray logLine(const QDateTime& when, const QString& text);

// Appends one line to the file, creating it when missing.
// Returns false and fills error (when given) on any failure.
bool appendLogLine(const QString& path, const QDateTime& when, const QString& text,
                   QString* error = nullptr);

// The default pattern of our diagnostics on the console: each line with its
// time to the millisecond, then Qt's own "category: message".
inline constexpr char kDefaultMessagePattern[] = "%{time hh:mm:ss.zzz} %{if-category}%{category}: %{endif}%{message}";
// Sets it, where the program starts; QT_MESSAGE_PATTERN, when set, still wins.
void setDefaultMessagePattern();
