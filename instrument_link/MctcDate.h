#pragma once

#include <QByteArray>
#include <QDate>
#include <optional>

// Dates and whole numbers as the instruments write them. One reader serves the
// answer validation and the link's date conversion, so a date that passed the
// validation always converts.

// A whole number as the platform's integer reading takes it: leading blanks, an
// optional sign, then decimal digits, or hexadecimal digits after "$", "x", "X",
// "0x" or "0X". The whole text must be read.
std::optional<int> leggiInteroMctc(const QByteArray& testo);

// Exactly eight characters ddmmyyyy, each part read as above: day 1 to 31,
// month 1 to 12, a real calendar date in the years 1 to 9999.
std::optional<QDate> leggiDataMctc(const QByteArray& testo);

// The short date format of the stations: "dd/mm/yyyy".
QByteArray dataFormatoBreve(const QDate& data);
