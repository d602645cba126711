#pragma once

// A whole free-acceleration test on the real test screen: the simulated
// opacimeter and counter on pseudo-terminals playing one engine, a lockstep
// fake clock, the operator's keys at chosen moments, and a record of every
// text the message line showed.

#include "TestScreenStation.h"

#include "FormInserimentoGiri.h"
#include "LbStaticText.h"
#include "LockstepTimebase.h"
#include "ResultValue.h"
#include "SimEngine.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>

class WholeTestStation : public QObject {
public:
    // What the data-entry screen and the station hand to the test.
    struct Vehicle {
        QString PROTOCOLLO;   // the booking under test; empty for a free test
        double LIMITEK = 2.5;
        QString LIMITETOLIO = QStringLiteral("80");
        QString weightClass = QStringLiteral("LEGGERO");   // veicoloinesame.TIPOVEICOLO
        bool limiter = false;                             // LIMITATOREGIRIVEICOLOFERMO
        QString CATEGORIA = QStringLiteral("AUTO");
        bool contagiriinterno = false;
        bool temperaturainterna = false;
        double SOGLIAOPACITA = 0.5;
    };

    // Fake minutes after which a test that has not ended is stopped as broken.
    static constexpr qint64 kWatchdogMs = 20 * 60 * 1000;

    WholeTestStation()
    {
        SimEngine::Script s = engine->script();
        s.oilTemperature = s.oilColdTemperature = 85.3;
        engine->setScript(s);
        status.warmupPolls = 2;
        status.autozeroPolls = 1;
    }

    ~WholeTestStation() override
    {
        if (screen)
            control<LbStaticText>("MESSAGGIOOPERATOREOPA")->removeEventFilter(this);
    }

    bool ready() const { return station.ready(); }

    // Peak opacity of each acceleration in turn, 1/m.
    void setPeaks(const QList<double>& peaks)
    {
        SimEngine::Script s = engine->script();
        s.peaks = peaks;
        engine->setScript(s);
    }

    // The simulator falls silent at the count-th request of command after the
    // engine's acceleration-th "AP".
    static void silentFrom(InstrumentSim& sim, int acceleration, const QByteArray& command, int count)
    {
        InstrumentSim::Script fault = sim.script();
        fault.faultAcceleration = acceleration;
        fault.faultCommand = command;
        fault.faultCount = count;
        sim.setScript(fault);
    }

    // The screen shown and activated on both instruments: ready for F5.
    bool open()
    {
        station.opa.followEngine(engine, status);
        station.rpm.followEngine(engine);
        station.addBothRows();
        screen = station.makeScreen();
        screen->PROTOCOLLO = vehicle.PROTOCOLLO;
        screen->LIMITEK = vehicle.LIMITEK;
        screen->LIMITETOLIO = vehicle.LIMITETOLIO;
        screen->veicoloinesame.TIPOVEICOLO = vehicle.weightClass;
        screen->veicoloinesame.LIMITATOREGIRIVEICOLOFERMO = vehicle.limiter;
        screen->veicoloinesame.CATEGORIA = vehicle.CATEGORIA;
        screen->contagiriinterno = vehicle.contagiriinterno;
        screen->temperaturainterna = vehicle.temperaturainterna;
        station.state.SOGLIAOPACITA = vehicle.SOGLIAOPACITA;
        station.state.VEICOLOINESAME.OPERATORE = QStringLiteral("MARIO ROSSI");
        station.state.VEICOLOINESAME.TARGA = QStringLiteral("AB123CD");
        station.state.VEICOLOINESAME.NSCARICHI = 2;
        station.state.VEICOLOINESAME.DIRETTIVAEMISSIONI = QStringLiteral("98/69/CEE");

        clock.follow(engine);
        clock.watch(*screen->CONNECTOPA, station.opa);
        clock.watch(*screen->CONNECTRPM, station.rpm);
        clock.at(kWatchdogMs, [this] { giveUp(); });
        control<LbStaticText>("MESSAGGIOOPERATOREOPA")->installEventFilter(this);

        screen->FormShow();
        screen->show();
        screen->activateWindow();
        if (!QTest::qWaitForWindowActive(screen.get()))
            return false;
        screen->FormActivate();
        return true;
    }

    void press(Qt::Key key) { QTest::keyClick(screen->windowHandle(), key); }

    // Runs action each time (or only the occurrence-th time) the message line
    // starts showing a text that begins with prefix, afterMs later on the clock.
    void when(const QString& prefix, std::function<void()> action, int occurrence = 0, qint64 afterMs = 0)
    {
        m_triggers.push_back({prefix, std::move(action), occurrence, afterMs, 0});
    }

    // The operator opens the engine-speed list with the mouse and picks item
    // with the keys; false when the list did not open.
    bool pickSpeedSource(const QString& item)
    {
        auto* combo = control<QComboBox>("comboRPM");
        QTest::mouseClick(screen->windowHandle(), Qt::LeftButton, {}, combo->mapTo(screen.get(), combo->rect().center()));
        if (!QTest::qWaitFor([] { return QApplication::activePopupWidget() != nullptr; }, 2000))
            return false;
        QWidget* list = combo->view();
        QTest::keyClick(list, Qt::Key_Home);
        for (int i = 0; i < combo->findText(item); ++i)
            QTest::keyClick(list, Qt::Key_Down);
        QTest::keyClick(list, Qt::Key_Return);
        return QTest::qWaitFor([] { return !QApplication::activePopupWidget(); }, 2000);
    }

    // The operator types a value into the manual-entry dialog that key opens.
    void typeManually(Qt::Key key, const QString& value)
    {
        clock.after(700, [value] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                auto* dialog = qobject_cast<TfORMINSERIMENTOGIRI*>(w);
                if (!dialog || !dialog->isVisible())
                    continue;
                auto* edit = dialog->findChild<QLineEdit*>();
                QTest::keyClicks(edit, value);
                QTest::keyClick(edit, Qt::Key_Return);
            }
        });
        press(key);
    }

    // The texts the message line showed, in order; a text shown again at once counts once.
    QStringList lines;
    // The first line that begins with prefix at or after position from; -1 when none.
    int lineIndex(const QString& prefix, int from = 0) const
    {
        for (int i = from; i < lines.size(); ++i) {
            if (lines[i].startsWith(prefix))
                return i;
        }
        return -1;
    }
    // True when the message line showed these texts in this order (each a prefix).
    bool showedInOrder(const QStringList& prefixes) const
    {
        int at = 0;
        for (const QString& p : prefixes) {
            at = lineIndex(p, at);
            if (at < 0) {
                qWarning().noquote() << "not shown in order:" << p << "\nshown:\n" + lines.join(QLatin1Char('\n'));
                return false;
            }
            ++at;
        }
        return true;
    }

    template <class T>
    T* control(const char* name) { return child<T>(*screen, name); }
    QString caption(const char* name) { return control<LbStaticText>(name)->caption(); }

    ScreenStation station;
    LockstepTimebase clock;
    ScopedTimebase scopedClock{clock};
    std::shared_ptr<SimEngine> engine = std::make_shared<SimEngine>();
    InstrumentSim::StatusScript status;
    Vehicle vehicle;
    std::unique_ptr<TFORMDISPLAYGASAUTO> screen;
    bool gaveUp = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            const QString text = static_cast<LbStaticText*>(watched)->caption();
            if (lines.isEmpty() || lines.last() != text)
                shown(text);
        }
        return false;
    }

private:
    struct Trigger {
        QString prefix;
        std::function<void()> action;
        int occurrence;
        qint64 afterMs;
        int seen;
    };

    void shown(const QString& text)
    {
        lines << text;
        for (Trigger& t : m_triggers) {
            if (!text.startsWith(t.prefix))
                continue;
            ++t.seen;
            if (t.occurrence == 0 || t.seen == t.occurrence)
                clock.after(t.afterMs, t.action);
        }
    }

    // A test that never ends: stopped, every dialog cancelled, and marked.
    void giveUp()
    {
        gaveUp = true;
        if (screen)
            screen->inizioprovaopa = false;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* form = qobject_cast<ModalForm*>(w); form && form->inModalLoop())
                form->setModalResult(mrCancel);
        }
    }

    std::vector<Trigger> m_triggers;
};

inline const QString kBookingProtocol = QStringLiteral("12345678");

// The station's folders for a booking: the program folder, the input folder
// holding the booking, the output folder the result goes to.
struct BookingFolders {
    explicit BookingFolders(WholeTestStation& t)
        : program(t.station.station.programDir())
    {
        program.mkpath(QStringLiteral("in"));
        program.mkpath(QStringLiteral("out"));
        program.mkpath(QStringLiteral("pdf"));
        TStationState& state = t.station.state;
        state.PROTOCOLLO = kBookingProtocol;
        state.EXE_DIR = program.path();
        state.MCTC_DIR_IN_OPA = program.filePath(QStringLiteral("in"));
        state.MCTC_DIR_OUT_OPA = program.filePath(QStringLiteral("out"));
        QFile file(booking());
        if (file.open(QIODevice::WriteOnly))
            file.write("[DatiLibrettoVeicolo]\r\nTarga=AB123CD\r\n");
        t.vehicle.PROTOCOLLO = kBookingProtocol;
    }
    QString booking() const { return program.filePath(QStringLiteral("in/") + kBookingProtocol + QLatin1String(".ACC")); }
    QString handedOver() const
    {
        return program.filePath(QStringLiteral("out/") + kBookingProtocol + QLatin1String(".opa"));
    }
    QString resultFile() const { return program.filePath(QStringLiteral("referto.opa")); }
    QString pdfFolder() const { return program.filePath(QStringLiteral("pdf")); }
    QString report() const { return program.filePath(QStringLiteral("pdf/") + kBookingProtocol + QLatin1String(".pdf")); }

    QDir program;
};
