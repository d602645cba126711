#include "DataModule.h"
#include "FormIniziale.h"
#include "FormRicercaSeriale.h"
#include "KeyRegistryService.h"
#include "StationApplication.h"

#include <QScreen>
#include <QWidget>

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
    // The port-search window: created at start, hidden, shown only during a search.
    TFORMRICERCASERIALE searchWindow;

    QObject::connect(&form, &TFORMINIZIALE::closed, &app, &QCoreApplication::quit);
    // Maximised; the whole screen also where no window manager maximises it.
    form.setGeometry(form.screen()->availableGeometry());
    form.show();
    return app.exec();
}
