/*
 * Tests ModalForm's modal loop, where showModal() shows the form, runs until a result is set, then
 * hides it and returns that result. Most tests queue work with inLoop, so it runs only once
 * showModal() is spinning, and that work sets the result that ends the loop. Other tests cover
 * input to windows behind being blocked and then restored, activation handed back afterwards,
 * nested forms, a second showModal() on the same form, deletion inside the loop, the order of the
 * onShow and onActivate handlers, and maximising without a window manager.
 */
#include "LbButton.h"
#include "ModalForm.h"
#include "Timebase.h"

#include <QAction>
#include <QtTest>
#include <stdexcept>

class TestModalForm : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void returnsResultAndHides();
    void resultIsClearedWhenShown();
    void closingByFrameCancels();
    void closeOutsideTheLoopCloses();
    void waitsThroughTheTimebase();
    void outerFormEndsOnlyAfterInnerLoop();
    void windowsBehindTakeNoInput();
    void keysTypedAheadRunNoShortcutBehind();
    void windowShownLaterStaysUsable();
    void previousWindowIsActiveAgain();
    void activatingAWindowBehindBringsFormBack();
    void secondShowModalThrows();
    void formDeletedInLoopEndsIt();
    void showAndActivateRunInOrderAroundTheShowing();
    void activationErrorLeavesShowModalAndHides();
    void maximisedFormFillsTheScreenAfterItsShowHandler();
    void maximisedFormCoversItsScreen();
};

namespace {

// A shown window with one button; counts its clicks.
struct Screen {
    QWidget window;
    // The window is the button's parent, so the button is destroyed with the Screen.
    LbButton* button = new LbButton(QStringLiteral("Start"), &window);
    int clicks = 0;

    Screen()
    {
        window.resize(200, 100);
        button->setGeometry(10, 10, 80, 30);
        QObject::connect(button, &QAbstractButton::clicked, [this] { ++clicks; });
        window.show();
    }
};

// Runs action once the event loop is running, i.e. inside showModal().
void inLoop(QObject* context, std::function<void()> action)
{
    // With a zero delay the action runs at the next pass of the event loop. Tying it to context
    // means it is not run if that object is destroyed first.
    QTimer::singleShot(0, context, std::move(action));
}

} // namespace

void TestModalForm::returnsResultAndHides()
{
    ModalForm form;
    bool visibleInLoop = false;
    bool flaggedInLoop = false;
    inLoop(&form, [&] {
        visibleInLoop = form.isVisible();
        flaggedInLoop = form.inModalLoop();
        form.setModalResult(5);
    });
    // Visibility and the loop flag are read inside the loop and checked afterwards. The result 5
    // is a plain number rather than a named result, and it is both returned and kept.
    QCOMPARE(form.showModal(), 5);
    QVERIFY(visibleInLoop);
    QVERIFY(flaggedInLoop);
    QVERIFY(!form.isVisible());
    QVERIFY(!form.inModalLoop());
    QCOMPARE(form.modalResult(), 5);
}

void TestModalForm::resultIsClearedWhenShown()
{
    ModalForm form;
    // A result left over from before must not end the loop at once: showModal resets it to mrNone,
    // as atStart shows.
    form.setModalResult(mrOk);
    int atStart = -1;
    inLoop(&form, [&] {
        atStart = form.modalResult();
        form.setModalResult(mrCancel);
    });
    QCOMPARE(form.showModal(), int(mrCancel));
    QCOMPARE(atStart, int(mrNone));
}

void TestModalForm::closingByFrameCancels()
{
    ModalForm form;
    // Closing the window while the loop runs ends it as a cancel.
    inLoop(&form, [&] { form.close(); });
    QCOMPARE(form.showModal(), int(mrCancel));
}

void TestModalForm::closeOutsideTheLoopCloses()
{
    ModalForm form;
    form.show();
    QVERIFY(form.close());
    QVERIFY(!form.isVisible());
    // Outside showModal, close() only hides the form and leaves the result at mrNone.
    QCOMPARE(form.modalResult(), int(mrNone));
}

// The loop sleeps in bounded waits of the timebase instead of spinning.
void TestModalForm::waitsThroughTheTimebase()
{
    FakeTimebase tb;
    ScopedTimebase scope(tb);
    ModalForm form;
    // The fake clock reaches 5000 ms only through the form's waits. Allowing 1 to 20 waits means
    // each wait averages at least 250 ms, so the loop does not spin.
    tb.after(5000, [&] { form.setModalResult(mrOk); });
    QCOMPARE(form.showModal(), int(mrOk));
    QCOMPARE(tb.nowMs(), 5000);
    QVERIFY(tb.waits() >= 1);
    QVERIFY(tb.waits() <= 20);
}

// A result set on the outer form while an inner one runs takes effect when
// control is back in the outer loop.
void TestModalForm::outerFormEndsOnlyAfterInnerLoop()
{
    ModalForm outer;
    int innerResult = -1;
    bool outerVisibleAfterInner = false;
    inLoop(&outer, [&] {
        ModalForm inner;
        inLoop(&inner, [&] {
            // The outer result is set while the inner loop runs. The inner loop returns mrCancel,
            // and the outer form stays visible until control is back in its own loop, where mrOk
            // ends it.
            outer.setModalResult(mrOk);
            inner.setModalResult(mrCancel);
        });
        innerResult = inner.showModal();
        outerVisibleAfterInner = outer.isVisible();
    });
    QCOMPARE(outer.showModal(), int(mrOk));
    QCOMPARE(innerResult, int(mrCancel));
    QVERIFY(outerVisibleAfterInner);
}

void TestModalForm::windowsBehindTakeNoInput()
{
    Screen behind;
    QVERIFY(QTest::qWaitForWindowExposed(&behind.window));
    ModalForm form;
    inLoop(&form, [&] {
        // Both the mouse click and the Space key sent to the button behind must produce no click
        // while the form is modal.
        QTest::mouseClick(behind.button, Qt::LeftButton);
        behind.button->setFocus();
        QTest::keyClick(behind.button, Qt::Key_Space);
        form.setModalResult(mrOk);
    });
    form.showModal();
    QCOMPARE(behind.clicks, 0);

    // Usable again once the form has closed.
    QTest::mouseClick(behind.button, Qt::LeftButton);
    QCOMPARE(behind.clicks, 1);
}

namespace {

// Presses a key on another window while it activates, as keys typed ahead
// arrive while a screen is still coming up; notes which window was active then.
class TypedAhead : public ModalForm {
public:
    explicit TypedAhead(QWindow* target)
        : m_target(target)
    {
    }
    QWidget* activeAtKey = nullptr;

protected:
    void onActivate() override
    {
        // The test expects the window behind to still be the active one here, and the F3 sent to
        // it must not trigger its shortcut. The result is set on a later pass, while the loop is
        // running.
        activeAtKey = QApplication::activeWindow();
        QTest::keyClick(m_target, Qt::Key_F3);
        QTimer::singleShot(0, this, [this] { setModalResult(mrOk); });
    }

private:
    QWindow* m_target;
};

} // namespace

void TestModalForm::keysTypedAheadRunNoShortcutBehind()
{
    Screen behind;
    int triggered = 0;
    auto* action = new QAction(&behind.window);
    action->setShortcut(QKeySequence(Qt::Key_F3));
    behind.window.addAction(action);
    QObject::connect(action, &QAction::triggered, [&] { ++triggered; });
    // The window behind is made active first, so an unblocked F3 would reach its shortcut.
    behind.window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&behind.window));

    TypedAhead form(behind.window.windowHandle());
    form.showModal();
    QCOMPARE(form.activeAtKey, &behind.window);
    QCOMPARE(triggered, 0);

    // The shortcut works again once the form has closed.
    QVERIFY(QTest::qWaitForWindowActive(&behind.window));
    QTest::keyClick(behind.window.windowHandle(), Qt::Key_F3);
    QCOMPARE(triggered, 1);
}

void TestModalForm::windowShownLaterStaysUsable()
{
    ModalForm form;
    int laterClicks = 0;
    inLoop(&form, [&] {
        // Like a search window opened over a modal screen.
        Screen later;
        QVERIFY(QTest::qWaitForWindowExposed(&later.window));
        QTest::mouseClick(later.button, Qt::LeftButton);
        laterClicks = later.clicks;
        form.setModalResult(mrOk);
    });
    form.showModal();
    QCOMPARE(laterClicks, 1);
}

void TestModalForm::previousWindowIsActiveAgain()
{
    Screen behind;
    QVERIFY(QTest::qWaitForWindowActive(&behind.window));
    ModalForm form;
    bool formWasActive = false;
    inLoop(&form, [&] {
        formWasActive = QTest::qWaitForWindowActive(&form);
        form.setModalResult(mrOk);
    });
    form.showModal();
    QVERIFY(formWasActive);
    // QTRY_COMPARE polls because giving activation back to the earlier window can take several
    // passes of the event loop after showModal returns.
    QTRY_COMPARE(QApplication::activeWindow(), &behind.window);
}

void TestModalForm::activatingAWindowBehindBringsFormBack()
{
    Screen behind;
    ModalForm form;
    bool behindWasActive = false;
    bool formActiveAgain = false;
    inLoop(&form, [&] {
        if (QTest::qWaitForWindowActive(&form)) {
            // This notes whether the window behind ever becomes the focus window, then waits up to
            // 5 s for the form to be active again. The connection is removed afterwards, so it
            // only watches this step.
            const auto watch = connect(qApp, &QGuiApplication::focusWindowChanged, &form, [&](QWindow* w) {
                behindWasActive |= w == behind.window.windowHandle();
            });
            behind.window.activateWindow();
            formActiveAgain = QTest::qWaitFor([&] {
                return behindWasActive && QApplication::activeWindow() == &form;
            }, 5000);
            disconnect(watch);
        }
        form.setModalResult(mrOk);
    });
    form.showModal();
    QVERIFY(behindWasActive);
    QVERIFY(formActiveAgain);
}

void TestModalForm::secondShowModalThrows()
{
    ModalForm form;
    bool threw = false;
    inLoop(&form, [&] {
        try {
            // This call runs while the form's own loop is already running. The expected
            // std::logic_error leaves that loop running, and the result set just after ends it.
            form.showModal();
        } catch (const std::logic_error&) {
            threw = true;
        }
        form.setModalResult(mrOk);
    });
    QCOMPARE(form.showModal(), int(mrOk));
    QVERIFY(threw);
}

void TestModalForm::formDeletedInLoopEndsIt()
{
    auto* form = new ModalForm;
    // The timer has no context object, so it fires anyway, and deleting the form inside its own
    // loop is expected to end showModal with mrCancel.
    QTimer::singleShot(0, [form] { delete form; });
    QCOMPARE(form->showModal(), int(mrCancel));
}

namespace {

// A form that notes its handlers, and whose activation may fail.
class HandledForm : public ModalForm {
public:
    QStringList calls;
    bool failActivation = false;

protected:
    void onShow() override
    {
        calls << (isVisible() ? QStringLiteral("show, visible") : QStringLiteral("show, hidden"));
        // The mrOk set here, before the form is visible, is expected not to end the loop; the
        // later mrCancel from inLoop is what showModal returns.
        setModalResult(mrOk);
    }
    void onActivate() override
    {
        calls << (isVisible() ? QStringLiteral("activate, visible") : QStringLiteral("activate, hidden"));
        if (failActivation)
            throw std::runtime_error("Attivazione fallita");
    }
};

} // namespace

void TestModalForm::showAndActivateRunInOrderAroundTheShowing()
{
    HandledForm form;
    inLoop(&form, [&] { form.setModalResult(mrCancel); });
    // The result set while showing does not end the loop.
    QCOMPARE(form.showModal(), int(mrCancel));
    // onShow runs while the form is still hidden, and onActivate runs once it is visible.
    QCOMPARE(form.calls, QStringList({"show, hidden", "activate, visible"}));
}

void TestModalForm::activationErrorLeavesShowModalAndHides()
{
    HandledForm form;
    form.failActivation = true;
    // An exception from onActivate propagates out of showModal, yet the form must end up hidden
    // and out of the modal loop.
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, form.showModal());
    QVERIFY(!form.isVisible());
    QVERIFY(!form.inModalLoop());
}

namespace {

// A maximised form that notes its size in its handlers and at each resize.
class MaximisedForm : public ModalForm {
public:
    MaximisedForm()
    {
        // 400 x 300 is the normal size. Asking for maximised here leaves that size in place until
        // the form is shown.
        resize(400, 300);
        setWindowState(Qt::WindowMaximized);
    }
    QList<QSize> atShow, atActivate, resized;

protected:
    void onShow() override { atShow << size(); }
    void onActivate() override { atActivate << size(); }
    // Every resize is recorded in order, so the first one can be checked to go straight to the
    // screen size.
    void resizeEvent(QResizeEvent* event) override
    {
        resized << event->size();
        ModalForm::resizeEvent(event);
    }
};

} // namespace

// Without a window manager nobody maximises a window: the form takes the
// screen itself, once its show handler has run and before it is on screen.
void TestModalForm::maximisedFormFillsTheScreenAfterItsShowHandler()
{
    MaximisedForm form;
    const QSize screen = form.screen()->availableGeometry().size();
    // If the screen were already 400 x 300, the recorded sizes could not tell the handlers apart.
    QVERIFY(screen != QSize(400, 300));
    inLoop(&form, [&] { form.setModalResult(mrOk); });
    form.showModal();
    QCOMPARE(form.atShow, QList<QSize>{QSize(400, 300)});
    // onShow sees 400 x 300, onActivate sees the available screen size, and the first resize goes
    // straight to that screen size.
    QCOMPARE(form.atActivate, QList<QSize>{screen});
    QVERIFY(!form.resized.isEmpty());
    QCOMPARE(form.resized.first(), screen);
    QVERIFY(form.windowState() & Qt::WindowMaximized);
}

// The size a form has when it is first shown, before any window manager acts.
class SizeAtShow : public ModalForm {
public:
    QSize atShow;

protected:
    void showEvent(QShowEvent* event) override
    {
        // A default QSize is invalid and counts as empty, so only the first showEvent records a
        // size.
        if (atShow.isEmpty())
            atShow = size();
        ModalForm::showEvent(event);
    }
};

void TestModalForm::maximisedFormCoversItsScreen()
{
    SizeAtShow form;
    form.resize(300, 200);
    form.setWindowState(Qt::WindowMaximized);
    inLoop(&form, [&] { form.setModalResult(mrOk); });
    form.showModal();
    // The maximised size must already be in place at the first show event, before the form
    // appears.
    QCOMPARE(form.atShow, form.screen()->availableGeometry().size());
}

QTEST_MAIN(TestModalForm)
#include "tst_ModalForm.moc"
