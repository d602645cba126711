/*
 * Converts doubles into text shaped by a digit mask, and decimal text into ints. FormatFloat reads
 * the mask into digit counts and has scaledDigits round the magnitude to one integer digit string
 * holding the wanted decimals. It then splits that string at the decimal position, trims or pads
 * each side to the mask and adds the sign. StrToInt wraps tryStrToInt and turns its empty result
 * into EConvertError.
 */
#include "NumberText.h"

#include <QLocale>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

struct Mask {
    int minIntegerDigits = 0;
    int minDecimals = 0;
    int maxDecimals = 0;
};

Mask parseMask(const QString& mask)
{
    const int dot = mask.indexOf(QLatin1Char('.'));
    const QString integer = dot < 0 ? mask : mask.left(dot);
    const QString decimals = dot < 0 ? QString() : mask.mid(dot + 1);
    auto onlyDigitMarks = [](const QString& part) {
        for (QChar c : part)
            if (c != QLatin1Char('0') && c != QLatin1Char('#'))
                return false;
        return true;
    };
    if (mask.isEmpty() || !onlyDigitMarks(integer) || !onlyDigitMarks(decimals))
        throw std::invalid_argument("FormatFloat: unsupported mask " + mask.toStdString());
    Mask m;
    m.minIntegerDigits = int(integer.count(QLatin1Char('0')));
    m.maxDecimals = int(decimals.size());
    m.minDecimals = m.maxDecimals;
    // Only trailing '#' marks make decimals optional: "0.0#" gives one or two decimals, while
    // "0.#0" always gives two.
    while (m.minDecimals > 0 && decimals[m.minDecimals - 1] == QLatin1Char('#'))
        --m.minDecimals;
    return m;
}

// Adds one to a string of decimal digits.
QString incremented(QString digits)
{
    int i = int(digits.size()) - 1;
    for (; i >= 0; --i) {
        if (digits[i] != QLatin1Char('9')) {
            digits[i] = QChar(digits[i].unicode() + 1);
            return digits;
        }
        digits[i] = QLatin1Char('0');
    }
    // A carry out of every digit adds a new leading one: "999" becomes "1000".
    return QLatin1Char('1') + digits;
}

// |value| × 10^decimals rounded half away from zero, as decimal digits.
QString scaledDigits(double magnitude, int decimals)
{
    constexpr int kSignificant = 15;
    // "d.dddddddddddddde±x": the value's first fifteen significant digits.
    const QString sci = QLocale::c().toString(magnitude, 'e', kSignificant - 1);
    const int e = int(sci.indexOf(QLatin1Char('e')));
    // Drops the point, so the fifteen significant digits read as one integer.
    const QString digits = sci.left(1) + sci.mid(2, e - 2);
    const int exponent = sci.mid(e + 1).toInt();
    // magnitude × 10^decimals = digits × 10^shift
    const int shift = exponent - (kSignificant - 1) + decimals;
    if (shift >= 0)
        return digits + QString(shift, QLatin1Char('0'));
    const int cut = -shift;
    // When more than fifteen digits are cut, the scaled value is below 0.1 and rounds to zero.
    if (cut > kSignificant)
        return QStringLiteral("0");
    const QString kept = digits.left(kSignificant - cut);
    // For 2.5 with no decimals: exponent 0 gives shift -14, "2" is kept and the cut digit '5'
    // rounds it up to "3".
    const bool roundUp = digits[kSignificant - cut] >= QLatin1Char('5');
    const QString base = kept.isEmpty() ? QStringLiteral("0") : kept;
    return roundUp ? incremented(base) : base;
}

} // namespace

QString FormatFloat(const QString& mask, double value)
{
    const Mask m = parseMask(mask);
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");

    QString digits = scaledDigits(std::fabs(value), m.maxDecimals);
    // Pads so that at least one digit stays left of the decimals: 0.04 under two decimals scales
    // to "4", which is padded to "004".
    if (digits.size() <= m.maxDecimals)
        digits = digits.rightJustified(m.maxDecimals + 1, QLatin1Char('0'));
    QString integer = digits.left(digits.size() - m.maxDecimals);
    QString decimals = digits.right(m.maxDecimals);

    // Leading zeros go and the mask's count of integer '0' marks is put back, so "#.0" formats 0.5
    // as ".5".
    while (!integer.isEmpty() && integer[0] == QLatin1Char('0'))
        integer.remove(0, 1);
    if (integer.size() < m.minIntegerDigits)
        integer = integer.rightJustified(m.minIntegerDigits, QLatin1Char('0'));
    while (decimals.size() > m.minDecimals && decimals.endsWith(QLatin1Char('0')))
        decimals.chop(1);

    QString text = decimals.isEmpty() ? integer : integer + QLatin1Char('.') + decimals;
    // The sign follows the rounded digits, so -0.001 under "#0.0" gives "0.0".
    const bool zero = std::all_of(digits.begin(), digits.end(), [](QChar c) { return c == QLatin1Char('0'); });
    if (value < 0 && !zero)
        text.prepend(QLatin1Char('-'));
    return text;
}

EConvertError::EConvertError(const QString& text)
    : std::runtime_error(QStringLiteral("'%1' is not a valid integer value").arg(text).toStdString())
{
}

std::optional<int> tryStrToInt(const QString& text)
{
    int i = 0;
    while (i < text.size() && text[i] == QLatin1Char(' '))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('+') || text[i] == QLatin1Char('-'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    // Empty text, blanks alone or a bare sign hold no digits.
    if (i == text.size())
        return std::nullopt;
    qint64 magnitude = 0;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
        magnitude = magnitude * 10 + (c.unicode() - '0');
        // One past the int maximum is let through so that "-2147483648" fits; the positive case is
        // rejected after the sign is applied.
        if (magnitude > qint64(std::numeric_limits<int>::max()) + 1)
            return std::nullopt;
    }
    const qint64 result = negative ? -magnitude : magnitude;
    if (result > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(result);
}

int StrToInt(const QString& text)
{
    if (const std::optional<int> n = tryStrToInt(text))
        return *n;
    throw EConvertError(text);
}
