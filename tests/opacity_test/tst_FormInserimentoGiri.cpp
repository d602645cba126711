/*
 * Tests the dialog for entering a number by hand. Each test runs the dialog modally, drives it
 * with keyboard and mouse events from a zero-delay timer, and then checks the modal result, the
 * edit's text and whether the dialog is still visible. runDialog is the path every modal test
 * shares: it runs the operator's actions once the dialog is active, and if they leave the dialog
 * open it ends it with kStillOpen, so a failing test does not hang. Other tests check the stored
 * design, the focus and selection on opening, Enter and Esc, and that hidden or disabled buttons
 * do nothing. The last two install an event hook before the dialog to check that Esc is withheld
 * from older hooks while the dialog is up, with a control case that has no dialog.
 */
#include "EventHookHub.h"
#include "FormInserimentoGiri.h"
#include "LbButton.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QtTest>
#include <functional>

namespace {

// A result no button gives: the operator's actions left the dialog open.
constexpr int kStillOpen = 77;

// Runs the dialog modally; the operator acts once it is active. A dialog left
// open is ended with kStillOpen after the actions.
int runDialog(TfORMINSERIMENTOGIRI& dlg, const std::function<void()>& operatorActions)
{
    // A zero-delay timer fires only once showModal's event loop runs. Acting before showModal
    // would act on a dialog that is not shown yet. dlg is captured by reference, which holds
    // because showModal does not return until the callback has ended the dialog.
    QTimer::singleShot(0, &dlg, [&dlg, operatorActions] {
        // If the window never becomes active, the actions are skipped and the caller gets
        // kStillOpen instead of waiting.
        if (QTest::qWaitForWindowActive(&dlg))
            operatorActions();
        // mrNone means no button, key or close ended the dialog. Without this fallback, showModal
        // would keep waiting.
        if (dlg.modalResult() == mrNone)
            dlg.setModalResult(kStillOpen);
    });
    return dlg.showModal();
}

// Keys go to the window, so they land on whichever widget has focus. "1500" becomes four clicks:
// '1', '5', '0', '0'.
void type(QWindow* window, const QString& text)
{
    for (QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}

// Looks the edit up by object name anywhere under the dialog. A renamed widget gives null, which
// the tests dereference straight away.
QLineEdit* edit(TfORMINSERIMENTOGIRI& dlg)
{
    return dlg.findChild<QLineEdit*>(QStringLiteral("EDITNUMEROGIRI"));
}

LbButton* button(TfORMINSERIMENTOGIRI& dlg, const char* name)
{
    return dlg.findChild<LbButton*>(QLatin1String(name));
}

} // namespace

class TestFormInserimentoGiri : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void designAsStored();
    void opensWithZeroSelectedAndFocused();
    void enterConfirmsTypedText_data();
    void enterConfirmsTypedText();
    void escCancels();
    void closingByFrameCancels();
    void mouseClickOnButtons_data();
    void mouseClickOnButtons();
    void hiddenOrDisabledButtonDoesNotClick_data();
    void hiddenOrDisabledButtonDoesNotClick();
    void escIsHiddenFromOlderHooks();
    void escReachesOlderHooksWithoutDialog();
};

// A minimum equal to the maximum pins the dialog at 424 x 142. No validator and the default
// maxLength mean any text is accepted, which enterConfirmsTypedText relies on.
void TestFormInserimentoGiri::designAsStored()
{
    TfORMINSERIMENTOGIRI dlg;
    QCOMPARE(dlg.objectName(), QStringLiteral("fORMINSERIMENTOGIRI"));
    QCOMPARE(dlg.windowTitle(), QStringLiteral("INSERIMENTO MANUALE"));
    QCOMPARE(dlg.minimumSize(), QSize(424, 142));
    QCOMPARE(dlg.maximumSize(), QSize(424, 142));
    QCOMPARE(edit(dlg)->size(), QSize(241, 118));
    QCOMPARE(edit(dlg)->alignment(), Qt::Alignment(Qt::AlignCenter));
    QCOMPARE(edit(dlg)->font().pixelSize(), 91);
    QCOMPARE(edit(dlg)->maxLength(), 32767);   // Qt's default: no limit of our own
    QVERIFY(!edit(dlg)->validator());

    LbButton* ok = button(dlg, "OKBUTTON");
    LbButton* annulla = button(dlg, "ANNULLABUTTON");
    QCOMPARE(ok->text(), QStringLiteral("OK"));
    QCOMPARE(ok->modalResult(), int(mrOk));
    QCOMPARE(annulla->text(), QStringLiteral("Annulla"));
    QCOMPARE(annulla->modalResult(), int(mrCancel));
    QCOMPARE(ok->font().pixelSize(), 19);
    QCOMPARE(ok->color(), QColor(192, 192, 192));
    // Tab from the edit moves to OK.
    QCOMPARE(edit(dlg)->nextInFocusChain(), ok);
}

void TestFormInserimentoGiri::opensWithZeroSelectedAndFocused()
{
    TfORMINSERIMENTOGIRI dlg;
    QString selected;
    QWidget* focus = nullptr;
    // The selection and focus are read inside the callback, while the dialog is active. After
    // showModal returns, the dialog is hidden.
    runDialog(dlg, [&] {
        selected = edit(dlg)->selectedText();
        focus = QApplication::focusWidget();
    });
    // The starting "0" is fully selected, so the first typed key replaces it.
    QCOMPARE(selected, QStringLiteral("0"));
    QCOMPARE(focus, edit(dlg));
}

void TestFormInserimentoGiri::enterConfirmsTypedText_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("key");
    QTest::newRow("Return") << "1500" << int(Qt::Key_Return);
    QTest::newRow("keypad Enter") << "1500" << int(Qt::Key_Enter);
    // With no validator, neither "85,5" nor "abc" is rejected, and both end with mrOk.
    QTest::newRow("decimal comma kept") << "85,5" << int(Qt::Key_Return);
    QTest::newRow("any text accepted") << "abc" << int(Qt::Key_Return);
}

void TestFormInserimentoGiri::enterConfirmsTypedText()
{
    QFETCH(QString, typed);
    QFETCH(int, key);
    TfORMINSERIMENTOGIRI dlg;
    const int result = runDialog(dlg, [&] {
        type(dlg.windowHandle(), typed);
        // A real keypad Enter arrives with KeypadModifier, so only the Key_Enter row adds it.
        const auto mod = key == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
        QTest::keyClick(dlg.windowHandle(), Qt::Key(key), mod);
    });
    QCOMPARE(result, int(mrOk));
    QCOMPARE(dlg.text(), typed);   // the "0" was replaced, not added to
    QVERIFY(!dlg.isVisible());
}

void TestFormInserimentoGiri::escCancels()
{
    TfORMINSERIMENTOGIRI dlg;
    const int result = runDialog(dlg, [&] {
        type(dlg.windowHandle(), QStringLiteral("1500"));
        // Esc cancels even after text has been typed.
        QTest::keyClick(dlg.windowHandle(), Qt::Key_Escape);
    });
    QCOMPARE(result, int(mrCancel));
    QVERIFY(!dlg.isVisible());
}

void TestFormInserimentoGiri::closingByFrameCancels()
{
    TfORMINSERIMENTOGIRI dlg;
    // Closing without any button gives mrCancel rather than kStillOpen.
    QCOMPARE(runDialog(dlg, [&] { dlg.close(); }), int(mrCancel));
}

void TestFormInserimentoGiri::mouseClickOnButtons_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("expected");
    QTest::newRow("OK") << "OKBUTTON" << int(mrOk);
    QTest::newRow("Annulla") << "ANNULLABUTTON" << int(mrCancel);
}

void TestFormInserimentoGiri::mouseClickOnButtons()
{
    QFETCH(QString, name);
    QFETCH(int, expected);
    TfORMINSERIMENTOGIRI dlg;
    const int result = runDialog(dlg, [&] {
        QTest::mouseClick(button(dlg, qPrintable(name)), Qt::LeftButton);
    });
    QCOMPARE(result, expected);
}

void TestFormInserimentoGiri::hiddenOrDisabledButtonDoesNotClick_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("hide");   // else disable
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("otherKey");
    QTest::addColumn<int>("otherResult");
    // Each row pairs the key of the disabled button with the key of the other one: Return goes
    // with OK and Esc with Annulla. The other key must then end the dialog with the other button's
    // result.
    QTest::newRow("OK hidden") << "OKBUTTON" << true << int(Qt::Key_Return) << int(Qt::Key_Escape) << int(mrCancel);
    QTest::newRow("OK disabled") << "OKBUTTON" << false << int(Qt::Key_Return) << int(Qt::Key_Escape) << int(mrCancel);
    QTest::newRow("Annulla hidden") << "ANNULLABUTTON" << true << int(Qt::Key_Escape) << int(Qt::Key_Return) << int(mrOk);
    QTest::newRow("Annulla disabled") << "ANNULLABUTTON" << false << int(Qt::Key_Escape) << int(Qt::Key_Return) << int(mrOk);
}

void TestFormInserimentoGiri::hiddenOrDisabledButtonDoesNotClick()
{
    QFETCH(QString, name);
    QFETCH(bool, hide);
    QFETCH(int, key);
    QFETCH(int, otherKey);
    QFETCH(int, otherResult);

    TfORMINSERIMENTOGIRI dlg;
    LbButton* b = button(dlg, qPrintable(name));
    int clicks = 0;
    // Counting clicked signals also catches a click that fired without changing modalResult.
    connect(b, &QAbstractButton::clicked, &dlg, [&clicks] { ++clicks; });
    const int result = runDialog(dlg, [&] {
        // Depending on the row, the button is either hidden or disabled. Then neither its key nor
        // a direct click() may do anything.
        hide ? b->hide() : b->setEnabled(false);
        QTest::keyClick(dlg.windowHandle(), Qt::Key(key));
        b->click();
        // A failing QCOMPARE here returns only from the lambda. The dialog then ends with
        // kStillOpen, so the check after runDialog fails as well.
        QCOMPARE(dlg.modalResult(), int(mrNone));
        QCOMPARE(clicks, 0);
        // The other button still works.
        QTest::keyClick(dlg.windowHandle(), Qt::Key(otherKey));
    });
    QCOMPARE(result, otherResult);
}

void TestFormInserimentoGiri::escIsHiddenFromOlderHooks()
{
    // Stands for the test screen and the data-entry screen behind the dialog.
    QList<int> olderSaw;
    // The hook stands in for the older screens. It records the key of every press, shortcut
    // override and release it sees.
    ScopedEventHook older([&olderSaw](QObject*, QEvent* event) {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride
            || event->type() == QEvent::KeyRelease)
            olderSaw << static_cast<QKeyEvent*>(event)->key();
        // Continue passes the event on, so the hook only observes.
        return EventHookHub::Continue;
    });

    TfORMINSERIMENTOGIRI dlg;
    const int result = runDialog(dlg, [&] {
        type(dlg.windowHandle(), QStringLiteral("5"));
        QTest::keyClick(dlg.windowHandle(), Qt::Key_Escape);
    });
    QCOMPARE(result, int(mrCancel));
    // The '5' typed into the dialog does reach the older hook, so only Esc is held back.
    QVERIFY(olderSaw.contains(Qt::Key_5));   // other keys still reach the older screens
    QVERIFY(!olderSaw.contains(Qt::Key_Escape));
}

// Control for the test above: the same older hook does see an Esc pressed elsewhere.
void TestFormInserimentoGiri::escReachesOlderHooksWithoutDialog()
{
    int olderEsc = 0;
    ScopedEventHook older([&olderEsc](QObject*, QEvent* event) {
        // Both a press and a shortcut override of Esc count, and the test expects one in total for
        // a single click.
        if ((event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride)
            && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
            ++olderEsc;
        return EventHookHub::Continue;
    });

    ModalForm screen;
    auto* field = new QLineEdit(&screen);
    QTimer::singleShot(0, &screen, [&] {
        if (QTest::qWaitForWindowActive(&screen)) {
            // The field gives the key a widget to land on inside the plain form.
            field->setFocus();
            QTest::keyClick(screen.windowHandle(), Qt::Key_Escape);
        }
        // This is set unconditionally, so showModal returns even if the form never became active.
        screen.setModalResult(mrCancel);
    });
    screen.showModal();
    QCOMPARE(olderEsc, 1);
}

QTEST_MAIN(TestFormInserimentoGiri)
#include "tst_FormInserimentoGiri.moc"
