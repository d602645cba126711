#include "LbButton.h"
#include "ModalForm.h"
#include "Prompter.h"

#include <QtTest>
#include <functional>

class TestPrompter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void handlerAnswersAndSeesRequest();
    void handlersNestAndRestore();
    void realBoxOverAModalForm();
    void keyboardGoesBackToTheWindowBehindTheBox();
    void keyboardGoesToAWindowOnScreenWhenNoneHadIt();
};

void TestPrompter::handlerAnswersAndSeesRequest()
{
    PromptRequest seen;
    ScopedPromptHandler answer([&seen](const PromptRequest& r) {
        seen = r;
        return QMessageBox::No;
    });
    PromptRequest request;
    request.text = QStringLiteral("Vuoi salvare?");
    request.caption = QStringLiteral("Kestrova");
    request.buttons = QMessageBox::Yes | QMessageBox::No;
    QCOMPARE(prompt(request), QMessageBox::No);
    QCOMPARE(seen.text, request.text);
    QCOMPARE(seen.caption, request.caption);
    QCOMPARE(seen.buttons, request.buttons);

    showMessage(QStringLiteral("Nessun Contagiri configurato"));
    QCOMPARE(seen.text, QStringLiteral("Nessun Contagiri configurato"));
    QCOMPARE(seen.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
}

void TestPrompter::handlersNestAndRestore()
{
    QStringList log;
    ScopedPromptHandler outer([&log](const PromptRequest& r) { log << "outer " + r.text; return QMessageBox::Ok; });
    {
        ScopedPromptHandler inner([&log](const PromptRequest& r) { log << "inner " + r.text; return QMessageBox::Ok; });
        showMessage(QStringLiteral("a"));
    }
    showMessage(QStringLiteral("b"));
    QCOMPARE(log, (QStringList{"inner a", "outer b"}));
}

namespace {

// Once the event loop runs (inside the prompt): waits, bounded, for a message
// box to be the active modal widget, notes that in `shown`, lets `whileShown`
// act on it and clicks OK. A box still open after that is closed, so the
// prompt returns on every path and the checks after it fail instead of hanging.
void answerTheBoxLater(QObject* context, bool& shown, std::function<void(QMessageBox&)> whileShown = {})
{
    QTimer::singleShot(0, context, [&shown, whileShown] {
        QMessageBox* box = nullptr;
        shown = QTest::qWaitFor(
            [&box] { return (box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) != nullptr; },
            5000);
        if (shown) {
            if (whileShown)
                whileShown(*box);
            box->button(QMessageBox::Ok)->click();
        }
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* open = qobject_cast<QMessageBox*>(w); open && open->isVisible())
                open->reject();
        }
    });
}

} // namespace

// A real message box opened from a button of a modal form can be answered,
// and the form carries on afterwards.
void TestPrompter::realBoxOverAModalForm()
{
    ModalForm form;
    auto* button = new LbButton(QStringLiteral("Start"), &form);
    bool shown = false;
    QString shownText;
    connect(button, &QAbstractButton::clicked, &form, [&] {
        answerTheBoxLater(&form, shown, [&shownText](QMessageBox& box) { shownText = box.text(); });
        showMessage(QStringLiteral("Nessun Opacimetro configurato"), &form);
        form.setModalResult(mrOk);
    });
    QTimer::singleShot(0, &form, [button] { button->click(); });
    QCOMPARE(form.showModal(), int(mrOk));
    QVERIFY2(shown, "no message box came up");
    QCOMPARE(shownText, QStringLiteral("Nessun Opacimetro configurato"));
}

// Without a window manager nothing hands the keyboard back when a box goes:
// the window that had it before takes it back itself.
void TestPrompter::keyboardGoesBackToTheWindowBehindTheBox()
{
    QWidget screen;
    screen.setWindowTitle(QStringLiteral("screen"));
    screen.show();
    screen.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&screen));
    QWidget elsewhere;   // where the keyboard lands once the box has gone
    bool shown = false;
    bool keyboardWentElsewhere = false;
    answerTheBoxLater(&screen, shown, [&](QMessageBox&) {
        elsewhere.show();
        elsewhere.activateWindow();
        keyboardWentElsewhere = QTest::qWaitFor([&] { return QApplication::activeWindow() == &elsewhere; }, 5000);
    });
    showMessage(QStringLiteral("Dati Ricevuti"), &screen);
    QVERIFY2(shown, "no message box came up");
    QVERIFY(keyboardWentElsewhere);
    QVERIFY(QTest::qWaitForWindowActive(&screen));
}

// A box shown before any window had the keyboard (an error at the start-up):
// once it has gone, a window of the program on screen takes the keyboard.
void TestPrompter::keyboardGoesToAWindowOnScreenWhenNoneHadIt()
{
    QWidget screen;
    screen.show();
    QVERIFY(QTest::qWaitForWindowExposed(&screen));
    QApplication::setActiveWindow(nullptr);
    bool shown = false;
    answerTheBoxLater(&screen, shown);
    PromptRequest request;
    request.text = QStringLiteral("Database non trovato");
    prompt(request);
    QVERIFY2(shown, "no message box came up");
    QVERIFY(QTest::qWaitForWindowActive(&screen));
}

QTEST_MAIN(TestPrompter)
#include "tst_Prompter.moc"
