#include "DataModule.h"
#include "FormIniziale.h"
#include "StationApplication.h"

#include <QWidget>

int main(int argc, char** argv)
{
    StationApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrova"));
    // Closing the main form ends the program, whatever other window is up.
    QApplication::setQuitOnLastWindowClosed(false);

    DM = new TDM;
    FORMINIZIALE = new TFORMINIZIALE;
    FORMINIZIALE->setWindowTitle(QStringLiteral("Kestrova"));
    // Stand-in for the port-search window until its screen lands: created at
    // start, hidden, shown only during a search.
    auto* FORMRICERCASERIALE = new QWidget(nullptr, Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    FORMRICERCASERIALE->setObjectName(QStringLiteral("FORMRICERCASERIALE"));
    FORMRICERCASERIALE->resize(511, 137);

    QObject::connect(FORMINIZIALE, &TFORMINIZIALE::closed, &app, &QCoreApplication::quit);
    FORMINIZIALE->show();
    const int result = app.exec();

    delete FORMRICERCASERIALE;
    delete FORMINIZIALE;
    delete DM;
    return result;
}
