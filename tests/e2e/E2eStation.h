#pragma once

// The whole station as it runs: a station folder made by scripts/install-station,
// the simulated opacimeter and counter on pseudo-terminals in its instrument
// rows, the program's own wiring from the main menu down, and an operator who
// presses keys on the window in front. While the test screen is up the
// station runs on the lockstep clock of the whole-test harness, so a whole
// test takes well under a second; everywhere else the real clock runs.

#include "../opacity_test/LockstepTimebase.h"
#include "../opacity_test/TestScreenStation.h"

#include "CheckedHelpers.h"
#include "DataModule.h"
#include "ErrorGuard.h"
#include "FormDirVeicoli.h"
#include "FormDisplayGasAuto.h"
#include "FormIniziale.h"
#include "FormInserimento.h"
#include "FormRicercaSeriale.h"
#include "IniFile.h"
#include "InstrumentSim.h"
#include "LbButton.h"
#include "LbStaticText.h"
#include "ModalForm.h"
#include "Preconditions.h"
#include "Prompter.h"
#include "ResultFile.h"
#include "ScreenOpeners.h"
#include "SimEngine.h"
#include "station_database.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QTableWidget>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace e2e {

// The booking every road tests: a light car, diesel turbo, first registered in 2004.
inline const QString kProtocol = QStringLiteral("AB123456");
inline const QString kPlate = QStringLiteral("AB123CD");
// A second waiting booking (a lorry), which no road touches.
inline const QString kOtherProtocol = QStringLiteral("TIR00007");

// A window of type T in front, shown modally (the main form: in front, nothing modal over it).
template <class T>
T* inFront()
{
    auto* window = qobject_cast<T*>(QApplication::activeWindow());
    if (!window || !window->isVisible())
        return nullptr;
    if constexpr (std::is_base_of_v<ModalForm, T>) {
        if (!window->inModalLoop())
            return nullptr;
    }
    return window;
}

// True when no screen is shown modally.
inline bool noScreenOpen()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* form = qobject_cast<ModalForm*>(w); form && form->inModalLoop())
            return false;
    }
    return true;
}

inline QString captionOf(QWidget& window, const char* name)
{
    return child<LbStaticText>(window, name)->caption();
}

// A key as the operator presses it: on the control that has the focus in the
// window in front.
inline void pressKey(Qt::Key key)
{
    QWidget* target = QApplication::focusWidget();
    if (!target)
        target = QApplication::activeWindow();
    if (!target) {
        qWarning("no window in front to take key %d", int(key));
        return;
    }
    QTest::keyClick(target, key);
}

// Every modal screen given up and a running test stopped: a failing road ends
// instead of hanging.
inline void abandonEveryScreen()
{
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* test = qobject_cast<TFORMDISPLAYGASAUTO*>(w))
            test->inizioprovaopa = false;
        if (auto* form = qobject_cast<ModalForm*>(w); form && form->inModalLoop())
            form->setModalResult(mrCancel);
    }
}

// The operator's hands: steps taken in order, each once its screen is in
// front. A step's keys may open a screen whose loop runs inside them; the
// next step is watched for by a timer of its own, so it is taken there.
class Operator : public QObject {
public:
    using Ready = std::function<bool()>;
    using Act = std::function<void()>;

    // Real milliseconds a step may wait for its screen, and a whole road may
    // take, before the road is given up.
    static constexpr qint64 kStepBoundMs = 20000;
    static constexpr int kRoadBoundMs = 60000;

    // Once ready() holds, act() runs: the keys the operator presses.
    Operator& then(const QString& what, Ready ready, Act act = {})
    {
        m_steps.push_back({what, std::move(ready), std::move(act)});
        return *this;
    }

    // Watches for the steps from now on; the road is given up after kRoadBoundMs.
    void start()
    {
        armNext();
        if (!m_bound) {
            m_bound = new QTimer(this);
            m_bound->setSingleShot(true);
            connect(m_bound, &QTimer::timeout, this, [this] {
                if (!m_steps.empty())
                    giveUp(QStringLiteral("the road's time ran out before: ") + m_steps.front().what);
            });
        }
        m_bound->start(kRoadBoundMs);
    }

    bool finished() const { return m_steps.empty() && stuck.isEmpty(); }
    // What is wrong when not finished: the step given up, or the next one not yet taken.
    QString trouble() const
    {
        if (!stuck.isEmpty())
            return stuck;
        return m_steps.empty() ? QString() : QStringLiteral("never reached: ") + m_steps.front().what;
    }

    QStringList taken;   // the steps taken, in order
    QString stuck;       // why the road was given up

private:
    struct Step {
        QString what;
        Ready ready;
        Act act;
    };

    void armNext()
    {
        if (m_steps.empty())
            return;
        auto* poll = new QTimer(this);
        auto since = std::make_shared<QElapsedTimer>();
        since->start();
        connect(poll, &QTimer::timeout, this, [this, poll, since] {
            if (m_steps.empty()) {
                poll->stop();
                return;
            }
            Step& step = m_steps.front();
            if (step.ready()) {
                poll->stop();
                const Step now = step;
                m_steps.pop_front();
                taken << now.what;
                armNext();
                if (now.act)
                    now.act();
                // A check that failed on the way: nothing is left open behind it.
                if (QTest::currentTestFailed() && stuck.isEmpty())
                    giveUp(QStringLiteral("a check failed at: ") + now.what);
                return;
            }
            if (since->elapsed() > kStepBoundMs) {
                poll->stop();
                giveUp(QStringLiteral("waited in vain for: ") + step.what);
            }
        });
        poll->start(5);
    }

    void giveUp(const QString& why)
    {
        stuck = why;
        m_steps.clear();
        qWarning().noquote() << "the road is given up;" << why;
        abandonEveryScreen();
    }

    std::deque<Step> m_steps;
    QTimer* m_bound = nullptr;
};

// While a test screen is up, the lockstep clock runs the station: a new
// engine for the instruments to play, the screen's two links watched.
class TestScreenClock : public QObject {
public:
    TestScreenClock(InstrumentSim& opa, InstrumentSim& rpm)
        : m_opa(opa)
        , m_rpm(rpm)
    {
        engine.oilTemperature = engine.oilColdTemperature = 85.3;
        // A cleaning run that passes at a limit of 2.5 and above: mean 2.30.
        engine.peaks = {2.0, 2.5, 2.4};
        status.warmupPolls = 2;
        status.autozeroPolls = 1;
        qApp->installEventFilter(this);
    }
    ~TestScreenClock() override { qApp->removeEventFilter(this); }

    SimEngine::Script engine;          // the engine of each test screen's showing
    InstrumentSim::StatusScript status;

    // The texts the test screens' message line showed, in order; a text
    // shown again at once counts once.
    QStringList lines;
    int timesShown(const QString& prefix) const
    {
        return int(std::count_if(lines.begin(), lines.end(), [&](const QString& l) { return l.startsWith(prefix); }));
    }

    // Runs action each time the message line starts showing a text that
    // begins with prefix, afterMs later on the test's clock: the operator's
    // answer to what the screen tells, at a moment the test can count on.
    void when(const QString& prefix, std::function<void()> action, qint64 afterMs = 0)
    {
        m_triggers.push_back({prefix, std::move(action), afterMs});
    }
    // The engine of the test screen up now.
    SimEngine& currentEngine() const { return *m_engine; }

    TFORMDISPLAYGASAUTO* screen() const { return m_screen; }
    int showings() const { return int(m_clocks.size()); }
    bool stalled() const
    {
        for (const auto& clock : m_clocks)
            if (clock->stalled())
                return true;
        return false;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The message line paints each text it is given at once.
        if (event->type() == QEvent::Paint && m_messageLine && watched == m_messageLine) {
            const QString text = m_messageLine->caption();
            if (lines.isEmpty() || lines.last() != text) {
                lines << text;
                for (const Trigger& t : m_triggers) {
                    if (text.startsWith(t.prefix) && !m_clocks.empty())
                        m_clocks.back()->after(t.afterMs, t.action);
                }
            }
            return false;
        }
        auto* screen = qobject_cast<TFORMDISPLAYGASAUTO*>(watched);
        if (!screen)
            return false;
        if (event->type() == QEvent::Show && screen != m_screen)
            attach(*screen);
        else if (event->type() == QEvent::Hide && screen == m_screen)
            detach();
        return false;
    }

private:
    void attach(TFORMDISPLAYGASAUTO& screen)
    {
        auto shared = std::make_shared<SimEngine>(engine);
        m_engine = shared;
        m_opa.followEngine(shared, status);
        m_rpm.followEngine(shared);
        m_clocks.push_back(std::make_unique<LockstepTimebase>());
        LockstepTimebase& clock = *m_clocks.back();
        clock.follow(shared);
        clock.watch(*screen.CONNECTOPA, m_opa);
        clock.watch(*screen.CONNECTRPM, m_rpm);
        m_scope = std::make_unique<ScopedTimebase>(clock);
        m_screen = &screen;
        m_messageLine = child<LbStaticText>(screen, "MESSAGGIOOPERATOREOPA");
    }
    void detach()
    {
        m_scope.reset();
        m_screen = nullptr;
        m_messageLine = nullptr;
    }

    InstrumentSim& m_opa;
    InstrumentSim& m_rpm;
    // Kept to the end: the links of a closed screen may still hold their handlers.
    std::vector<std::unique_ptr<LockstepTimebase>> m_clocks;
    std::unique_ptr<ScopedTimebase> m_scope;
    QPointer<TFORMDISPLAYGASAUTO> m_screen;
    QPointer<LbStaticText> m_messageLine;
    std::shared_ptr<SimEngine> m_engine;
    struct Trigger {
        QString prefix;
        std::function<void()> action;
        qint64 afterMs;
    };
    std::vector<Trigger> m_triggers;
};

// Runs scripts/install-station on folder; the empty text when it worked, else why not.
inline QString installStation(const QString& folder)
{
    if (QStandardPaths::findExecutable(QStringLiteral("sqlite3")).isEmpty())
        return QStringLiteral("sqlite3 is not installed (scripts/install-deps brings it)");
    QProcess script;
    script.setProcessChannelMode(QProcess::MergedChannels);
    script.start(QStringLiteral("bash"), {sourceRoot() + QLatin1String("/scripts/install-station"), folder});
    if (!script.waitForFinished(30000) || script.exitStatus() != QProcess::NormalExit || script.exitCode() != 0)
        return QStringLiteral("scripts/install-station failed: ") + QString::fromLocal8Bit(script.readAll());
    return QString();
}

inline QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The files of a folder, by name.
inline QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// The result files of a folder: the files ending in ".opa", case aside.
inline QStringList resultsIn(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("*.opa")}, QDir::Files | QDir::Hidden);
}

// A station folder as the installation makes it, its instrument rows on the
// simulators, the booking waiting in its input folder, and the program wired
// as main.cpp wires it.
class Station {
public:
    Station()
        : m_programDir(m_root.path() + QLatin1String("/stazione"))
        , m_registry("KESTROVA_HKLM_INI", m_root.path() + QLatin1String("/hklm.ini"))
        , m_pdf("KESTROVA_PRINT_TO_PDF", m_root.path() + QLatin1String("/pdf"))
    {
        QDir().mkpath(pdfDir());
        m_whyNot = installStation(m_programDir);
        if (m_whyNot.isEmpty() && !(opa.start() && rpm.start()))
            m_whyNot = QString::fromLatin1(kestrova_test::kNoPseudoTerminal);
        if (!m_whyNot.isEmpty())
            return;
        m_cwd = std::make_unique<ScopedCurrentDir>(m_programDir);
        setInstrument("OPA", opa.portPath(), QStringLiteral("OPAREG-1"));
        setInstrument("RPM", rpm.portPath(), QStringLiteral("RPMREG-1"));
        addBooking(kProtocol);
        addBooking(kOtherProtocol);
        booking = fileBytes(bookingFile());
    }

    ~Station()
    {
        // The program first, as main() ends: its screens, then the data module.
        m_searchWindow.reset();
        m_menu.reset();
        m_dm.reset();
        DM = nullptr;
    }

    // Empty when the station stands; else why it cannot be had here.
    const QString& whyNot() const { return m_whyNot; }

    QString programDir() const { return m_programDir; }
    QString inputDir() const { return m_programDir + QLatin1String("/MCTCNET/INPUT/DIR_OPA"); }
    QString outputDir() const { return m_programDir + QLatin1String("/MCTCNET/OUTPUT/DIR_OPA"); }
    QString pdfDir() const { return m_root.path() + QLatin1String("/pdf"); }
    QString root() const { return m_root.path(); }
    QString bookingFile(const QString& protocol = kProtocol) const
    {
        return inputDir() + QLatin1Char('/') + protocol + QLatin1String(".ACC");
    }
    QString deliveredFile(const QString& protocol = kProtocol) const
    {
        return outputDir() + QLatin1Char('/') + protocol + QLatin1String(".opa");
    }
    QString resultFile() const { return m_programDir + QLatin1String("/referto.opa"); }
    // The screens' error log, named after the program file.
    QString errorLogFile() const
    {
        return m_programDir + QLatin1Char('/') + QFileInfo(QCoreApplication::applicationFilePath()).fileName()
            + QLatin1String(".LOG");
    }

    QVariant sql(const QString& text, const QVariantList& values = {}) const
    {
        return execOnDatabase(m_programDir + QLatin1String("/DATABASX/kestrova.db"), text, values);
    }

    // The register's row of an instrument kind on a port, with its model.
    void setInstrument(const char* kind, const QString& port, const QString& model) const
    {
        sql(QStringLiteral("UPDATE Apparecchiature SET PORTA = ?, MARCA = 'REGMARCA', MODELLO = ?, "
                           "NUMSERIE = 'REGSERIE', NUMOMOLOGA = 'REGOMOLOGA', DATASCADENZA = '05/03/2030' "
                           "WHERE TIPOFILE = ?"),
            {port, model, QString::fromLatin1(kind)});
    }

    // A booking of the fixtures into the input folder.
    void addBooking(const QString& protocol) const
    {
        const QString from = sourceRoot() + QLatin1String("/tests/app/fixtures/bookings/") + protocol
            + QLatin1String(".ACC");
        if (!QFile::copy(from, bookingFile(protocol)))
            qFatal("cannot copy the booking %s", qPrintable(from));
    }

    // The program started as main() starts it, on the command line given.
    TFORMINIZIALE& startProgram(const QString& commandLine = QString())
    {
        m_dm = std::make_unique<TDM>();
        DM = m_dm.get();
        m_menu = std::make_unique<TFORMINIZIALE>(*m_dm);
        m_searchWindow = std::make_unique<TFORMRICERCASERIALE>();
        m_menu->setOpeners(stationOpeners(*m_menu, *m_dm, *m_searchWindow));
        m_menu->setCommandLineArgument(commandLine);
        m_menu->setGeometry(m_menu->screen()->availableGeometry());
        m_menu->show();
        m_menu->activateWindow();
        return *m_menu;
    }
    // Started, and in front once its start-up and activation are done.
    bool startAtTheMenu()
    {
        startProgram();
        return QTest::qWaitFor([this] { return menuInFront(); }, 5000);
    }
    TFORMINIZIALE& menu() { return *m_menu; }
    TDM& dm() { return *m_dm; }
    TFORMRICERCASERIALE& searchWindow() { return *m_searchWindow; }

    // The main menu in front with nothing over it, its start-up and activation done.
    bool menuInFront() const
    {
        return m_menu && QApplication::activeWindow() == m_menu.get() && noScreenOpen()
            && !m_menu->TITOLO->caption().isEmpty();
    }

    InstrumentSim opa{"OPA"};
    InstrumentSim rpm{"RPM"};
    QByteArray booking;     // the booking under test as it waits at the start
    QStringList messages;   // the message boxes shown, each answered OK
    ScopedGeneralErrorReport errors;

private:
    QTemporaryDir m_root;
    QString m_programDir;
    ScopedEnv m_registry;
    ScopedEnv m_pdf;
    QString m_whyNot;
    std::unique_ptr<ScopedCurrentDir> m_cwd;
    ScopedPromptHandler m_prompts{[this](const PromptRequest& r) {
        messages << r.text;
        return QMessageBox::Ok;
    }};

public:
    TestScreenClock clock{opa, rpm};
    Operator op;

private:
    std::unique_ptr<TDM> m_dm;
    std::unique_ptr<TFORMINIZIALE> m_menu;
    std::unique_ptr<TFORMRICERCASERIALE> m_searchWindow;
};

#define E2E_STATION_OR_SKIP(s)                                                                               \
    if (!(s).whyNot().isEmpty())                                                                             \
    QSKIP_UNLESS_REQUIRED(qPrintable((s).whyNot()))

// ---- steps of the road ----

// The test screen in front, connected and waiting for Start.
inline TFORMDISPLAYGASAUTO* testScreenReady()
{
    auto* screen = inFront<TFORMDISPLAYGASAUTO>();
    if (!screen || !child<LbButton>(*screen, "StartStopOPA")->isEnabled())
        return nullptr;
    return captionOf(*screen, "MESSAGGIOOPERATOREOPA") == QLatin1String("Premere START o F5 per iniziare") ? screen
                                                                                                          : nullptr;
}

// The test screen in front with its run wound down: the summary, or the test panel after a failure.
inline TFORMDISPLAYGASAUTO* testScreenIdle()
{
    auto* screen = inFront<TFORMDISPLAYGASAUTO>();
    return screen && screen->resultSettled() ? screen : nullptr;
}

inline TFORMDISPLAYGASAUTO* summaryShown()
{
    auto* screen = testScreenIdle();
    return screen && !child<QWidget>(*screen, "PANELRIEPILOGO")->isHidden() ? screen : nullptr;
}

// The booking list in front, listing these protocols.
inline TFORMDIRVEICOLI* bookingListShowing(const QStringList& protocols)
{
    auto* list = inFront<TFORMDIRVEICOLI>();
    if (!list)
        return nullptr;
    const auto* grid = child<QTableWidget>(*list, "TABACC");
    QStringList shown;
    for (int row = 0; row < grid->rowCount(); ++row) {
        if (const QTableWidgetItem* item = grid->item(row, 2))
            shown << item->text();
    }
    return shown == protocols ? list : nullptr;
}

// From the menu's F2 on: the first booking chosen, its data entry confirmed, F5.
inline void upToTheTest(Operator& op)
{
    op.then("booking list", [] { return bookingListShowing({kProtocol, kOtherProtocol}) != nullptr; },
            [] { pressKey(Qt::Key_Return); })
        .then("data entry", [] { return inFront<TFORMINSERIMENTO>() != nullptr; }, [] { pressKey(Qt::Key_F3); })
        .then("test screen connected", [] { return testScreenReady() != nullptr; }, [] { pressKey(Qt::Key_F5); });
}

// On the summary: its verdict read, then "[F4] Uscita".
inline void handOverOnTheSummary(Operator& op, QString& verdict)
{
    op.then("summary", [] { return summaryShown() != nullptr; },
            [&verdict] {
                verdict = captionOf(*summaryShown(), "ESITOFINALE");
                pressKey(Qt::Key_F4);
            });
}

// What a delivered or written result file says.
struct Result {
    explicit Result(const QString& path)
        : ini(path)
    {
    }
    QString operator[](const char* key) const
    {
        return ini.value(QString::fromLatin1(kResultSection), QString::fromLatin1(key));
    }
    int keyCount() const { return int(ini.keys(QString::fromLatin1(kResultSection)).size()); }
    IniFile ini;
};

} // namespace e2e
