#pragma once

// A station for the test screen: a program folder with its database, the
// simulated opacimeter and counter on pseudo-terminals, the "Apparecchiature"
// rows pointing at them, a fast clock, and the operator's hands.

#include "DataModule.h"
#include "FormDisplayGasAuto.h"
#include "InstrumentSim.h"
#include "LbButton.h"
#include "MctcFrame.h"
#include "ModalForm.h"
#include "Prompter.h"
#include "ScaledTimebase.h"
#include "StationState.h"
#include "station_database.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QtTest>
#include <functional>
#include <memory>

// What the register holds for one instrument.
struct RegisterRow {
    QString MARCA = QStringLiteral("REGMARCA");
    QString MODELLO = QStringLiteral("REGMODELLO");
    QString NUMSERIE = QStringLiteral("REGSERIE");
    QString NUMOMOLOGA = QStringLiteral("REGOMOLOGA");
    QString DATASCADENZA = QStringLiteral("05/03/2014");
};

class ScreenStation {
public:
    // Waits of seconds take a twentieth of their time.
    static constexpr int kClockScale = 20;

    ScreenStation()
        : cwd(station.programDir())
        , clock(kClockScale)
        , scopedClock(clock)
        , prompts([this](const PromptRequest& r) {
            messages << r.text;
            return QMessageBox::Ok;
        })
    {
        simsStarted = opa.start() && rpm.start();
        station.exec(QStringLiteral("INSERT INTO Configurazione (MODCONTAGIRI) VALUES (0)"));
    }

    bool ready() const { return simsStarted; }

    void addRow(const char* kind, const QString& port, const RegisterRow& row = {},
                const QString& numappa = QStringLiteral("1"))
    {
        station.exec(QStringLiteral("INSERT INTO Apparecchiature (TIPOFILE, PORTA, NUMAPPA, MARCA, MODELLO, "
                                    "NUMSERIE, NUMOMOLOGA, DATASCADENZA) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                     {QString::fromLatin1(kind), port, numappa, row.MARCA, row.MODELLO, row.NUMSERIE,
                      row.NUMOMOLOGA, row.DATASCADENZA});
    }
    void addBothRows()
    {
        addRow("OPA", opa.portPath());
        addRow("RPM", rpm.portPath());
    }
    void setModContagiri(int type)
    {
        station.exec(QStringLiteral("UPDATE Configurazione SET MODCONTAGIRI = ?"), {type});
    }

    // Opens the tables as the start-up does; call after the rows are in.
    void openTables()
    {
        for (TdbTable* t : {dm.CONFIGURAZIONE, dm.APPARECCHIATURE}) {
            t->setDatabaseName(station.databaseDir());
            t->open();
        }
    }

    std::unique_ptr<TFORMDISPLAYGASAUTO> makeScreen()
    {
        if (!dm.APPARECCHIATURE->active())
            openTables();
        return std::make_unique<TFORMDISPLAYGASAUTO>(state, dm);
    }

    // Both instruments registered, and a screen shown and activated on them.
    std::unique_ptr<TFORMDISPLAYGASAUTO> connectedScreen()
    {
        addBothRows();
        auto screen = makeScreen();
        showAndActivate(*screen);
        return screen;
    }

    // Shown and activated as showModal does, but without its loop, so the
    // test goes on at once; the window is active for keys.
    static void showAndActivate(TFORMDISPLAYGASAUTO& screen)
    {
        screen.FormShow();
        screen.show();
        screen.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&screen));
        screen.FormActivate();
    }

    TestStation station;
    ScopedCurrentDir cwd;   // the links write their logs here
    ScaledTimebase clock;
    ScopedTimebase scopedClock;
    InstrumentSim opa{"OPA"};
    InstrumentSim rpm{"RPM"};
    TDM dm;
    TStationState state;
    QStringList messages;   // message boxes shown
    ScopedPromptHandler prompts;

private:
    bool simsStarted = false;
};

inline void silence(InstrumentSim& sim, bool silent = true)
{
    InstrumentSim::Script s = sim.script();
    s.silent = silent;
    sim.setScript(s);
}

// The command of each request an instrument received.
inline QByteArrayList commandsOf(const InstrumentSim& sim)
{
    QByteArrayList commands;
    for (const QByteArray& frame : sim.requests())
        commands << mctc::splitFields(frame.mid(1, frame.size() - 4)).value(2);
    return commands;
}

template <class T>
T* child(QWidget& screen, const char* name)
{
    T* w = screen.findChild<T*>(QLatin1String(name));
    if (!w)
        qFatal("no control %s", name);
    return w;
}

// Runs action on the first window of type T that is open, active and ready,
// from a timer, so the code that opened it keeps running its own loop; gives
// up after the bound. Schedule it before the key or call that opens the window.
template <class T>
void whenOpens(const std::function<void(T&)>& action, const std::function<bool(T&)>& ready = {},
               int boundMs = 10000)
{
    auto* poll = new QTimer;
    auto started = std::make_shared<QElapsedTimer>();
    started->start();
    QObject::connect(poll, &QTimer::timeout, [poll, action, ready, started, boundMs] {
        auto* found = qobject_cast<T*>(QApplication::activeWindow());
        if (found && found->isVisible() && (!ready || ready(*found))) {
            poll->stop();
            poll->deleteLater();
            action(*found);
            return;
        }
        if (started->elapsed() > boundMs) {
            // Never a hang: whatever is modal gives up too.
            qWarning("whenOpens: no window ready within %d ms", boundMs);
            poll->stop();
            poll->deleteLater();
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (auto* form = qobject_cast<ModalForm*>(w); form && form->inModalLoop())
                    form->setModalResult(mrCancel);
            }
        }
    });
    poll->start(5);
}
