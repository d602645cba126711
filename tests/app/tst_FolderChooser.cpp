// The folder chooser: where it opens, the two roots, its combo.
#include "FolderChooser.h"
#include "LbButton.h"

#include "station_database.h"

#include <QComboBox>
#include <QDir>
#include <QFileSystemModel>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

// Each private slot is run by QtTest as one test; a slot ending in _data fills the rows that the
// slot of the same name then runs once per row.
class TestFolderChooser : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void opensOnAnExistingFolder();
    void startFolderIsInView();
    void opensOnTheRootWhenThePathIsNoFolder_data();
    void opensOnTheRootWhenThePathIsNoFolder();
    void networkPathOpensOnTheNetwork_data();
    void networkPathOpensOnTheNetwork();
    void radioButtonsSwitchTheRoot();
    void comboListsTheWayDownAndSelects();
    void resultOfOkAndAnnulla();
};

namespace {

// Shows the chooser modally on path; inspect runs once it is up and must end it.
int showOn(TFORMSELECTDIRECTORY& chooser, const QString& path, const std::function<void()>& inspect)
{
    // Path must be set before showModal, so that the chooser opens on it rather than on whatever
    // it held.
    chooser.Path = path;
    // The zero-delay timer fires only once showModal has started its event loop, so inspect sees
    // the chooser shown; capturing by reference holds because showModal does not return before the
    // timer has run.
    QTimer::singleShot(0, [&] {
        inspect();
        // If inspect ended nothing, cancelling here makes showModal return, so a test that only
        // looks cannot leave the loop hanging.
        if (chooser.modalResult() == mrNone)
            chooser.setModalResult(mrCancel);
    });
    // Returns the chooser's modal result, which is mrCancel whenever inspect set none.
    return chooser.showModal();
}

} // namespace

void TestFolderChooser::opensOnAnExistingFolder()
{
    QTemporaryDir dir;
    // Three levels deep, so the chooser has to open every folder on the way down, not only one
    // below the top.
    const QString folder = QDir(dir.path()).filePath("a/b/c");
    QVERIFY(QDir().mkpath(folder));
    TFORMSELECTDIRECTORY chooser;
    showOn(chooser, folder, [&] {
        QCOMPARE(chooser.SelectedPath(), folder);
        QVERIFY(chooser.RBLOCALE->isChecked());
        // On the local button the root is the empty path, unlike the network test, where it is the
        // network folder.
        QCOMPARE(chooser.rootPath(), "");
        QCOMPARE(chooser.windowTitle(), " ");
        QVERIFY(chooser.windowFlags() & Qt::WindowStaysOnTopHint);
    });
}

// The folder the chooser starts from is shown, not only selected, however
// many folders come before it.
void TestFolderChooser::startFolderIsInView()
{
    QTemporaryDir dir;
    // Sixty folders a00 to a59 (the number is padded to two digits, so 5 gives "a05") all sort
    // before "z", pushing the start folder past the first screenful of the tree.
    for (int i = 0; i < 60; ++i)
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("a%1").arg(i, 2, 10, QLatin1Char('0'))));
    const QString folder = QDir(dir.path()).filePath("z/destinazione");
    QVERIFY(QDir().mkpath(folder));
    TFORMSELECTDIRECTORY chooser;
    showOn(chooser, folder, [&] {
        QTreeView* tree = chooser.ShellTreeView1;
        QCOMPARE(chooser.SelectedPath(), folder);
        // Once the folders before it have been read.
        const auto* model = static_cast<const QFileSystemModel*>(tree->model());
        // QFileSystemModel reads folders in the background, so the test waits until the parent
        // holds its 61 rows (the 60 folders plus "z") before asking whether the current row is
        // visible.
        QTRY_COMPARE(model->rowCount(model->index(dir.path())), 61);
        // The current index's rectangle must lie inside the viewport, which fails if the tree only
        // selects the folder without scrolling to it.
        QTRY_VERIFY(tree->viewport()->rect().contains(tree->visualRect(tree->currentIndex())));
    });
}

void TestFolderChooser::opensOnTheRootWhenThePathIsNoFolder_data()
{
    QTest::addColumn<QString>("path");
    // Each row is a path the test expects to name no folder; the chooser must then select
    // QDir::rootPath().
    QTest::newRow("missing") << "/nonexistent/kestrova/cartella";
    QTest::newRow("empty") << "";
    QTest::newRow("Windows drive") << "C:\\MCTC\\IN";
}

void TestFolderChooser::opensOnTheRootWhenThePathIsNoFolder()
{
    QFETCH(QString, path);
    TFORMSELECTDIRECTORY chooser;
    showOn(chooser, path, [&] { QCOMPARE(chooser.SelectedPath(), QDir::rootPath()); });
}

void TestFolderChooser::networkPathOpensOnTheNetwork_data()
{
    QTest::addColumn<QString>("path");
    // Both spellings of a network path must put the chooser on its network button.
    QTest::newRow("backslashes") << "\\\\server\\share\\in";
    QTest::newRow("slashes") << "//server/share/in";
}

void TestFolderChooser::networkPathOpensOnTheNetwork()
{
    QFETCH(QString, path);
    QTemporaryDir network;
    // The network root is taken from KESTROVA_NETWORK_ROOT, here pointed at the temporary folder,
    // which is why rootPath() is compared with it.
    ScopedEnv root("KESTROVA_NETWORK_ROOT", network.path());
    TFORMSELECTDIRECTORY chooser;
    showOn(chooser, path, [&] {
        QVERIFY(chooser.RBRETE->isChecked());
        QCOMPARE(chooser.rootPath(), network.path());
        QCOMPARE(chooser.SelectedPath(), "");
    });
}

void TestFolderChooser::radioButtonsSwitchTheRoot()
{
    QTemporaryDir network;
    // Gives the network root a server and share below it, so there is something under the root the
    // network button switches to.
    QVERIFY(QDir().mkpath(network.path() + "/server/share"));
    ScopedEnv root("KESTROVA_NETWORK_ROOT", network.path());
    TFORMSELECTDIRECTORY chooser;
    showOn(chooser, network.path(), [&] {
        // On the button's mark.
        const QPoint mark(8, chooser.RBRETE->height() / 2);
        QTest::mouseClick(chooser.RBRETE, Qt::LeftButton, {}, mark);
        QCOMPARE(chooser.rootPath(), network.path());
        QTest::mouseClick(chooser.RBLOCALE, Qt::LeftButton, {}, mark);
        QCOMPARE(chooser.rootPath(), "");
    });
}

void TestFolderChooser::comboListsTheWayDownAndSelects()
{
    QTemporaryDir dir;
    const QString folder = QDir(dir.path()).filePath("x/y");
    QVERIFY(QDir().mkpath(folder));
    TFORMSELECTDIRECTORY chooser;
    showOn(chooser, folder, [&] {
        QComboBox* combo = chooser.ShellComboBox1;
        // The combo's item data holds full paths: the first is the filesystem root and the last
        // the start folder, with each folder on the way in between, so for .../x/y the item at
        // count - 2 is .../x.
        QCOMPARE(combo->itemData(0).toString(), QDir::rootPath());
        QCOMPARE(combo->itemData(combo->count() - 1).toString(), folder);
        QCOMPARE(combo->currentIndex(), combo->count() - 1);
        const int parent = combo->count() - 2;
        combo->setFocus();
        combo->setCurrentIndex(parent);
        // setCurrentIndex alone does not emit activated, the signal a user's choice sends, so the
        // test emits it itself.
        Q_EMIT combo->activated(parent);
        QCOMPARE(chooser.SelectedPath(), QDir(dir.path()).filePath("x"));
    });
}

void TestFolderChooser::resultOfOkAndAnnulla()
{
    QTemporaryDir dir;
    // LbButton1 must end the chooser with mrOk and LbButton2 with mrCancel, as the expected result
    // below spells out.
    for (const char* button : {"LbButton1", "LbButton2"}) {
        TFORMSELECTDIRECTORY chooser;
        const int result = showOn(chooser, dir.path(), [&] {
            QTest::mouseClick(chooser.findChild<LbButton*>(button), Qt::LeftButton);
        });
        QCOMPARE(result, QByteArray(button) == "LbButton1" ? int(mrOk) : int(mrCancel));
        // Either button leaves the selection on the folder it opened on.
        QCOMPARE(chooser.SelectedPath(), dir.path());
    }
}

QTEST_MAIN(TestFolderChooser)
#include "tst_FolderChooser.moc"
