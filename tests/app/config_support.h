#pragma once

// Shared by the configuration screen's tests: a station with its tables open,
// the search window, answered message boxes, and the screen run as the
// service menu runs it.
#include "DataModule.h"
#include "ErrorGuard.h"
#include "FormConfigurazione.h"
#include "FormRicercaSeriale.h"
#include "InstrumentSim.h"
#include "Prompter.h"
#include "SerialPortList.h"
#include "StationState.h"

#include "station_database.h"

#include "LbButton.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QFile>
#include <QLineEdit>
#include <QList>
#include <QTest>
#include <QTimer>
#include <QUuid>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <vector>

struct ConfigStation {
    explicit ConfigStation(bool withInstrumentRows = true);
    ~ConfigStation();

    // The rows of both tables as text, to tell whether anything changed.
    QString tables() const;
    QVariant sql(const QString& text, const QVariantList& values = {}) const { return station.exec(text, values); }

    TestStation station;
    ScopedCurrentDir cwd{station.programDir()};
    TDM dm;
    TStationState state;
    TFORMRICERCASERIALE searchWindow;
    QList<PromptRequest> boxes;   // every message box shown, answered OK
    ScopedPromptHandler prompts{[this](const PromptRequest& r) {
        boxes << r;
        return QMessageBox::Ok;
    }};
    ScopedGeneralErrorReport errors;
};

// Runs the configuration visit as the service menu does; operate plays the
// operator once the screen is up and must end it. Returns the modal result;
// *thrown receives what the visit threw.
inline int visitConfiguration(ConfigStation& s, const std::function<void(TFORMCONFIGURAZIONE&)>& operate,
                       QString* thrown = nullptr);

// A control of the screen by its name; aborts the test program when missing.
template <class T>
T* control(QWidget& form, const char* name)
{
    T* found = form.findChild<T*>(QString::fromLatin1(name));
    if (!found)
        qFatal("no control %s", name);
    return found;
}

// Replaces the text of an edit by typing, as the operator does.
inline void typeInto(QLineEdit* edit, const QString& text);
inline void typeInto(QComboBox* combo, const QString& text);
inline void pasteInto(QLineEdit* edit, const QString& text);
inline void clickButton(QWidget& form, const char* name);

// Serial ports for a search: absent paths and simulators behind links named
// so that the list keeps the given order; the machine's own ports left out.
class ListedPorts {
public:
    ListedPorts();
    ~ListedPorts();
    // Adds an absent port, or a link to a simulator's terminal; returns its name.
    QString addAbsent();
    QString addSim(const InstrumentSim& sim);
    // Lists the ports added so far through KESTROVA_SERIAL_PORTS.
    void publish();

private:
    QString nextName();
    QTemporaryDir m_dir;
    QStringList m_paths;
    std::unique_ptr<ScopedPortSource> m_source;
    QString m_tag;
};

inline ConfigStation::ConfigStation(bool withInstrumentRows)
{
    sql(QStringLiteral(
        "INSERT INTO Configurazione (INPUTMCTC, OUTPUTMCTC, DIRMETEO, MODALITAMCTC, RAGIONESOCIALE, RESPONSABILE, "
        "INDIRIZZO, CAP, CITTA, PROV, TELEFONO, FAX, MODCONTAGIRI, DEBUG, RPMINTERNO, SONDAINTEGRATA, VISELENCO, "
        "SLITTAMENTO) VALUES ('/srv/in', '/srv/out', '/srv/meteo', 'VKR900', 'Centro Revisioni Srl', "
        "'Mario Rossi', 'Via Roma 1', '20100', 'Milano', 'MI', '02 1234', '02 5678', 1, 0, 0, 1, 0, 18)"));
    if (withInstrumentRows) {
        const QString insert = QStringLiteral(
            "INSERT INTO Apparecchiature (TIPOFILE, PORTA, MARCA, MODELLO, NUMSERIE, DATASCADENZA, NUMOMOLOGA, "
            "NUMAPPA) VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
        sql(insert, {"OPA", "COM1", "Marca A", "Mod A", "S1", "31/12/2013", "OM1", "1"});
        sql(insert, {"RPM", "COM2", "Marca R", "Mod R", "S2", "01/01/2014", "OM2", "1"});
    }
    for (TdbTable* table : {dm.CONFIGURAZIONE, dm.APPARECCHIATURE}) {
        table->setDatabaseName(station.databaseDir());
        table->open();
    }
}

inline ConfigStation::~ConfigStation() = default;

inline QString ConfigStation::tables() const
{
    const QString instruments = sql(QStringLiteral(
        "SELECT group_concat(r, ';') FROM (SELECT TIPOFILE||'|'||PORTA||'|'||MARCA||'|'||MODELLO||'|'||NUMSERIE||'|'"
        "||DATASCADENZA||'|'||NUMOMOLOGA||'|'||NUMAPPA AS r FROM Apparecchiature ORDER BY ID)")).toString();
    const QString config = sql(QStringLiteral(
        "SELECT group_concat(r, ';') FROM (SELECT INPUTMCTC||'|'||OUTPUTMCTC||'|'||DIRMETEO||'|'||MODALITAMCTC||'|'"
        "||RAGIONESOCIALE||'|'||RESPONSABILE||'|'||INDIRIZZO||'|'||CAP||'|'||CITTA||'|'||PROV||'|'||TELEFONO||'|'"
        "||FAX||'|'||IFNULL(MODCONTAGIRI,'')||'|'||IFNULL(DEBUG,'')||'|'||IFNULL(RPMINTERNO,'')||'|'"
        "||IFNULL(SONDAINTEGRATA,'')||'|'||IFNULL(VISELENCO,'')||'|'||PARTITAIVA||'|'||CODICEIMPRESA AS r "
        "FROM Configurazione ORDER BY CODICE)")).toString();
    return instruments + QLatin1String("\n") + config;
}

namespace config_support {

inline TFORMCONFIGURAZIONE* openScreen()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* form = qobject_cast<TFORMCONFIGURAZIONE*>(w); form && form->inModalLoop())
            return form;
    return nullptr;
}

} // namespace config_support

inline int visitConfiguration(ConfigStation& s, const std::function<void(TFORMCONFIGURAZIONE&)>& operate, QString* thrown)
{
    QTimer::singleShot(0, [&operate] {
        TFORMCONFIGURAZIONE* form = config_support::openScreen();
        if (!form)
            qFatal("the configuration screen is not up");
        operate(*form);
    });
    // A test that fails inside operate leaves no screen open for ever.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] {
        qWarning("a screen was still open after a minute: cancelled");
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* form = qobject_cast<ModalForm*>(w); form && form->inModalLoop())
                form->setModalResult(mrCancel);
    });
    watchdog.start(60000);
    try {
        return apriConfigurazione(s.state, s.dm, s.searchWindow);
    } catch (const std::exception& e) {
        if (thrown)
            *thrown = QString::fromUtf8(e.what());
        return -1;
    }
}

inline void typeInto(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}

inline void typeInto(QComboBox* combo, const QString& text)
{
    typeInto(combo->lineEdit(), text);
}

// Replaces the text of an edit by pasting, as the operator does: the text on
// the clipboard, the edit's text selected, Ctrl+V.
inline void pasteInto(QLineEdit* edit, const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
}

// Esc as the operator presses it: on the control that has the focus.
inline void pressEsc(QWidget& form)
{
    QCoreApplication::processEvents();   // a window activated meanwhile takes the keys
    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus ? focus : &form, Qt::Key_Escape);
}

inline void clickButton(QWidget& form, const char* name)
{
    QTest::mouseClick(control<LbButton>(form, name), Qt::LeftButton);
}

inline ListedPorts::ListedPorts()
    : m_tag(QUuid::createUuid().toString(QUuid::Id128).left(8))
{
}

inline ListedPorts::~ListedPorts()
{
    m_source.reset();
    qunsetenv("KESTROVA_SERIAL_PORTS");
}

// The trailing number orders the list.
inline QString ListedPorts::nextName()
{
    return m_dir.filePath(QStringLiteral("k%1-port%2").arg(m_tag).arg(m_paths.size() + 1));
}

inline QString ListedPorts::addAbsent()
{
    m_paths << nextName();
    return m_paths.last();
}

inline QString ListedPorts::addSim(const InstrumentSim& sim)
{
    const QString name = nextName();
    if (!QFile::link(sim.portPath(), name))
        qFatal("cannot link %s", qPrintable(name));
    m_paths << name;
    return name;
}

inline void ListedPorts::publish()
{
    qputenv("KESTROVA_SERIAL_PORTS", m_paths.join(QLatin1Char(':')).toLocal8Bit());
    const QString folder = m_dir.path();
    m_source = std::make_unique<ScopedPortSource>([folder]() -> std::optional<QStringList> {
        QStringList ours;
        for (const QString& name : systemPortNames().value_or(QStringList()))
            if (name.startsWith(folder))
                ours << name;
        return ours;
    });
}
