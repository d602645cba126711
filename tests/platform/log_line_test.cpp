/*
 * Checks the log line format. The stamp is day/month/year and hours.minutes.seconds with
 * milliseconds unpadded, followed by ";", a blank, the text as single bytes and CR LF. Appending
 * creates the file and then adds lines after what is there. A failure returns false and fills the
 * error text.
 */
#include "LogLine.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(LogLine, MillisecondsWithoutLeadingZeros)
{
    struct Case { QTime time; const char* stamp; };
    const Case cases[] = {
        {QTime(14, 7, 9, 5), "05/03/2013 14.07.09.5;"},
        {QTime(14, 7, 9, 50), "05/03/2013 14.07.09.50;"},
        {QTime(14, 7, 9, 500), "05/03/2013 14.07.09.500;"},
        {QTime(0, 0, 0, 0), "05/03/2013 00.00.00.0;"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(logStamp(QDateTime(QDate(2013, 3, 5), c.time)), c.stamp);
}

TEST(LogLine, LineIsStampBlankTextCrLf)
{
    const QDateTime when(QDate(2013, 3, 5), QTime(14, 7, 9, 5));
    EXPECT_EQ(logLine(when, QString::fromUtf8("Errore è")), QByteArray("05/03/2013 14.07.09.5; Errore \xE8\r\n"));
}

TEST(LogLine, AppendCreatesThenAppends)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("KESTROVA.LOG");
    const QDateTime when(QDate(2013, 3, 5), QTime(14, 7, 9, 5));
    ASSERT_TRUE(appendLogLine(path, when, "uno"));
    ASSERT_TRUE(appendLogLine(path, when, "due"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("05/03/2013 14.07.09.5; uno\r\n05/03/2013 14.07.09.5; due\r\n"));
}

TEST(LogLine, AppendReportsFailure)
{
    QTemporaryDir dir;
    QString error;
    // The folder "manca" does not exist, so the append fails and error is filled.
    EXPECT_FALSE(appendLogLine(dir.filePath("manca/x.log"), QDateTime::currentDateTime(), "x", &error));
    EXPECT_FALSE(error.isEmpty());
}
