#pragma once

#include <QDate>
#include <QDateTime>

// A date value counts days from 30 December 1899 (the zero date); the
// fraction is the time of day.
using TDateTime = double;

inline QDate zeroDate()
{
    return QDate(1899, 12, 30);
}

inline TDateTime dateValue(const QDate& date)
{
    return date.isValid() ? TDateTime(zeroDate().daysTo(date)) : 0.0;
}

inline TDateTime dateTimeValue(const QDateTime& when)
{
    return dateValue(when.date()) + when.time().msecsSinceStartOfDay() / 86400000.0;
}

// The day of a date value; the fraction (time of day) is dropped toward zero.
inline QDate dateOf(TDateTime value)
{
    return zeroDate().addDays(qint64(value));
}
