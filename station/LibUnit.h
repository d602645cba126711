#pragma once

#include <QString>
#include <optional>
#include <stdexcept>

// The number held at the start of a text typed by the operator, read from an
// instrument answer or from a weather file; "," counts as the decimal point.
// A text that does not begin with a number gives 0. Never depends on the locale.
double VALORE_NUMERICO(const QString& text);

// The number that a whole text holds in plain decimal: blanks around, an
// optional sign, digits with at most one "," or "." among them; no exponent.
// Empty for any other text, and for a number out of the double's range.
std::optional<double> plainDecimal(const QString& text);

// The error log could not be written. Its text keeps the message that was
// being logged, so that the original error is never lost behind it.
class EInOutError : public std::runtime_error {
public:
    EInOutError(const QString& loggedMessage, const QString& ioError);
    const QString& loggedMessage() const { return m_loggedMessage; }
    const QString& ioError() const { return m_ioError; }

private:
    QString m_loggedMessage;
    QString m_ioError;
};

// Appends one time-stamped line to folder/file, creating it when missing.
// Throws EInOutError when the file cannot be opened or written.
void SCRIVI_FILE_LOG(const QString& folder, const QString& file, const QString& message);
