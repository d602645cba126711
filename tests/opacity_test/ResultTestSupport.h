#pragma once

// Shared by the result-file and report tests: a station's folders, a filled
// positive result, captured message boxes, files read and written whole.

#include "Prompter.h"
#include "ResultFile.h"
#include "StationState.h"
#include "Timebase.h"
#include "station_database.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace result_test {

inline QString fixtures()
{
    return sourceRoot() + QLatin1String("/tests/opacity_test/fixtures");
}

inline QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

inline void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.write(bytes);
}

inline QByteArray crlf(QByteArray text)
{
    return text.replace("\n", "\r\n");
}

// The texts of the message boxes shown in its scope, each answered with OK.
struct CapturedPrompts {
    QStringList texts;
    ScopedPromptHandler handler{[this](const PromptRequest& r) {
        texts << r.text;
        return QMessageBox::Ok;
    }};
};

// The screens' error log, as appendErrorLog writes it in the current folder.
inline QString errorLogPath()
{
    return QDir::current().filePath(QFileInfo(QCoreApplication::applicationFilePath()).fileName()
                                    + QLatin1String(".LOG"));
}

// A positive run of three cleaning accelerations, as the test screen would
// hand it over: 2.00, 2.50, 2.40 against a limit of 2.5, mean 2.30.
inline OpaResult positiveRun()
{
    OpaResult r;
    r.DATIOPACIMENTRO = {QStringLiteral("ACME"), QStringLiteral("OP1"), QStringLiteral("SN456"),
                         QStringLiteral("OM123"), dateValue(QDate(2030, 12, 31))};
    r.DATICONTAGIRI = {QStringLiteral("ACME"), QStringLiteral("RC1"), QStringLiteral("SN012"),
                       QStringLiteral("OM789"), dateValue(QDate(2031, 6, 30))};
    r.LABELVERSIONE = QStringLiteral("Versione:1.0.0.1");
    r.LIMITEK = 2.5;
    r.NumGiriMotoreMinMis = 800;
    r.maxPiccoGiri = 3300;
    r.TEMPERATURAOLIO = 85.3;
    r.LIMITETOLIO = QStringLiteral("80");
    r.valoriopa = {2.0, 2.5, 2.4};
    r.numAccelerate = 3;
    r.OPACITAMEDIA = (2.0 + 2.5 + 2.4) / 3;
    r.DATIAMBIENTALIINS.TEMPERATURA = QStringLiteral("21");
    r.DATIAMBIENTALIINS.UMIDITA = QStringLiteral("55");
    r.DATIAMBIENTALIINS.PRESSIONE = QStringLiteral("#101.3");
    r.numeroGiriMax = 3500;
    r.ESITOPOSITIVO = true;
    r.inizioMisura = QDateTime(QDate(2024, 3, 5), QTime(10, 31, 40));
    r.fineMisura = QDateTime(QDate(2024, 3, 5), QTime(10, 35, 12));
    r.OPERATORE = QStringLiteral("NICOLÒ");
    return r;
}

// A station's folders in a temporary directory: the program folder (current
// folder for the scope, where the error log goes), the MCTC-Net input and
// output folders and a motorcycle input folder; the clock stands still.
class StationFolders {
public:
    StationFolders()
        : m_cwd(m_dir.path())
        , m_clock(QDateTime(QDate(2024, 3, 6), QTime(9, 0)))
        , m_scopedClock(m_clock)
    {
        for (const char* sub : {"exe", "in/DIR_OPA", "out/DIR_OPA", "moto"})
            QDir(m_dir.path()).mkpath(QString::fromLatin1(sub));
        state.EXE_DIR = path("exe");
        state.MCTC_DIR_IN_OPA = path("in/DIR_OPA");
        state.MCTC_DIR_OUT_OPA = path("out/DIR_OPA");
        state.MOTO_DIR_IN_OPA = path("moto");
        state.MOTO_DIR_OUT_OPA = state.MCTC_DIR_OUT_OPA;
    }

    QString path(const QString& sub) const { return QDir(m_dir.path()).filePath(sub); }
    QString resultFile() const { return QDir(state.EXE_DIR).filePath(QStringLiteral("referto.opa")); }

    TStationState state;

private:
    QTemporaryDir m_dir;
    ScopedCurrentDir m_cwd;
    FakeTimebase m_clock;
    ScopedTimebase m_scopedClock;
};

} // namespace result_test
