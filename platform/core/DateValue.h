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

// Before the zero date the day counts down and the time of day still counts
// away from zero: 29 December 1899 at 06:00 is -1.25.
inline TDateTime dateTimeValue(const QDateTime& when)
{
    const TDateTime day = dateValue(when.date());
    const TDateTime time = when.time().msecsSinceStartOfDay() / 86400000.0;
    return day < 0 ? day - time : day + time;
}

// The day of a date value; the fraction (time of day) is dropped toward zero.
inline QDate dateOf(TDateTime value)
{
    return zeroDate().addDays(qint64(value));
}
