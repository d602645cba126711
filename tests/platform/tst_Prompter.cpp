#include "LbButton.h"
#include "ModalForm.h"
#include "Prompter.h"

#include <QtTest>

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

// A real message box opened from a button of a modal form can be answered,
// and the form carries on afterwards.
void TestPrompter::realBoxOverAModalForm()
{
    ModalForm form;
    auto* button = new LbButton(QStringLiteral("Start"), &form);
    QString shownText;
    connect(button, &QAbstractButton::clicked, &form, [&] {
        QTimer::singleShot(0, &form, [&] {
            QMessageBox* box = nullptr;
            const auto boxShown = [&box] {
                box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
                return box != nullptr;
            };
            if (QTest::qWaitFor(boxShown, 5000)) {
                shownText = box->text();
                box->button(QMessageBox::Ok)->click();
            }
        });
        showMessage(QStringLiteral("Nessun Opacimetro configurato"), &form);
        form.setModalResult(mrOk);
    });
    QTimer::singleShot(0, &form, [button] { button->click(); });
    QCOMPARE(form.showModal(), int(mrOk));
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
    QTimer::singleShot(0, &screen, [&] {
        QMessageBox* box = nullptr;
        if (!QTest::qWaitFor([&box] { return (box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())); },
                             5000))
            return;
        elsewhere.show();
        elsewhere.activateWindow();
        QTest::qWaitFor([&] { return QApplication::activeWindow() == &elsewhere; }, 5000);
        box->button(QMessageBox::Ok)->click();
    });
    showMessage(QStringLiteral("Dati Ricevuti"), &screen);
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
    QTimer::singleShot(0, &screen, [&] {
        QMessageBox* box = nullptr;
        if (QTest::qWaitFor([&box] { return (box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())); },
                            5000))
            box->button(QMessageBox::Ok)->click();
    });
    PromptRequest request;
    request.text = QStringLiteral("Database non trovato");
    prompt(request);
    QVERIFY(QTest::qWaitForWindowActive(&screen));
}

QTEST_MAIN(TestPrompter)
#include "tst_Prompter.moc"
