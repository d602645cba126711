#include "LibUnit.h"

#include "LogLine.h"
#include "Timebase.h"

#include <QDir>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

// Length of the decimal digits at s[i], with at most one "." among them and
// at least one digit; 0 when there are none.
std::size_t mantissaLength(const std::string& s, std::size_t i)
{
    const std::size_t start = i;
    std::size_t digits = 0;
    while (i < s.size() && isDigit(s[i])) {
        ++i;
        ++digits;
    }
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && isDigit(s[i])) {
            ++i;
            ++digits;
        }
    }
    return digits == 0 ? 0 : i - start;
}

// Length of an exponent at s[i] ("E" or "e", a sign, digits); 0 unless digits follow it.
std::size_t exponentLength(const std::string& s, std::size_t i)
{
    if (i >= s.size() || (s[i] != 'e' && s[i] != 'E'))
        return 0;
    std::size_t j = i + 1;
    if (j < s.size() && (s[j] == '+' || s[j] == '-'))
        ++j;
    if (j >= s.size() || !isDigit(s[j]))
        return 0;
    while (j < s.size() && isDigit(s[j]))
        ++j;
    return j - i;
}

// The number at the start of a text, after leading blanks and a sign; ","
// taken as ".". Its length is 0 when the text does not begin with one.
struct LeadingNumber {
    std::string text;
    std::size_t start = 0;
    std::size_t length = 0;
    bool negative = false;

    LeadingNumber(const QString& typed, bool withExponent)
        : text(typed.toLatin1().toStdString())
    {
        for (char& c : text)
            if (c == ',')
                c = '.';
        while (start < text.size() && isBlank(text[start]))
            ++start;
        if (start < text.size() && (text[start] == '+' || text[start] == '-')) {
            negative = text[start] == '-';
            ++start;
        }
        length = mantissaLength(text, start);
        if (length > 0 && withExponent)
            length += exponentLength(text, start + length);
    }

    // Only blanks after the number.
    bool endsTheText() const
    {
        return std::all_of(text.begin() + std::ptrdiff_t(start + length), text.end(), isBlank);
    }

    // The value, when there is a number and it is finite.
    std::optional<double> value() const
    {
        if (length == 0)
            return std::nullopt;
        double v = 0;
        const auto result = std::from_chars(text.data() + start, text.data() + start + length, v);
        if (result.ec != std::errc() || !std::isfinite(v))
            return std::nullopt;
        return negative ? -v : v;
    }
};

} // namespace

double VALORE_NUMERICO(const QString& text)
{
    return LeadingNumber(text, true).value().value_or(0);
}

std::optional<double> plainDecimal(const QString& text)
{
    const LeadingNumber number(text, false);
    if (!number.endsTheText())
        return std::nullopt;
    return number.value();
}

EInOutError::EInOutError(const QString& loggedMessage, const QString& ioError)
    : std::runtime_error((loggedMessage + QStringLiteral(" (errore di scrittura del log: ") + ioError
                          + QLatin1Char(')'))
                             .toStdString())
    , m_loggedMessage(loggedMessage)
    , m_ioError(ioError)
{
}

void SCRIVI_FILE_LOG(const QString& folder, const QString& file, const QString& message)
{
    QString error;
    if (!appendLogLine(QDir(folder).filePath(file), timebase().localNow(), message, &error))
        throw EInOutError(message, error);
}
