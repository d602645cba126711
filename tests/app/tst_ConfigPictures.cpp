// The configuration screen, the search window and the folder chooser as the
// operator sees them: every control inside its parent, and every text shown
// whole, at the design size and at 1920 x 1080; the refusal of a folder too
// long, at the station sizes in both brands. Their pictures are written to
// KESTROVA_SCREENSHOT_DIR when it is set.
#include "CheckedHelpers.h"
#include "config_support.h"

#include "FolderChooser.h"
#include "ScreenChecks.h"

#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QtTest>

class TestConfigPictures : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void controlsLieInsideTheirParents();
    void everyWindowShowsItsTextsWhole();
    void refusalOfAFolderTooLongIsShownWhole_data();
    void refusalOfAFolderTooLongIsShownWhole();
};

namespace {

// Saves a picture of the window when pictures are asked for; what the
// window does not show whole goes to faults.
void keep(const QImage& picture, const QString& name)
{
    QVERIFY(!picture.isNull());
    const QString folder = qEnvironmentVariable("KESTROVA_SCREENSHOT_DIR");
    if (!folder.isEmpty())
        QVERIFY(picture.save(QDir(folder).filePath(name + ".png")));
}

void look(QWidget& widget, const QString& name, QStringList& faults)
{
    faults << layoutFaults(widget);
    keep(widget.grab().toImage(), name);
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

void TestConfigPictures::refusalOfAFolderTooLongIsShownWhole_data()
{
    QTest::addColumn<bool>("alternate");
    QTest::addColumn<QSize>("size");
    for (bool alternate : {false, true})
        for (const QSize& size : {QSize(800, 600), QSize(1024, 768), QSize(1280, 1024), QSize(1920, 1080)})
            QTest::addRow("%s brand, %dx%d", alternate ? "alternate" : "default", size.width(), size.height())
                << alternate << size;
}

// A folder of 4097 characters pasted into "Input Dati", then "Conferma": the
// real message box, its text whole, drawn over the screen where a station
// shows it; then the screen back on the field.
void TestConfigPictures::refusalOfAFolderTooLongIsShownWhole()
{
    QFETCH(bool, alternate);
    QFETCH(QSize, size);
    ConfigStation s;
    s.state.programmaMIRANDEL = alternate;
    const ScopedPromptHandler realBoxes{PromptHandler()};
    TFORMCONFIGURAZIONE form(s.state, s.dm, s.searchWindow);
    form.CARICA_CONFIGURAZIONE();
    form.FormShow();
    form.setWindowState(Qt::WindowNoState);
    form.resize(size);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QTRY_COMPARE(form.size(), size);
    QLineEdit* folder = control<QLineEdit>(form, "INPUTMCTC");
    pasteInto(folder, "/" + QString(4096, QLatin1Char('d')));

    const QString name = QStringLiteral("rifiuto-cartella-%1-%2x%3")
                             .arg(alternate ? "alternate" : "default")
                             .arg(size.width())
                             .arg(size.height());
    QString said;
    QStringList faults;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible())
            return;
        poll.stop();
        said = box->text();
        faults << layoutFaults(*box);
        // Centred on the screen, in the frame a desktop gives it.
        QImage picture = form.grab().toImage();
        const QRect where = QRect(QPoint(), box->size())
                                .translated((form.width() - box->width()) / 2, (form.height() - box->height()) / 2);
        QPainter painter(&picture);
        painter.drawPixmap(where, box->grab());
        painter.setPen(Qt::black);
        painter.drawRect(where.adjusted(-1, -1, 0, 0));
        painter.end();
        keep(picture, name);
        QTest::keyClick(box, Qt::Key_Return);
    });
    poll.start(20);
    clickButton(form, "OKBTN");
    QTRY_VERIFY(!poll.isActive());
    QCOMPARE(said, "Input Dati troppo lungo: al massimo 4096 caratteri");
    QCOMPARE(form.modalResult(), int(mrNone));
    QTRY_VERIFY(folder->hasFocus());
    CHECKED(look(form, name + "-dopo", faults));
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
}

QTEST_MAIN(TestConfigPictures)
#include "tst_ConfigPictures.moc"
