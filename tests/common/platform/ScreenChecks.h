#pragma once

// Checks and pictures shared by the screens' scaling tests.
#include "LampButton.h"
#include "LbButton.h"
#include "LbStaticText.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOption>
#include <QTableView>
#include <QTest>
#include <QWidget>
#include <algorithm>

// The named controls of a window, without the parts a combo box or a
// scroll area makes for itself.
inline QList<QWidget*> controlsOf(QWidget& form)
{
    QList<QWidget*> controls;
    for (QWidget* w : form.findChildren<QWidget*>()) {
        if (w->isWindow() || w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_")))
            continue;
        bool inComposite = false;
        for (QWidget* p = w->parentWidget(); p && p != &form; p = p->parentWidget())
            inComposite = inComposite || qobject_cast<QComboBox*>(p) || qobject_cast<QAbstractScrollArea*>(p);
        if (!inComposite)
            controls << w;
    }
    return controls;
}

namespace screen_checks {

// The text needs no more than the area, drawn with flags in the font.
inline bool fits(const QFont& font, const QRect& area, int flags, const QString& text)
{
    if (text.isEmpty())
        return true;
    const QRect needed = QFontMetrics(font).boundingRect(area, flags, text);
    return needed.width() <= area.width() && needed.height() <= area.height();
}

inline QString where(const QWidget* control)
{
    return QStringLiteral("%1 (%2x%3)").arg(control->objectName()).arg(control->width()).arg(control->height());
}

inline QString cut(const QWidget* control, const QString& text, int needed, int room)
{
    return QStringLiteral("%1 cuts \"%2\": %3 px wide in %4").arg(where(control), text).arg(needed).arg(room);
}

// The width a line edit leaves its text: inside its frame and text margins,
// less the 2 px it keeps clear on either side.
inline int textRoom(const QLineEdit* edit)
{
    const int frame = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit) : 0;
    const QMargins margins = edit->textMargins();
    return edit->width() - 2 * frame - margins.left() - margins.right() - 4;
}

// The width a line edit needs for text: its advance and the cursor's pixel.
inline int textNeed(const QLineEdit* edit, const QString& text)
{
    return edit->fontMetrics().horizontalAdvance(text) + 1;
}

// A field that reaches across its window: three quarters of its width or more.
inline bool acrossItsWindow(const QWidget* control)
{
    return control->width() * 4 >= control->window()->width() * 3;
}

// An editable field shows its whole text. Only a field that reaches across its
// window may show part of a text that its window is too narrow for, and then
// its tooltip holds the whole text.
inline void checkEditable(const QWidget* control, const QLineEdit* edit, QStringList& faults)
{
    const QString text = edit->text();
    const int need = textNeed(edit, text);
    const int room = textRoom(edit);
    if (need > room) {
        if (!acrossItsWindow(control))
            faults << cut(control, text, need, room);
        else if (control->toolTip() != text && edit->toolTip() != text)
            faults << cut(control, text, need, room) + QStringLiteral(" and its tooltip does not hold it");
    }
    if (edit->fontMetrics().height() > edit->height() - 2)
        faults << where(control) + QStringLiteral(" is lower than its font");
}

// The width an item needs in its view, by the view's own delegate (the
// delegate of a menu-like list takes the text's size as its contents).
inline int itemNeed(const QAbstractItemView* view, const QModelIndex& index)
{
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.font = view->font();
    option.fontMetrics = QFontMetrics(option.font);
    option.rect = QRect(QPoint(0, 0), option.fontMetrics.size(Qt::TextSingleLine, index.data().toString()));
    option.decorationSize = view->iconSize().isValid() ? view->iconSize() : QSize(16, 16);
    return view->itemDelegateForIndex(index)->sizeHint(option, index).width();
}

// While it lives, the offscreen platform's notes that a popup cannot be
// raised or grab the keyboard are not printed; every other message is.
class QuietPopups {
public:
    QuietPopups() { previous() = qInstallMessageHandler(&QuietPopups::handle); }
    ~QuietPopups() { qInstallMessageHandler(previous()); }
    QuietPopups(const QuietPopups&) = delete;
    QuietPopups& operator=(const QuietPopups&) = delete;

private:
    static QtMessageHandler& previous()
    {
        static QtMessageHandler handler = nullptr;
        return handler;
    }
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        if (text.startsWith(QLatin1String("This plugin does not support")))
            return;
        if (previous())
            previous()(type, context, text);
    }
};

// A combo box: what it shows fits its field (every item, when the operator
// can only pick one), and its list, opened, shows every item whole.
inline void checkComboBox(QComboBox* box, QStringList& faults)
{
    QStringList shown{box->currentText()};
    const bool pickOnly = !box->isEditable() || box->lineEdit()->isReadOnly();
    if (pickOnly)
        for (int i = 0; i < box->count(); ++i)
            shown << box->itemText(i);
    if (const QLineEdit* edit = box->lineEdit()) {
        if (!pickOnly) {
            checkEditable(box, edit, faults);
        } else {
            for (const QString& text : shown)
                if (textNeed(edit, text) > textRoom(edit))
                    faults << cut(box, text, textNeed(edit, text), textRoom(edit));
        }
    } else {
        QStyleOptionComboBox option;
        option.initFrom(box);
        option.editable = false;
        option.frame = box->hasFrame();
        const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
        const QRect area = field.adjusted(1, 0, -1, 0);
        for (const QString& text : shown)
            if (!fits(box->font(), area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text))
                faults << cut(box, text, box->fontMetrics().horizontalAdvance(text), area.width());
    }

    if (box->count() == 0)
        return;
    const QuietPopups quiet;
    box->showPopup();
    QAbstractItemView* list = box->view();
    const int room = list->viewport()->width();
    for (int i = 0; i < box->count(); ++i) {
        const QModelIndex index = box->model()->index(i, box->modelColumn(), box->rootModelIndex());
        if (const int need = itemNeed(list, index); need > room)
            faults << QStringLiteral("the list of ") + cut(box, box->itemText(i), need, room);
    }
    box->hidePopup();
}

// A grid: every cell and header of its columns.
inline void checkGrid(const QTableView* grid, QStringList& faults)
{
    const QAbstractItemModel* model = grid->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        for (int column = 0; column < model->columnCount(); ++column) {
            const QModelIndex index = model->index(row, column);
            const QString text = index.data().toString();
            if (text.isEmpty() || grid->isColumnHidden(column))
                continue;
            const int need = itemNeed(grid, index);
            if (need > grid->columnWidth(column))
                faults << QStringLiteral("a cell of ") + cut(grid, text, need, grid->columnWidth(column));
            if (grid->fontMetrics().height() > grid->rowHeight(row))
                faults << QStringLiteral("row %1 of %2 is lower than its font").arg(row).arg(where(grid));
        }
    }
    const QHeaderView* header = grid->horizontalHeader();
    if (header->isHidden())
        return;
    const int margin = header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
    for (int column = 0; column < model->columnCount(); ++column) {
        const QString text = model->headerData(column, Qt::Horizontal).toString();
        const QRect area(0, 0, header->sectionSize(column) - 2 * margin, header->height() - 2);
        if (!grid->isColumnHidden(column) && !fits(header->font(), area, Qt::AlignCenter, text))
            faults << QStringLiteral("the header of ") + cut(grid, text, header->fontMetrics().horizontalAdvance(text),
                                                              area.width());
    }
}

inline void checkButtonText(const QAbstractButton* button, QStyle::SubElement contents, QStringList& faults)
{
    QStyleOptionButton option;
    option.initFrom(button);
    option.text = button->text();
    option.icon = button->icon();
    option.iconSize = button->iconSize();
    const QRect area = button->style()->subElementRect(contents, &option, button);
    if (!fits(button->font(), area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, button->text()))
        faults << cut(button, button->text(), button->fontMetrics().horizontalAdvance(button->text()), area.width());
}

inline void checkGroupTitle(const QGroupBox* box, QStringList& faults)
{
    QStyleOptionGroupBox option;
    option.initFrom(box);
    option.text = box->title();
    option.lineWidth = 1;
    option.textAlignment = box->alignment();
    option.subControls = QStyle::SC_GroupBoxFrame | QStyle::SC_GroupBoxLabel;
    const QRect label = box->style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, box);
    if (label.right() >= box->width())
        faults << cut(box, box->title(), label.width(), box->width() - label.left());
}

// The text of one control, by its kind.
inline void checkText(QWidget* control, QStringList& faults)
{
    if (const auto* text = qobject_cast<const LbStaticText*>(control)) {
        // One that resizes its text draws it smaller when it does not fit.
        if (!text->autoResizeText() && !fits(text->font(), text->captionArea(), text->textFlags(), text->caption()))
            faults << cut(control, text->caption(), text->fontMetrics().horizontalAdvance(text->caption()),
                          text->captionArea().width());
    } else if (const auto* button = qobject_cast<const LbButton*>(control)) {
        if (!fits(button->font(), button->captionArea(), button->textFlags(), button->text()))
            faults << cut(control, button->text(), button->fontMetrics().horizontalAdvance(button->text()),
                          button->captionArea().width());
    } else if (const auto* lamp = qobject_cast<const LampButton*>(control)) {
        if (!fits(lamp->font(), lamp->captionArea(), Qt::AlignLeft | Qt::AlignVCenter, lamp->caption()))
            faults << cut(control, lamp->caption(), lamp->fontMetrics().horizontalAdvance(lamp->caption()),
                          lamp->captionArea().width());
    } else if (const auto* check = qobject_cast<const QCheckBox*>(control)) {
        checkButtonText(check, QStyle::SE_CheckBoxContents, faults);
    } else if (const auto* radio = qobject_cast<const QRadioButton*>(control)) {
        checkButtonText(radio, QStyle::SE_RadioButtonContents, faults);
    } else if (const auto* label = qobject_cast<const QLabel*>(control)) {
        const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : Qt::TextSingleLine);
        const QRect area = label->contentsRect().adjusted(label->margin(), label->margin(), -label->margin(),
                                                          -label->margin());
        if (label->textFormat() != Qt::RichText && !fits(label->font(), area, flags, label->text()))
            faults << cut(control, label->text(), label->fontMetrics().horizontalAdvance(label->text()), area.width());
    } else if (const auto* group = qobject_cast<const QGroupBox*>(control)) {
        checkGroupTitle(group, faults);
    } else if (auto* box = qobject_cast<QComboBox*>(control)) {
        checkComboBox(box, faults);
    } else if (const auto* edit = qobject_cast<const QLineEdit*>(control)) {
        checkEditable(control, edit, faults);
    } else if (const auto* grid = qobject_cast<const QTableView*>(control)) {
        checkGrid(grid, faults);
    }
}

} // namespace screen_checks

// What an operator would find wrong on a window, one line a fault: a control
// that lies outside its parent or its window, or a text that is not shown
// whole, its font's width of it being more than its control gives it
// (labels, check boxes, buttons, the items of lists and grids, what a combo
// box shows). A field the operator types in shows its whole text; one that
// reaches across its window may show part of a longer text when its tooltip
// holds it. Only the controls the window shows count; each combo box's list is
// opened and closed again.
inline QStringList layoutFaults(QWidget& window)
{
    QStringList faults;
    for (QWidget* c : controlsOf(window)) {
        if (!c->isVisibleTo(&window))
            continue;
        const QRect inWindow(c->mapTo(&window, QPoint(0, 0)), c->size());
        if (!c->parentWidget()->rect().contains(c->geometry()) || !window.rect().contains(inWindow))
            faults << QStringLiteral("%1 at %2,%3 lies outside %4 or its window")
                          .arg(screen_checks::where(c))
                          .arg(inWindow.x())
                          .arg(inWindow.y())
                          .arg(c->parentWidget()->objectName());
        screen_checks::checkText(c, faults);
    }
    return faults;
}

// "screens-pictures" beside the test program, where a reviewer finds the pictures.
inline QString picturesFolder()
{
    return QCoreApplication::applicationDirPath() + QLatin1String("/screens-pictures");
}

// Saves a picture as name + ".png" in picturesFolder().
inline void savePicture(const QImage& picture, const QString& name)
{
    QVERIFY(QDir().mkpath(picturesFolder()));
    QVERIFY(!picture.isNull());
    const QString file = picturesFolder() + QLatin1Char('/') + name + QLatin1String(".png");
    QVERIFY(picture.save(file));
    qInfo("picture: %s", qPrintable(file));
}

// A picture of the window with the box's open list drawn under the box, where
// a station's screen shows it: the test's screen may be narrower than the
// window and move the list elsewhere.
inline QImage withOpenList(QWidget& form, QComboBox* box)
{
    QImage picture = form.grab().toImage();
    QWidget* list = box->view()->window();
    const QPoint under = box->mapTo(&form, QPoint(0, box->height()));
    QPainter(&picture).drawPixmap(QPoint(std::min(under.x(), form.width() - list->width()), under.y()), list->grab());
    return picture;
}

// Saves a picture of the window as name + ".png" in picturesFolder().
inline void savePicture(QWidget& form, const QString& name)
{
    savePicture(form.grab().toImage(), name);
}
