#pragma once

// Texts from outside as long as they come: what a lists file, a booking or
// a database field can hold.

#include <QString>

namespace long_texts {

// A text of `length` characters made of `piece` again and again.
inline QString repeated(const QString& piece, int length)
{
    QString text;
    text.reserve(length + piece.size());
    while (text.size() < length)
        text += piece;
    return text.left(length);
}

// An emission directive of 10 MB, as a lists file can hold one.
inline const QString& hugeDirective()
{
    static const QString text = repeated(QStringLiteral("EURO 6d-TEMP 2018/1832/UE AP "), 10 * 1024 * 1024);
    return text;
}

// An operator's name as long as a booking's value can be.
inline const QString& longOperator()
{
    static const QString text = repeated(QStringLiteral("DE SANTIS GIANCARLO "), 32767);
    return text;
}

} // namespace long_texts
