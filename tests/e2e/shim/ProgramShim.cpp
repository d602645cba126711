// Preloaded into the real program (LD_PRELOAD) by the end-to-end tests: the
// operator's hands, and a death at a chosen moment.
//
// KESTROVA_SHIM_KEYS   steps "Screen[?Control=Text][@Edit]:Key" separated by ";".
//                      Each waits until a window of class Screen is in front
//                      (and its Control shows Text), writes the screen's name
//                      (and Edit's text) to the trace, and presses Key on the
//                      control that has the focus.
// KESTROVA_SHIM_KILL_AT a path: the process is killed (SIGKILL) the moment it
//                      would put a file there (rename, link) or remove it
//                      (unlink), before the call.
// KESTROVA_SHIM_TRACE  the file the steps and the kill are written to.
#include <QApplication>
#include <QKeySequence>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTimer>
#include <QWidget>
#include <QtTest/QTest>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

// ---- the trace ----

void trace(const std::string& line)
{
    const char* file = std::getenv("KESTROVA_SHIM_TRACE");
    if (!file || !*file)
        return;
    const int fd = ::open(file, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    const std::string text = line + "\n";
    [[maybe_unused]] const ssize_t n = ::write(fd, text.data(), text.size());
    ::fsync(fd);
    ::close(fd);
}

// ---- the kill ----

// The path with its folder resolved, so two spellings of one file compare equal.
std::string canonical(int dirfd, const char* path)
{
    if (!path || !*path)
        return std::string();
    std::string whole = path;
    if (whole[0] != '/') {
        char cwd[PATH_MAX];
        if (dirfd != AT_FDCWD || !::getcwd(cwd, sizeof cwd))
            return whole;
        whole = std::string(cwd) + "/" + whole;
    }
    const std::size_t slash = whole.rfind('/');
    const std::string folder = slash == 0 ? std::string("/") : whole.substr(0, slash);
    char resolved[PATH_MAX];
    if (!::realpath(folder.c_str(), resolved))
        return whole;
    return std::string(resolved) + "/" + whole.substr(slash + 1);
}

void dieIfTarget(const char* call, int dirfd, const char* path)
{
    static const std::string target = canonical(AT_FDCWD, std::getenv("KESTROVA_SHIM_KILL_AT"));
    if (target.empty() || canonical(dirfd, path) != target)
        return;
    trace(std::string("killed at ") + call + " " + target);
    ::kill(::getpid(), SIGKILL);
}

template <class F>
F next(const char* name)
{
    return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

// ---- the keys ----

struct Step {
    QString screen;
    QString control;   // must show text; empty: none
    QString text;
    QString edit;      // its text goes to the trace; empty: none
    int key = 0;
};

QList<Step> parseSteps(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^(\\w+)(?:\\?(\\w+)=([^@:]*))?(?:@(\\w+))?:(\\w+)$"));
    QList<Step> steps;
    for (const QString& item : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch m = form.match(item.trimmed());
        const QKeySequence key = m.hasMatch() ? QKeySequence::fromString(m.captured(5)) : QKeySequence();
        if (key.isEmpty()) {
            trace("bad step " + item.toStdString());
            ::_exit(4);
        }
        steps << Step{m.captured(1), m.captured(2), m.captured(3), m.captured(4), key[0].key()};
    }
    return steps;
}

// A control's text: the caption of the station's static texts, else its text.
QString shownBy(const QWidget& control)
{
    const QVariant caption = control.property("caption");
    return caption.isValid() ? caption.toString() : control.property("text").toString();
}

QWidget* inFront(const Step& step)
{
    QWidget* window = QApplication::activeWindow();
    if (!window || !window->isVisible() || QLatin1String(window->metaObject()->className()) != step.screen)
        return nullptr;
    if (!step.control.isEmpty()) {
        auto* control = window->findChild<QWidget*>(step.control);
        if (!control || shownBy(*control) != step.text)
            return nullptr;
    }
    return window;
}

constexpr int kStepBoundMs = 30000;

// Watches for step index with a timer of its own: the key of a step may open
// a screen whose loop runs inside it, and the next step is taken there.
void watchFor(QList<Step> steps, int index)
{
    if (index >= steps.size()) {
        trace("done");
        return;
    }
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, qApp, [poll, steps, index, waited = 0]() mutable {
        const Step& step = steps[index];
        QWidget* window = inFront(step);
        if (!window) {
            if ((waited += 10) > kStepBoundMs) {
                QWidget* front = QApplication::activeWindow();
                trace("stuck at " + step.screen.toStdString() + ", in front: "
                      + (front ? std::string(front->metaObject()->className()) + " \""
                                 + front->windowTitle().toStdString() + "\""
                               : std::string("nothing")));
                ::_exit(3);
            }
            return;
        }
        poll->stop();
        std::string line = step.screen.toStdString();
        if (!step.edit.isEmpty()) {
            auto* edit = window->findChild<QLineEdit*>(step.edit);
            line += " " + (edit ? edit->text().toStdString() : std::string("?"));
        }
        trace(line);
        watchFor(steps, index + 1);
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus ? focus : window, Qt::Key(step.key));
    });
    poll->start(10);
}

void startTheOperator()
{
    const QString keys = qEnvironmentVariable("KESTROVA_SHIM_KEYS");
    if (keys.isEmpty())
        return;
    const QList<Step> steps = parseSteps(keys);
    QTimer::singleShot(0, qApp, [steps] { watchFor(steps, 0); });
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(startTheOperator)

extern "C" {

int rename(const char* from, const char* to)
{
    dieIfTarget("rename", AT_FDCWD, to);
    return next<int (*)(const char*, const char*)>("rename")(from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to)
{
    dieIfTarget("renameat", toDir, to);
    return next<int (*)(int, const char*, int, const char*)>("renameat")(fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags)
{
    dieIfTarget("renameat2", toDir, to);
    return next<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2")(fromDir, from, toDir, to,
                                                                                        flags);
}

int link(const char* from, const char* to)
{
    dieIfTarget("link", AT_FDCWD, to);
    return next<int (*)(const char*, const char*)>("link")(from, to);
}

int linkat(int fromDir, const char* from, int toDir, const char* to, int flags)
{
    dieIfTarget("linkat", toDir, to);
    return next<int (*)(int, const char*, int, const char*, int)>("linkat")(fromDir, from, toDir, to, flags);
}

int unlink(const char* path)
{
    dieIfTarget("unlink", AT_FDCWD, path);
    return next<int (*)(const char*)>("unlink")(path);
}

int unlinkat(int dir, const char* path, int flags)
{
    dieIfTarget("unlinkat", dir, path);
    return next<int (*)(int, const char*, int)>("unlinkat")(dir, path, flags);
}

} // extern "C"
