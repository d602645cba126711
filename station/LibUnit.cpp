#include "LibUnit.h"

#include "LogLine.h"
#include "Timebase.h"

#include <QDir>
#include <charconv>
#include <cmath>
#include <string>

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Length of the longest number at the start of s: digits with at most one
// ".", at least one digit, then an exponent only when digits follow it.
std::size_t numberLength(const std::string& s, std::size_t i)
{
    const std::size_t start = i;
    std::size_t mantissaDigits = 0;
    while (i < s.size() && isDigit(s[i])) {
        ++i;
        ++mantissaDigits;
    }
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && isDigit(s[i])) {
            ++i;
            ++mantissaDigits;
        }
    }
    if (mantissaDigits == 0)
        return 0;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < s.size() && (s[j] == '+' || s[j] == '-'))
            ++j;
        if (j < s.size() && isDigit(s[j])) {
            while (j < s.size() && isDigit(s[j]))
                ++j;
            i = j;
        }
    }
    return i - start;
}

} // namespace

double VALORE_NUMERICO(const QString& text)
{
    std::string s = text.toLatin1().toStdString();
    for (char& c : s)
        if (c == ',')
            c = '.';
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    const std::size_t length = numberLength(s, i);
    if (length == 0)
        return 0;
    double value = 0;
    const auto result = std::from_chars(s.data() + i, s.data() + i + length, value);
    if (result.ec != std::errc() || !std::isfinite(value))
        return 0;
    return negative ? -value : value;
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
