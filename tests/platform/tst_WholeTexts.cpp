#include "WholeTexts.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>
#include <QLineEdit>
#include <QtTest>

class TestWholeTexts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void listOpensAsWideAsItsLongestItem_data();
    void listOpensAsWideAsItsLongestItem();
    void listFollowsNewItemsAndFont();
    void textSetByCodeShowsItsStart();
    void typedTextStaysWhereItIsTyped();
    void aFormsBoxesAndFields();
};

namespace {

const QString kLongPath = QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART-if00-port0");

QFont pixels(int px)
{
    QFont f;
    f.setPixelSize(px);
    return f;
}

// Opens the box's list and tells whether every item has room in it.
bool everyItemHasRoom(QComboBox& box)
{
    box.showPopup();
    QAbstractItemView* list = box.view();
    bool room = list->isVisible();
    for (int i = 0; i < box.count(); ++i)
        room = room && list->fontMetrics().horizontalAdvance(box.itemText(i)) < list->viewport()->width();
    box.hidePopup();
    return room;
}

} // namespace

void TestWholeTexts::listOpensAsWideAsItsLongestItem_data()
{
    QTest::addColumn<bool>("readOnly");
    QTest::newRow("pick only, a read-only field") << true;
    QTest::newRow("typing allowed") << false;
}

// A box much narrower than its items opens a list they fit in, neither cut
// nor elided. (A box without a field already opens a list as wide.)
void TestWholeTexts::listOpensAsWideAsItsLongestItem()
{
    QFETCH(bool, readOnly);
    QWidget form;
    form.resize(700, 300);
    QComboBox box(&form);
    box.setEditable(true);
    box.lineEdit()->setReadOnly(readOnly);
    box.setFont(pixels(15));
    box.setGeometry(10, 10, 120, 28);
    box.addItems({QStringLiteral("/dev/ttyS0"), kLongPath});
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QVERIFY(!everyItemHasRoom(box));
    fitListToItems(&box);
    QVERIFY(everyItemHasRoom(box));
}

void TestWholeTexts::listFollowsNewItemsAndFont()
{
    QWidget form;
    form.resize(700, 300);
    QComboBox box(&form);
    box.setGeometry(10, 10, 120, 28);
    box.setFont(pixels(12));
    box.addItem(QStringLiteral("TEXA"));
    fitListToItems(&box);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    box.addItem(kLongPath);
    QVERIFY(everyItemHasRoom(box));
    box.setFont(pixels(18));
    QVERIFY(everyItemHasRoom(box));
}

void TestWholeTexts::textSetByCodeShowsItsStart()
{
    QWidget form;
    auto* edit = new QLineEdit(&form);
    auto* other = new QLineEdit(&form);
    edit->setGeometry(0, 0, 100, 28);
    other->setGeometry(0, 40, 100, 28);
    showSetTextFromItsStart(edit);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    other->setFocus();
    edit->setText(kLongPath);
    QCOMPARE(edit->cursorPosition(), 0);
    // The start of the path is what the field draws: its first character at its left.
    QVERIFY(edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x() < edit->width() / 4);
    // In the field, the operator's cursor is left where the text puts it.
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    edit->setText(QStringLiteral("/srv"));
    QCOMPARE(edit->cursorPosition(), 4);
    // A field the operator cannot type in (a pick-only box's) has no cursor of
    // the operator's: a text picked into it shows its start, focus or not.
    edit->setReadOnly(true);
    edit->setText(kLongPath);
    QCOMPARE(edit->cursorPosition(), 0);
}

// Typing, into a field with or without the keyboard, goes on where it is.
void TestWholeTexts::typedTextStaysWhereItIsTyped()
{
    QLineEdit edit;
    showSetTextFromItsStart(&edit);
    edit.setText(QStringLiteral("/srv"));
    QCOMPARE(edit.cursorPosition(), 0);
    edit.end(false);
    QTest::keyClicks(&edit, QStringLiteral("/kestrova"));
    QCoreApplication::processEvents();
    QTest::keyClicks(&edit, QStringLiteral("/MCTCNET"));
    QCoreApplication::processEvents();
    QCOMPARE(edit.text(), QStringLiteral("/srv/kestrova/MCTCNET"));
    QCOMPARE(edit.cursorPosition(), int(edit.text().size()));
}

void TestWholeTexts::aFormsBoxesAndFields()
{
    QWidget form;
    auto* box = new QComboBox(&form);
    box->setEditable(true);
    auto* edit = new QLineEdit(&form);
    showTextsWhole(&form);
    showTextsWhole(&form);   // twice does no more than once
    box->addItem(kLongPath);
    QVERIFY(box->view()->minimumWidth() > QFontMetrics(box->font()).horizontalAdvance(kLongPath));
    edit->setText(kLongPath);
    box->setEditText(kLongPath + QLatin1Char('1'));
    QCOMPARE(edit->cursorPosition(), 0);
    QCOMPARE(box->lineEdit()->cursorPosition(), 0);
    QCOMPARE(edit->findChildren<QObject*>().size(), QLineEdit().findChildren<QObject*>().size() + 1);
}

QTEST_MAIN(TestWholeTexts)
#include "tst_WholeTexts.moc"
