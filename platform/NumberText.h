#pragma once

#include <QString>
#include <optional>
#include <stdexcept>

// Numbers as the screens show and read them: "." is the decimal separator,
// never the locale's.

// A value through a digit mask of '0' (a digit always shown), '#' (a digit
// shown when needed) and at most one '.': "#0.00", "#0.0", "#0", "0000",
// "00.0". Rounds the decimal digits of the value (15 significant digits)
// half away from zero; no thousands separator; never "-0". Throws
// std::invalid_argument for any other mask.
QString FormatFloat(const QString& mask, double value);

// A text that is no whole number.
class EConvertError : public std::runtime_error {
public:
    explicit EConvertError(const QString& text);
};

// A whole number in decimal: leading blanks, an optional sign, digits, within
// the 32-bit range; nothing else. Throws EConvertError ("'<text>' is not a
// valid integer value").
int StrToInt(const QString& text);
// The same, empty where StrToInt throws.
std::optional<int> tryStrToInt(const QString& text);
