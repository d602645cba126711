// A disk that fills up while the result is written: files are written whole
// or not at all, and the booking stays. A file size limit in a child process
// stands in for the full disk, so the test needs no mount.
#include "IniFile.h"
#include "Prompter.h"
#include "ResultFile.h"
#include "StationState.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs f in a child process in which no file may grow past limit bytes, as
// on a disk that is full; f's result is the child's exit status.
bool inFullDiskChild(rlim_t limit, const std::function<bool()>& f)
{
    const pid_t child = fork();
    if (child == 0) {
        std::signal(SIGXFSZ, SIG_IGN);   // a refused write fails instead of ending the process
        const rlimit r{limit, limit};
        setrlimit(RLIMIT_FSIZE, &r);
        _exit(f() ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

IniFile resultWith(const QString& path, int keys)
{
    IniFile ini(path);
    for (int i = 0; i < keys; ++i)
        ini.setValue(QStringLiteral("AnalisiOpacita"), QStringLiteral("Chiave%1").arg(i), QStringLiteral("valore"));
    return ini;
}

} // namespace

TEST(FullDisk, IniFileThatDoesNotFitLeavesTheOldOneInPlace)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("referto.opa"));
    ASSERT_TRUE(resultWith(path, 2).save());
    const QByteArray before = bytesOf(path);

    const IniFile bigger = resultWith(path, 100);
    EXPECT_FALSE(inFullDiskChild(256, [&] { return bigger.save(); }));

    EXPECT_EQ(bytesOf(path), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("referto.opa")});
    // With room again, it is written whole.
    EXPECT_TRUE(inFullDiskChild(RLIM_INFINITY, [&] { return bigger.save(); }));
    EXPECT_EQ(bytesOf(path), bigger.toBytes());
}

// "[F4] Uscita" on a full disk: the message, the screen kept open, the booking
// kept, and nothing in the output folder.
TEST(FullDisk, HandOverOnAFullDiskKeepsTheBooking)
{
    QTemporaryDir dir;
    TStationState state;
    state.EXE_DIR = dir.filePath(QStringLiteral("programma"));
    state.MCTC_DIR_IN_OPA = dir.filePath(QStringLiteral("in"));
    state.MCTC_DIR_OUT_OPA = dir.filePath(QStringLiteral("out"));
    for (const QString& folder : {state.EXE_DIR, state.MCTC_DIR_IN_OPA, state.MCTC_DIR_OUT_OPA})
        ASSERT_TRUE(QDir().mkpath(folder));
    const QString booking = state.MCTC_DIR_IN_OPA + QStringLiteral("/AB123456.ACC");
    {
        QFile f(booking);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[DatiLibrettoVeicolo]\r\nTarga=AB123CD\r\n");
    }
    OpaResult result;
    result.ESITOPOSITIVO = true;
    result.numAccelerate = 3;

    QStringList shown;
    const ScopedPromptHandler prompts([&](const PromptRequest& r) {
        shown << r.text;
        return QMessageBox::Ok;
    });
    const bool keptOpenWithTheMessage = inFullDiskChild(512, [&] {
        const bool closed = handOverResult(state, QStringLiteral("AB123456"), QString(), QStringLiteral("A"), result);
        // What the operator was shown, told back through the exit status.
        return !closed && shown == QStringList{QString::fromLatin1(kResultFileError)};
    });
    EXPECT_TRUE(keptOpenWithTheMessage);
    EXPECT_TRUE(QFile::exists(booking));
    EXPECT_EQ(QDir(state.MCTC_DIR_OUT_OPA).entryList(QDir::Files), QStringList());
    EXPECT_EQ(QDir(state.EXE_DIR).entryList(QDir::Files), QStringList());
}
