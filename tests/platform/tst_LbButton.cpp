/*
 * Tests LbButton clicks made by code, by meta-object call, by shortcut, by mouse and by Space, and
 * how a click hands the button's modal result to the ModalForm holding it. It also checks the BGR
 * colour conversion, the properties that form descriptions set by name, LbStaticText's
 * double-click signal, and that fitting text leaves the widget's font alone. Each click test
 * builds a Fixture, whose panel sits between the form and the button so that a state can hide or
 * disable either one.
 */
#include "LbButton.h"
#include "LbStaticText.h"
#include "ModalForm.h"

#include <QShortcut>
#include <QtTest>

class TestLbButton : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void clickByCodeFollowsOwnFlags_data();
    void clickByCodeFollowsOwnFlags();
    void shortcutFollowsOwnFlags_data();
    void shortcutFollowsOwnFlags();
    void mouseAndSpaceClick();
    void modalResultIsSetBeforeHandlers();
    void zeroModalResultLeavesForm();
    void buttonOutsideAFormStillClicks();
    void colourFromBgr();
    void staticTextFormProperties();
    void staticTextDoubleClick();
    void autoResizeLeavesFontAlone();
};

namespace {

// A form with a panel holding one button of modal result 1; counts the clicks.
struct Fixture {
    ModalForm form;
    QWidget* panel = new QWidget(&form);
    LbButton* button = new LbButton(QStringLiteral("Start"), panel);
    int clicks = 0;

    Fixture()
    {
        form.resize(200, 100);
        panel->setGeometry(0, 0, 200, 100);
        button->setGeometry(10, 10, 80, 30);
        button->setModalResult(mrOk);
        QObject::connect(button, &QAbstractButton::clicked, [this] { ++clicks; });
    }

    void apply(const QString& state)
    {
        if (state.contains(QLatin1String("button hidden")))
            button->hide();
        if (state.contains(QLatin1String("button disabled")))
            button->setEnabled(false);
        if (state.contains(QLatin1String("panel hidden")))
            panel->hide();
        if (state.contains(QLatin1String("panel disabled")))
            panel->setEnabled(false);
    }
};

// Shared by both data functions: only the button's own hidden or disabled state is expected to
// stop a click, while hiding or disabling the panel around it still lets the click run.
void addStateRows()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("runs");
    QTest::newRow("plain") << "" << true;
    QTest::newRow("button hidden") << "button hidden" << false;
    QTest::newRow("button disabled") << "button disabled" << false;
    QTest::newRow("panel hidden") << "panel hidden" << true;
    QTest::newRow("panel disabled") << "panel disabled" << true;
    QTest::newRow("both hidden") << "button hidden, panel hidden" << false;
}

} // namespace

void TestLbButton::clickByCodeFollowsOwnFlags_data()
{
    addStateRows();
}

void TestLbButton::clickByCodeFollowsOwnFlags()
{
    QFETCH(QString, state);
    QFETCH(bool, runs);
    Fixture f;
    f.apply(state);

    f.button->click();
    QCOMPARE(f.clicks, runs ? 1 : 0);
    // A click that runs passes mrOk to the form before click() returns; one that does not run
    // leaves the form at mrNone.
    QCOMPARE(f.form.modalResult(), runs ? int(mrOk) : int(mrNone));

    // Through the meta-object (as a connection by name would) it is the same click.
    QMetaObject::invokeMethod(f.button, "click");
    QCOMPARE(f.clicks, runs ? 2 : 0);
}

void TestLbButton::shortcutFollowsOwnFlags_data()
{
    addStateRows();
}

// A screen's key shortcut clicks the button by code.
void TestLbButton::shortcutFollowsOwnFlags()
{
    QFETCH(QString, state);
    QFETCH(bool, runs);
    Fixture f;
    auto* f5 = new QShortcut(QKeySequence(Qt::Key_F5), &f.form);
    connect(f5, &QShortcut::activated, f.button, &LbButton::click);
    f.form.show();
    // The form must be the active window for the F5 key event to reach the shortcut.
    QVERIFY(QTest::qWaitForWindowActive(&f.form));
    f.apply(state);

    QTest::keyClick(f.form.windowHandle(), Qt::Key_F5);
    QCOMPARE(f.clicks, runs ? 1 : 0);
}

void TestLbButton::mouseAndSpaceClick()
{
    Fixture f;
    f.form.show();
    QVERIFY(QTest::qWaitForWindowActive(&f.form));

    QTest::mouseClick(f.button, Qt::LeftButton);
    QCOMPARE(f.clicks, 1);

    f.button->setFocus();
    QTest::keyClick(f.form.windowHandle(), Qt::Key_Space);
    QCOMPARE(f.clicks, 2);

    // Once the button is disabled, neither the mouse nor Space adds a click, so the count stays at
    // 2.
    f.button->setEnabled(false);
    QTest::mouseClick(f.button, Qt::LeftButton);
    QTest::keyClick(f.form.windowHandle(), Qt::Key_Space);
    QCOMPARE(f.clicks, 2);
}

void TestLbButton::modalResultIsSetBeforeHandlers()
{
    Fixture f;
    f.button->setModalResult(mrCancel);
    int seen = -1;
    // Connected after the fixture's counter, this handler reads the form's result inside the
    // clicked signal, so it sees mrCancel only if the result is set before clicked is emitted.
    connect(f.button, &QAbstractButton::clicked, &f.form, [&] { seen = f.form.modalResult(); });
    f.button->click();
    QCOMPARE(seen, int(mrCancel));
}

void TestLbButton::zeroModalResultLeavesForm()
{
    Fixture f;
    f.button->setModalResult(mrNone);
    // A button whose result is mrNone must not overwrite a result the form already holds.
    f.form.setModalResult(mrCancel);
    f.button->click();
    QCOMPARE(f.clicks, 1);
    QCOMPARE(f.form.modalResult(), int(mrCancel));
}

void TestLbButton::buttonOutsideAFormStillClicks()
{
    QWidget window;
    // A plain QWidget parent has no modal result to take, yet the click must still emit clicked.
    auto* b = new LbButton(&window);
    b->setModalResult(mrOk);
    int clicks = 0;
    connect(b, &QAbstractButton::clicked, &window, [&clicks] { ++clicks; });
    b->click();
    QCOMPARE(clicks, 1);
}

void TestLbButton::colourFromBgr()
{
    // The integer holds blue in its high byte and red in its low one: 6711039 is 0x6666FF, giving
    // red 255, green 102 and blue 102; 47360 is 0xB900, giving green 185; 0x400000 gives blue 64.
    QCOMPARE(fromTColor(6711039), QColor(255, 102, 102));
    QCOMPARE(fromTColor(47360), QColor(0, 185, 0));
    QCOMPARE(fromTColor(0x400000), QColor(0, 0, 64));
}

// Form descriptions set these by name.
void TestLbButton::staticTextFormProperties()
{
    LbStaticText label;
    // setProperty returns true only for a declared property, so each check proves the name exists
    // as well as its value.
    QVERIFY(label.setProperty("caption", QStringLiteral("Premere START o F5 per iniziare")));
    QVERIFY(label.setProperty("color", QColor(Qt::white)));
    QVERIFY(label.setProperty("fontColor", QColor(Qt::red)));
    QVERIFY(label.setProperty("style", int(LbStaticText::Modern)));
    QVERIFY(label.setProperty("autoResizeText", true));
    QCOMPARE(label.caption(), QStringLiteral("Premere START o F5 per iniziare"));
    QCOMPARE(label.color(), QColor(Qt::white));
    QCOMPARE(label.fontColor(), QColor(Qt::red));
    QCOMPARE(label.style(), LbStaticText::Modern);
    QVERIFY(label.autoResizeText());

    LbButton button;
    QVERIFY(button.setProperty("modalResult", 2));
    QVERIFY(button.setProperty("lightColor", QColor(Qt::yellow)));
    QCOMPARE(button.modalResult(), 2);
    QCOMPARE(button.lightColor(), QColor(Qt::yellow));
}

void TestLbButton::staticTextDoubleClick()
{
    QWidget window;
    auto* label = new LbStaticText(&window);
    label->setGeometry(0, 0, 100, 40);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QSignalSpy spy(label, &LbStaticText::doubleClicked);
    QTest::mouseDClick(label, Qt::LeftButton);
    QCOMPARE(spy.count(), 1);
}

void TestLbButton::autoResizeLeavesFontAlone()
{
    LbStaticText label;
    label.resize(60, 20);
    QFont f = label.font();
    f.setPixelSize(40);
    label.setFont(f);
    label.setCaption(QStringLiteral("Connessione opacimetro in corso..."));
    label.setAutoResizeText(true);
    // The grab forces a paint, in which the text is fitted to 60 x 20; the widget's own font must
    // still be 40 pixels afterwards.
    label.grab();   // paints
    QCOMPARE(label.font().pixelSize(), 40);
}

QTEST_MAIN(TestLbButton)
#include "tst_LbButton.moc"
