#include "DataModule.h"
#include "FormIniziale.h"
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

    DM = new TDM;
    FORMINIZIALE = new TFORMINIZIALE;
    // Stand-in for the port-search window until its screen lands: created at
    // start, hidden, shown only during a search.
    auto* FORMRICERCASERIALE = new QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    FORMRICERCASERIALE->setObjectName(QStringLiteral("FORMRICERCASERIALE"));
    FORMRICERCASERIALE->resize(511, 137);

    QObject::connect(FORMINIZIALE, &TFORMINIZIALE::closed, &app, &QCoreApplication::quit);
    // Maximised; the whole screen also where no window manager maximises it.
    FORMINIZIALE->setGeometry(FORMINIZIALE->screen()->availableGeometry());
    FORMINIZIALE->show();
    const int result = app.exec();

    delete FORMRICERCASERIALE;
    delete FORMINIZIALE;
    delete DM;
    return result;
}
