#include "WholeTexts.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QFontMetricsF>
#include <QFrame>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <algorithm>
#include <cmath>
#include <utility>

namespace {

const QString kListKeeper = QStringLiteral("qt_listWidthKeeper");
const QString kStartKeeper = QStringLiteral("qt_startKeeper");

// The width the widest item of a box's list needs, by the list's own delegate.
int widestItem(const QComboBox* box)
{
    const QAbstractItemView* list = box->view();
    const QAbstractItemModel* model = box->model();
    QStyleOptionViewItem option;
    option.initFrom(list);
    // The list takes the box's font when the box's changes; this runs first.
    option.font = box->font();
    option.fontMetrics = QFontMetrics(option.font);
    option.decorationSize = list->iconSize().isValid() ? list->iconSize() : QSize(16, 16);
    int widest = 0;
    for (int row = 0; row < model->rowCount(box->rootModelIndex()); ++row) {
        const QModelIndex index = model->index(row, box->modelColumn(), box->rootModelIndex());
        // A menu-like list's delegate takes the text's size as its contents.
        option.rect = QRect(QPoint(0, 0), option.fontMetrics.size(Qt::TextSingleLine, index.data().toString()));
        widest = std::max(widest, list->itemDelegateForIndex(index)->sizeHint(option, index).width());
    }
    return widest;
}

class ListWidthKeeper : public QObject {
public:
    explicit ListWidthKeeper(QComboBox* box)
        : QObject(box)
        , m_box(box)
    {
        setObjectName(kListKeeper);
        box->installEventFilter(this);
        QAbstractItemModel* model = box->model();
        for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
            connect(model, signal, this, &ListWidthKeeper::fit);
        connect(model, &QAbstractItemModel::modelReset, this, &ListWidthKeeper::fit);
        connect(model, &QAbstractItemModel::dataChanged, this, &ListWidthKeeper::fit);
        connect(model, &QAbstractItemModel::layoutChanged, this, &ListWidthKeeper::fit);
        fit();
    }

    void fit()
    {
        QAbstractItemView* list = m_box->view();
        const int scrollBar = m_box->count() > m_box->maxVisibleItems()
            ? list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list->verticalScrollBar())
            : 0;
        int width = widestItem(m_box) + 2 * list->frameWidth() + scrollBar;
        // A list wider than the screen would run off it: its longest items end
        // at the screen's edge instead, each showing its start.
        if (const QScreen* screen = m_box->screen()) {
            const auto* frame = qobject_cast<const QFrame*>(list->parentWidget());
            width = std::min(width, screen->availableGeometry().width() - (frame ? 2 * frame->frameWidth() : 0));
        }
        list->setMinimumWidth(width);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_box && event->type() == QEvent::FontChange)
            fit();
        return false;
    }

private:
    QComboBox* m_box;
};

class StartKeeper : public QObject {
public:
    explicit StartKeeper(QLineEdit* edit)
        : QObject(edit)
    {
        setObjectName(kStartKeeper);
        // Typing reports the edit before the change; a text set by code is
        // never reported as edited. A field the operator types in is left as
        // it is while in it (a completion sets the text and then places the
        // cursor); one the operator only picks into has no cursor to keep.
        connect(edit, &QLineEdit::textEdited, this, [this] { m_typed = true; });
        connect(edit, &QLineEdit::textChanged, this, [this, edit] {
            if (!std::exchange(m_typed, false) && (!edit->hasFocus() || edit->isReadOnly()))
                edit->setCursorPosition(0);
        });
    }

private:
    bool m_typed = false;
};

} // namespace

int charactersWithin(const QFontMetricsF& metrics, qreal width)
{
    const qreal narrowest = std::max(metrics.averageCharWidth(), metrics.height() / 4) / 4;
    return int(std::min(std::ceil(std::max(width, qreal(0)) / narrowest), qreal(1 << 24))) + 1;
}

QString boundedStart(const QString& text, int bound)
{
    QString part = text.left(bound);
    if (part.size() < text.size() && !part.isEmpty() && part.back().isHighSurrogate())
        part.chop(1);
    return part;
}

QString cutToWidth(const QString& text, const QFontMetricsF& metrics, qreal width)
{
    QString part = boundedStart(text, charactersWithin(metrics, width));
    const bool longer = text.size() > part.size();
    static const QRegularExpression lineBreak(QStringLiteral("[\\n\\r\\x{2028}\\x{2029}]"));
    part.replace(lineBreak, QStringLiteral(" "));
    if (!longer && metrics.horizontalAdvance(part) <= width)
        return part;
    // A text longer than the bound never fits: it ends in "…" whatever its start measures.
    if (longer)
        part += QChar(0x2026);
    return metrics.elidedText(part, Qt::ElideRight, width);
}

void fitListToItems(QComboBox* box)
{
    if (!box->findChild<QObject*>(kListKeeper, Qt::FindDirectChildrenOnly))
        new ListWidthKeeper(box);
}

void showSetTextFromItsStart(QLineEdit* edit)
{
    if (!edit->findChild<QObject*>(kStartKeeper, Qt::FindDirectChildrenOnly)) {
        new StartKeeper(edit);
        edit->setCursorPosition(0);
    }
}

void showTextsWhole(QWidget* form)
{
    for (QComboBox* box : form->findChildren<QComboBox*>())
        fitListToItems(box);
    for (QLineEdit* edit : form->findChildren<QLineEdit*>())
        showSetTextFromItsStart(edit);
}
