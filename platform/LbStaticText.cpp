#include "LbStaticText.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

void paintLbFace(QPainter& painter, const QRect& rect, const QColor& color,
                 const QColor& lightColor, LbStaticText::Style style)
{
    painter.fillRect(rect, color);
    if (style == LbStaticText::Normal || rect.width() < 2 || rect.height() < 2)
        return;
    const QRect r = rect.adjusted(0, 0, -1, -1);
    if (style == LbStaticText::Modern) {
        painter.setPen(lightColor);
        painter.drawRect(r);
        return;
    }
    const QColor shadow = color.darker(160);
    const QColor topLeft = style == LbStaticText::Raised ? lightColor : shadow;
    const QColor bottomRight = style == LbStaticText::Raised ? shadow : lightColor;
    painter.setPen(topLeft);
    painter.drawLine(r.topLeft(), r.topRight());
    painter.drawLine(r.topLeft(), r.bottomLeft());
    painter.setPen(bottomRight);
    painter.drawLine(r.bottomLeft(), r.bottomRight());
    painter.drawLine(r.topRight(), r.bottomRight());
}

LbStaticText::LbStaticText(QWidget* parent)
    : QWidget(parent)
    , LbFace(QColor(240, 240, 240), Qt::black, Qt::white)
{
}

void LbStaticText::setCaption(const QString& caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    updateGeometry();
    update();
}

void LbStaticText::setStyle(Style style)
{
    m_style = style;
    update();
}

void LbStaticText::setAlignment(Qt::Alignment alignment)
{
    m_alignment = alignment;
    update();
}

void LbStaticText::setAutoResizeText(bool on)
{
    m_autoResizeText = on;
    update();
}

void LbStaticText::setWordWrap(bool on)
{
    m_wordWrap = on;
    updateGeometry();
    update();
}

int LbStaticText::textFlags() const
{
    return int(m_alignment) | (m_wordWrap ? Qt::TextWordWrap : Qt::TextSingleLine);
}

QSize LbStaticText::sizeHint() const
{
    return fontMetrics().size(Qt::TextSingleLine, m_caption) + QSize(4, 4);
}

void LbStaticText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintLbFace(painter, rect(), color(), lightColor(), m_style);

    const QRect area = captionArea();
    QFont f = font();
    if (m_autoResizeText && !m_caption.isEmpty()) {
        // Shrink a pixel at a time until the caption fits.
        int px = QFontInfo(f).pixelSize();
        while (px > 1) {
            const QRect need = QFontMetrics(f).boundingRect(area, textFlags(), m_caption);
            if (need.width() <= area.width() && need.height() <= area.height())
                break;
            f.setPixelSize(--px);
        }
    }
    painter.setFont(f);
    painter.setPen(fontColor());
    painter.drawText(area, textFlags(), m_caption);
}

void LbStaticText::mouseDoubleClickEvent(QMouseEvent* event)
{
    QWidget::mouseDoubleClickEvent(event);
    Q_EMIT doubleClicked();
}
