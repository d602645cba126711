// The configuration screen, the search window and the folder chooser as the
// operator sees them: every control inside its parent at the design size, and
// pictures at the design size and maximised, written to
// KESTROVA_SCREENSHOT_DIR when it is set.
#include "CheckedHelpers.h"
#include "config_support.h"

#include "FolderChooser.h"

#include <QDir>
#include <QLabel>
#include <QtTest>

class TestConfigPictures : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void controlsLieInsideTheirParents();
    void pictures();
};

namespace {

// The grabbed picture must not be null. It is written as a PNG named after the step only when the
// screenshot folder variable is set.
void save(QWidget& widget, const QString& name)
{
    const QString folder = qEnvironmentVariable("KESTROVA_SCREENSHOT_DIR");
    const QImage picture = widget.grab().toImage();
    QVERIFY(!picture.isNull());
    if (!folder.isEmpty())
        QVERIFY(picture.save(QDir(folder).filePath(name + ".png")));
}

// Checks that each named descendant's geometry lies within its parent's rect. Windows, combo box
// popup containers, unnamed children and children named with the qt_ prefix are skipped.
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
    // The state, data and search window all come from one ConfigStation, so the search window
    // checked next is the one this form was given.
    TFORMCONFIGURAZIONE form(s.state, s.dm, s.searchWindow);
    CHECKED(expectInside(form));
    CHECKED(expectInside(s.searchWindow));
    TFORMSELECTDIRECTORY chooser;
    CHECKED(expectInside(chooser));
}

void TestConfigPictures::pictures()
{
    ConfigStation s;
    TFORMCONFIGURAZIONE form(s.state, s.dm, s.searchWindow);
    form.CARICA_CONFIGURAZIONE();
    form.FormShow();
    // 1013 x 580 is the design size. Each picture is taken of the form in the state the preceding
    // calls left it, so the order of steps matters.
    form.resize(1013, 580);
    CHECKED(save(form, "configurazione-design"));
    form.LbButton1Click();
    CHECKED(save(form, "intestazione-design"));
    form.LbButton5Click();
    // 1920 x 1080 shows the same screen at a full-screen size.
    form.resize(1920, 1080);
    CHECKED(save(form, "configurazione-1920x1080"));

    s.searchWindow.CHANGE(2, "/dev/ttyUSB0", "9600", "1");
    CHECKED(save(s.searchWindow, "ricerca"));

    QTemporaryDir dir;
    TFORMSELECTDIRECTORY chooser;
    // An empty temporary directory gives the chooser a known path to show in its picture.
    chooser.Path = dir.path();
    chooser.FormShow();
    CHECKED(save(chooser, "cartella"));
}

QTEST_MAIN(TestConfigPictures)
#include "tst_ConfigPictures.moc"
