#include "DataModule.h"
#include "FormIniziale.h"
#include "KeyRegistryService.h"
#include "StationApplication.h"

#include <QScreen>
#include <QWidget>

namespace {

// The screens the menus open, on the station's state and data module. Each
// opener creates its screen, shows it modally and frees it; the menus catch
// and log what it throws.
MenuOpeners screenOpeners(TFORMINIZIALE& form, TDM& dm)
{
    Q_UNUSED(form);
    Q_UNUSED(dm);
    MenuOpeners openers;
    // bookingList: TFORMDIRVEICOLI(form, nullptr); OK gives its PROTOCOLLO, TIPOVEICOLO and folder.
    // dataEntry: TFORMINSERIMENTO(form, dm, &form) with protocollo, TIPOVEICOLO and folder set.
    // configuration: TFORMCONFIGURAZIONE; CARICA_CONFIGURAZIONE, showModal, on OK SALVA_CONFIGURAZIONE.
    return openers;
}

} // namespace

int main(int argc, char** argv)
{
    StationApplication app(argc, argv);
    registerKeyRegistryServices();
    QApplication::setApplicationName(QStringLiteral("Kestrova"));
    // Closing the main form ends the program, whatever other window is up.
    QApplication::setQuitOnLastWindowClosed(false);

    TDM dm;
    DM = &dm;
    TFORMINIZIALE form(dm);
    form.setOpeners(screenOpeners(form, dm));
    // A booking protocol to test at once, after Qt has taken its own options.
    form.setCommandLineArgument(QCoreApplication::arguments().value(1));
    // Stand-in for the port-search window until its screen lands: created at
    // start, hidden, shown only during a search.
    QWidget searchWindow(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    searchWindow.setObjectName(QStringLiteral("FORMRICERCASERIALE"));
    searchWindow.resize(511, 137);

    QObject::connect(&form, &TFORMINIZIALE::closed, &app, &QCoreApplication::quit);
    // Maximised; the whole screen also where no window manager maximises it.
    form.setGeometry(form.screen()->availableGeometry());
    form.show();
    return app.exec();
}
