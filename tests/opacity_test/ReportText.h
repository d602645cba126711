#pragma once

// The text of a report written as a PDF, as poppler-utils' pdftotext reads it.

#include <QProcess>
#include <QStandardPaths>
#include <QString>

// The tool's path; empty where poppler-utils is not installed.
inline QString pdfToText()
{
    return QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
}

// The page's text in its layout; empty when it cannot be read.
inline QString pdfText(const QString& pdf)
{
    QProcess p;
    p.start(pdfToText(), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}
