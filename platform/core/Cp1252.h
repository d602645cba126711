#pragma once

#include <QByteArray>
#include <QString>

// Windows-1252, the code page of the station's files, logs and frames.
// Qt 6 has no such codec without ICU.
namespace cp1252 {

QString toUnicode(const QByteArray& bytes);
// Characters the code page cannot hold become "?".
QByteArray fromUnicode(const QString& text);

} // namespace cp1252
