#include "LbButton.h"

#include "ModalForm.h"

#include <QPainter>
#include <QStyleOptionFocusRect>

LbButton::LbButton(QWidget* parent)
    : LbButton(QString(), parent)
{
}

LbButton::LbButton(const QString& caption, QWidget* parent)
    : QPushButton(caption, parent)
    , LbFace(QColor(192, 192, 192), Qt::black, Qt::white)
{
    setAttribute(Qt::WA_Hover);
    // Connected first, so the modal result is set before any click handler runs.
    connect(this, &QAbstractButton::clicked, this, &LbButton::applyModalResult);
}

void LbButton::setHotTrackColor(const QColor& color)
{
    m_hotTrackColor = color;
    update();
}

void LbButton::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

bool LbButton::canClick() const
{
    return !testAttribute(Qt::WA_ForceDisabled) && !isHidden();
}

void LbButton::click()
{
    // Mouse, Space and mnemonics reach clicked() only on a visible, enabled
    // button; a click by code checks the button's own flags here.
    if (canClick())
        Q_EMIT clicked(isChecked());
}

void LbButton::applyModalResult()
{
    if (m_modalResult == 0)
        return;
    if (ModalForm* form = ModalForm::formOf(this))
        form->setModalResult(m_modalResult);
}

QRect LbButton::captionArea() const
{
    // A caption against an edge keeps clear of the raised border.
    const int margin = (m_alignment & Qt::AlignHCenter) ? 2 : 6;
    return rect().adjusted(margin, 2, -margin, -2);
}

void LbButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const bool hot = isEnabled() && underMouse();
    const LbStaticText::Style face = isDown() ? LbStaticText::Lowered : LbStaticText::Raised;
    paintLbFace(painter, rect(), hot ? m_hotTrackColor : color(), lightColor(), face);

    painter.setFont(font());
    painter.setPen(isEnabled() ? fontColor() : QColor(128, 128, 128));
    painter.drawText(captionArea().translated(isDown() ? QPoint(1, 1) : QPoint()), textFlags(), text());

    if (hasFocus()) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        option.rect = rect().adjusted(3, 3, -3, -3);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}
