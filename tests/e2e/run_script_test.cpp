// scripts/run without a display: an interrupt sent to the script ends the
// program while its virtual display is still there, then the display, and
// leaves nothing running. The script runs from a copy of the tree in which
// installing, building and the program are stand-ins; Xvfb is the real one.
#include "station_database.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <csignal>
#include <functional>

namespace {

bool writeScript(const QString& path, const QByteArray& text)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write("#!/bin/sh\n" + text) > 0
        && f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
}

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool waitUntil(const std::function<bool()>& done, int ms)
{
    for (int waited = 0; !done(); waited += 50) {
        if (waited >= ms)
            return false;
        QThread::msleep(50);
    }
    return true;
}

bool alive(qint64 pid)
{
    return pid > 0 && ::kill(pid_t(pid), 0) == 0;
}

// Whatever a failing run leaves behind is ended: the script's process group,
// and the display by the process number in its lock file.
struct Leftovers {
    qint64 group = 0;
    QString display;   // its number
    ~Leftovers()
    {
        if (group > 0)
            ::kill(-pid_t(group), SIGKILL);
        const qint64 server = bytesOf(QLatin1String("/tmp/.X") + display + QLatin1String("-lock")).trimmed().toLongLong();
        if (!display.isEmpty() && alive(server))
            ::kill(pid_t(server), SIGTERM);
    }
};

} // namespace

TEST(RunScript, InterruptEndsTheProgramBeforeItsDisplay)
{
    QTemporaryDir tree;
    const QString log = tree.filePath(QStringLiteral("program.log"));
    ASSERT_TRUE(QDir().mkpath(tree.filePath(QStringLiteral("scripts"))));
    ASSERT_TRUE(QFile::copy(sourceRoot() + QLatin1String("/scripts/run"), tree.filePath(QStringLiteral("scripts/run"))));
    ASSERT_TRUE(writeScript(tree.filePath(QStringLiteral("scripts/install-deps")), "exit 0\n"));
    ASSERT_TRUE(writeScript(tree.filePath(QStringLiteral("scripts/install-station")), "mkdir -p \"$1\"\n"));
    ASSERT_TRUE(writeScript(tree.filePath(QStringLiteral("bin/cmake")), "exit 0\n"));
    // The program: says where it runs, and on its end whether its display was still there.
    ASSERT_TRUE(writeScript(tree.filePath(QStringLiteral("build/Kestrova")),
                            "log=\"$1\"\n"
                            "socket=/tmp/.X11-unix/X${DISPLAY#:}\n"
                            "ended() {\n"
                            "  if [ -S \"$socket\" ]; then echo \"ended on its display\"; else echo \"display gone first\"; fi >>\"$log\"\n"
                            "  exit 0\n"
                            "}\n"
                            "trap ended INT TERM\n"
                            "echo \"up $$ $DISPLAY\" >>\"$log\"\n"
                            "while :; do sleep 0.05; done\n"));

    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        env.remove(QLatin1String(name));
    env.insert(QStringLiteral("PATH"), tree.filePath(QStringLiteral("bin")) + QLatin1Char(':') + env.value("PATH"));
    env.insert(QStringLiteral("KESTROVA_STATION_DIR"), tree.filePath(QStringLiteral("station")));   // no simulators
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    // A process group of its own, as a terminal gives a command.
    run.start(QStringLiteral("setsid"), {QStringLiteral("bash"), tree.filePath(QStringLiteral("scripts/run")), log});
    ASSERT_TRUE(run.waitForStarted(5000));
    Leftovers leftovers;
    leftovers.group = run.processId();

    ASSERT_TRUE(waitUntil([&] { return bytesOf(log).startsWith("up "); }, 20000)) << run.readAll().constData();
    const QList<QByteArray> up = bytesOf(log).split('\n').first().split(' ');
    ASSERT_EQ(up.size(), 3);
    const qint64 program = up[1].toLongLong();
    leftovers.display = QString::fromLatin1(up[2].mid(1));
    const QString socket = QLatin1String("/tmp/.X11-unix/X") + leftovers.display;
    ASSERT_TRUE(QFileInfo(socket).exists());

    ASSERT_EQ(::kill(pid_t(run.processId()), SIGINT), 0);
    ASSERT_TRUE(run.waitForFinished(20000)) << "the script did not end on an interrupt";
    const QByteArray output = run.readAll();
    EXPECT_EQ(bytesOf(log).split('\n').value(1), QByteArray("ended on its display")) << output.constData();
    EXPECT_FALSE(alive(program));
    EXPECT_TRUE(waitUntil([&] { return !QFileInfo::exists(socket); }, 5000)) << "the display is still there";
}
