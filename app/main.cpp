#include "DataModule.h"
#include "FormIniziale.h"
#include "FormRicercaSeriale.h"
#include "KeyRegistryService.h"
#include "LogLine.h"
#include "ScreenOpeners.h"
#include "StationApplication.h"

int main(int argc, char** argv)
{
    setDefaultMessagePattern();
    StationApplication app(argc, argv);
    registerKeyRegistryServices();
    QApplication::setApplicationName(QStringLiteral("Kestrova"));
    // Closing the main form ends the program, whatever other window is up.
    QApplication::setQuitOnLastWindowClosed(false);

    TDM dm;
    DM = &dm;
    TFORMINIZIALE form(dm);
    // The port-search window: created at start, hidden, shown only during a search.
    TFORMRICERCASERIALE searchWindow;
    form.setOpeners(stationOpeners(form, dm, searchWindow));
    // A booking protocol to test at once, after Qt has taken its own options.
    form.setCommandLineArgument(QCoreApplication::arguments().value(1));

    QObject::connect(&form, &TFORMINIZIALE::closed, &app, &QCoreApplication::quit);
    form.show();
    // Take the keyboard also where no window manager hands it over.
    form.activateWindow();
    return app.exec();
}
