// The configuration screen, the search window and the folder chooser as the
// operator sees them: every control inside its parent, and every text shown
// whole, at the design size and at 1920 x 1080. Their pictures are written
// to KESTROVA_SCREENSHOT_DIR when it is set.
#include "CheckedHelpers.h"
#include "config_support.h"

#include "FolderChooser.h"
#include "ScreenChecks.h"

#include <QDir>
#include <QLabel>
#include <QtTest>

class TestConfigPictures : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void controlsLieInsideTheirParents();
    void everyWindowShowsItsTextsWhole();
};

namespace {

// Saves a picture of the window when pictures are asked for; what the
// window does not show whole goes to faults.
void look(QWidget& widget, const QString& name, QStringList& faults)
{
    faults << layoutFaults(widget);
    const QString folder = qEnvironmentVariable("KESTROVA_SCREENSHOT_DIR");
    const QImage picture = widget.grab().toImage();
    QVERIFY(!picture.isNull());
    if (!folder.isEmpty())
        QVERIFY(picture.save(QDir(folder).filePath(name + ".png")));
}

void expectInside(QWidget& top)
{
    for (QWidget* child : top.findChildren<QWidget*>()) {
        QWidget* parent = child->parentWidget();
        if (!parent || child->isWindow() || child->inherits("QComboBoxPrivateContainer") || !child->objectName().size()
            || child->objectName().startsWith("qt_"))
            continue;
        QVERIFY2(parent->rect().contains(child->geometry()),
                 qPrintable(child->objectName() + " lies outside " + parent->objectName()));
    }
}

} // namespace

void TestConfigPictures::controlsLieInsideTheirParents()
{
    ConfigStation s;
    TFORMCONFIGURAZIONE form(s.state, s.dm, s.searchWindow);
    CHECKED(expectInside(form));
    CHECKED(expectInside(s.searchWindow));
    TFORMSELECTDIRECTORY chooser;
    CHECKED(expectInside(chooser));
}

void TestConfigPictures::everyWindowShowsItsTextsWhole()
{
    ConfigStation s;
    QStringList faults;
    TFORMCONFIGURAZIONE form(s.state, s.dm, s.searchWindow);
    form.CARICA_CONFIGURAZIONE();
    form.FormShow();
    form.setWindowState(Qt::WindowNoState);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    CHECKED(look(form, "configurazione-design", faults));
    form.LbButton1Click();
    CHECKED(look(form, "intestazione-design", faults));
    form.LbButton5Click();
    form.resize(1920, 1080);
    QTRY_COMPARE(form.size(), QSize(1920, 1080));
    CHECKED(look(form, "configurazione-1920x1080", faults));
    form.hide();

    s.searchWindow.CHANGE(2, "/dev/serial/by-id/usb-FTDI_FT232R-if00-port0", "115200", "1");
    s.searchWindow.show();
    QVERIFY(QTest::qWaitForWindowExposed(&s.searchWindow));
    CHECKED(look(s.searchWindow, "ricerca", faults));
    s.searchWindow.hide();

    QTemporaryDir dir;
    TFORMSELECTDIRECTORY chooser;
    chooser.Path = dir.path();
    chooser.FormShow();
    chooser.show();
    QVERIFY(QTest::qWaitForWindowExposed(&chooser));
    CHECKED(look(chooser, "cartella", faults));
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestConfigPictures)
#include "tst_ConfigPictures.moc"
