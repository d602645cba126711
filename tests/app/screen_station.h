#pragma once

// The station screens shown on a station as the scaling tests need them: at
// their design size, at a chosen size or maximised, in either brand.
#include "CheckedHelpers.h"
#include "DataModule.h"
#include "ErrorGuard.h"
#include "FormConfigurazione.h"
#include "FormDirVeicoli.h"
#include "FormIniziale.h"
#include "FormInserimento.h"
#include "FormRicercaSeriale.h"
#include "Prompter.h"

#include "intake_support.h"

#include <QComboBox>
#include <QLineEdit>
#include <QtTest>
#include <functional>

namespace screen_station {

enum Screen { MainMenu, BookingList, DataEntry, Configuration };

const char* const kScreenNames[] = {"main menu", "booking list", "data entry", "configuration"};

const QSize kDesignSize;   // empty: the screen at its design size
const QSize kMaximised(0, 0);   // shown maximised, as the program shows it
const QSize k800(800, 600);
const QSize k1024(1024, 768);
const QSize k1280(1280, 1024);
const QSize k1920(1920, 1080);
// The sizes stations use.
const QSize kStationSizes[] = {k800, k1024, k1280, k1920};
// Each screen's design size, in the order of Screen.
const QSize kDesignSizes[] = {QSize(1013, 726), QSize(1280, 1024), QSize(1024, 768), QSize(1024, 768)};

// A station as the installation leaves it, with a configured opacimeter, the
// centre's letterhead, three bookings waiting and a serial adapter known by
// its long stable name; alternate: the program folder names the alternate brand.
struct Station {
    explicit Station(bool alternate);

    // The main form's start-up, for the screens it opens.
    void startUp() { menu.FormShow(); }

    TestStation station;
    ScopedCurrentDir cwd{station.programDir()};
    ScopedEnv registry{"KESTROVA_HKLM_INI", station.registryFile()};
    ScopedEnv ports{"KESTROVA_SERIAL_PORTS", QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R-if00-port0")};
    QList<PromptRequest> boxes;
    ScopedPromptHandler prompts{[this](const PromptRequest& r) {
        boxes << r;
        return QMessageBox::Ok;
    }};
    ScopedGeneralErrorReport errors;
    TDM dm;
    TFORMINIZIALE menu{dm};
};

inline Station::Station(bool alternate)
    : station(alternate ? QStringLiteral("Mirandel/app") : QStringLiteral("Torvel/app"))
{
    seedStationDatabase(station);
    const QString exe = station.programDir();
    station.exec(QStringLiteral("UPDATE Apparecchiature SET MARCA = 'Torvel', MODELLO = 'VKR 900', "
                                "NUMSERIE = '0001234', NUMOMOLOGA = 'OM-0042', DATASCADENZA = '31/12/2026' "
                                "WHERE TIPOFILE = 'OPA'"));
    station.exec(QStringLiteral("INSERT INTO Configurazione (INPUTMCTC, OUTPUTMCTC, DIRMETEO, STAMPANTE, "
                                "RAGIONESOCIALE, INDIRIZZO, CITTA, CAP, PROV, SLITTAMENTO) "
                                "VALUES (?, ?, ?, 'PDF', 'Centro Revisioni Srl', 'Via Roma 1', 'Milano', "
                                "'20100', 'MI', 18)"),
                 {exe + QLatin1String("/MCTCNET/INPUT"), exe + QLatin1String("/MCTCNET/OUTPUT"),
                  exe + QLatin1String("/METEO")});
    const QString in = exe + QLatin1String("/MCTCNET/INPUT/DIR_OPA");
    for (const QString& dir : {in, exe + QLatin1String("/MCTCNET/OUTPUT/DIR_OPA"), exe + QLatin1String("/METEO")})
        QDir().mkpath(dir);
    QFile::copy(sourceRoot() + QLatin1String("/forms/MCTC.INI"), exe + QLatin1String("/MCTC.INI"));
    for (const char* picture : {"SFONDO.BMP", "SFONDOA.BMP"})
        QFile::copy(sourceRoot() + QLatin1String("/forms/pictures/") + QLatin1String(picture),
                    station.databaseDir() + QLatin1Char('/') + QLatin1String(picture));
    for (const char* booking : {"AB123456.ACC", "MO000042.ACC", "TIR00007.ACC"})
        QFile::copy(screensFixture(QLatin1String("bookings/") + QLatin1String(booking)),
                    in + QLatin1Char('/') + QLatin1String(booking));
}

// A folder path of exactly `length` characters.
inline QString folderOfLength(int length)
{
    QString path = QStringLiteral("/srv/centro-revisioni");
    while (path.size() < length)
        path += QStringLiteral("/archivio-MCTCNET");
    return path.left(length);
}

// The configuration as the operator may leave it: each folder a long path of
// a network share (300 characters; a field takes a path whole), and the ports
// typical device paths.
inline void fillConfigurationToItsLongest(QWidget& form)
{
    for (const char* name : {"INPUTMCTC", "OUTPUTMCTC", "INPUTMETEO"}) {
        auto* edit = form.findChild<QLineEdit*>(QLatin1String(name));
        QVERIFY(edit);
        edit->setText(folderOfLength(300));
        QCOMPARE(edit->text().size(), 300);
    }
    const std::pair<const char*, const char*> ports[] = {{"CBPORTAGAS", "/dev/ttyUSB0"}, {"CBPORTARPM", "/dev/ttyS10"}};
    for (const auto& [name, port] : ports) {
        auto* box = form.findChild<QComboBox*>(QLatin1String(name));
        QVERIFY(box);
        box->setEditText(QLatin1String(port));
    }
}

// Gives a shown window a new size and lets its scaling run.
inline bool resizeShown(QWidget& form, const QSize& size)
{
    form.resize(size);
    const bool sized = QTest::qWaitFor([&] { return form.size() == size; }, 2000);
    QCoreApplication::processEvents();
    return sized;
}

// Shows a screen on a station and runs look while it is up. Its window goes
// from the design size to `size` in one scaling (the main menu after its
// start-up, as at a maximised showing); kMaximised: the screen is shown as
// the program shows it and look runs once it has filled the screen.
inline void withScreen(Screen which, bool alternate, const QSize& size, const std::function<void(QWidget&)>& look)
{
    Station s(alternate);
    const bool maximised = size == kMaximised;
    const auto sizeBeforeShowing = [&](QWidget& form) {
        if (maximised)
            return;
        form.setWindowState(Qt::WindowNoState);
        if (size.isValid())
            form.resize(size);
    };
    QSize design;
    const auto lookAt = [&](QWidget& form) {
        if (maximised)
            QTRY_VERIFY(form.size() != design);
        QCoreApplication::processEvents();
        if (size.isValid() && !maximised)
            QCOMPARE(form.size(), size);
        look(form);
    };
    switch (which) {
    case MainMenu: {
        design = s.menu.size();
        if (!maximised)
            s.menu.setWindowState(Qt::WindowNoState);   // its size comes after the start-up
        s.menu.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s.menu));
        QTRY_COMPARE(s.menu.TITOLO->caption(), QStringLiteral("VKR 900"));   // the activation is done
        if (size.isValid() && !maximised)
            QVERIFY(resizeShown(s.menu, size));
        CHECKED(lookAt(s.menu));
        s.menu.hide();
        break;
    }
    case BookingList: {
        s.startUp();
        TFORMDIRVEICOLI form(s.menu);
        design = form.size();
        sizeBeforeShowing(form);
        runModal(form, [&] { lookAt(form); });
        break;
    }
    case DataEntry: {
        s.startUp();
        TFORMINSERIMENTO form(s.menu, s.dm);
        form.protocollo = QStringLiteral("AB123456");
        form.setPrinterNames([] { return QStringList{"PDF", "Ufficio HP"}; });
        design = form.size();
        sizeBeforeShowing(form);
        runModal(form, [&] { lookAt(form); });
        break;
    }
    case Configuration: {
        s.startUp();
        TFORMRICERCASERIALE searchWindow;
        TFORMCONFIGURAZIONE form(s.menu, s.dm, searchWindow);
        form.CARICA_CONFIGURAZIONE();
        design = form.size();
        if (maximised) {
            runModal(form, [&] {
                CHECKED(fillConfigurationToItsLongest(form));
                lookAt(form);
            });
            break;
        }
        form.FormShow();
        CHECKED(fillConfigurationToItsLongest(form));
        sizeBeforeShowing(form);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        CHECKED(lookAt(form));
        form.hide();
        break;
    }
    }
    QCOMPARE(s.boxes.size(), 0);
    QCOMPARE(s.errors.reported, QStringList());
}

template <class T = QWidget>
T* named(QWidget& form, const QString& name)
{
    T* found = form.findChild<T*>(name);
    if (!found)
        qFatal("no control %s", qPrintable(name));
    return found;
}

inline QString brandName(bool alternate)
{
    return alternate ? QStringLiteral("alternate") : QStringLiteral("default");
}

// The colours of a push button under each brand: face, light edges, under the mouse, caption.
struct ButtonColours {
    QColor color, lightColor, hotTrackColor, fontColor;
};
const ButtonColours kDefaultBrand{QColor(0, 64, 128), QColor(166, 202, 240), QColor(0, 106, 213), Qt::white};
const ButtonColours kAlternateBrand{QColor(192, 192, 192), Qt::white, QColor(255, 255, 0), Qt::black};

} // namespace screen_station
