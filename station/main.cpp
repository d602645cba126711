#include <QApplication>
#include <QLabel>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Kestrova"));
    QLabel window(QStringLiteral("Kestrova"));
    window.show();
    return app.exec();
}
