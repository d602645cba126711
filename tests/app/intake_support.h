#pragma once

// Helpers shared by the tests of the booking list, the data-entry screen and
// the screens' scaling.

#include "ModalForm.h"
#include "station_database.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QTimer>
#include <functional>

// A result no button gives: the operator's actions left the screen open.
constexpr int kStillOpen = 77;

// Runs the form modally; the operator acts once it is active. A form left
// open is ended with kStillOpen after the actions.
inline int runModal(ModalForm& form, const std::function<void()>& operatorActions)
{
    QTimer::singleShot(0, &form, [&form, operatorActions] {
        if (QTest::qWaitForWindowActive(&form))
            operatorActions();
        if (form.modalResult() == mrNone)
            form.setModalResult(kStillOpen);
    });
    return form.showModal();
}

inline QString screensFixture(const QString& name)
{
    return sourceRoot() + QLatin1String("/tests/app/fixtures/") + name;
}

// Writes bytes as they stand (CR LF and Windows-1252 are the caller's).
inline void writeBytes(const QString& path, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly | QIODevice::Truncate), qPrintable(path));
    f.write(bytes);
}

inline QByteArray readBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Takes the form out of its maximised state and gives it a size.
inline bool showAtSize(QWidget& form, int width, int height)
{
    form.setWindowState(Qt::WindowNoState);
    form.resize(width, height);
    const bool sized = QTest::qWaitFor([&] { return form.size() == QSize(width, height); }, 2000);
    // The resize event may still be on its way.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    return sized;
}

// Saves a picture of the widget for a reviewer, when KESTROVA_SCREENSHOT_DIR names a folder.
inline void saveScreenshot(QWidget& widget, const QString& name)
{
    const QString dir = qEnvironmentVariable("KESTROVA_SCREENSHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    widget.grab().save(dir + QLatin1Char('/') + name + QLatin1String(".png"));
}

// Fills a station's database with the installation's categories and instrument rows.
inline void seedStationDatabase(const TestStation& station)
{
    QFile seed(sourceRoot() + QLatin1String("/forms/kestrova-seed.sql"));
    if (!seed.open(QIODevice::ReadOnly))
        qFatal("no seed data");
    QStringList lines;
    for (const QString& line : QString::fromUtf8(seed.readAll()).split(QLatin1Char('\n')))
        if (!line.trimmed().startsWith(QLatin1String("--")))
            lines << line;
    for (const QString& statement : lines.join(QLatin1Char('\n')).split(QLatin1Char(';')))
        if (!statement.trimmed().isEmpty())
            station.exec(statement);
}
