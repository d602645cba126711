/*
 * Paints a rounded, shaded face with an optional picture on the left and the caption beside it.
 * Each setter stores its value and calls update() to repaint. pictureSize() and captionArea() are
 * shared by painting and by callers, so the caption always starts right of the drawn picture.
 */
#include "LampButton.h"

#include <QPainter>
#include <algorithm>

LampButton::LampButton(QWidget* parent)
    : QWidget(parent)
{
}

void LampButton::setCaption(const QString& caption)
{
    m_caption = caption;
    update();
}

void LampButton::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void LampButton::setFontColor(const QColor& color)
{
    m_fontColor = color;
    update();
}

void LampButton::setPicture(const QPixmap& picture)
{
    setPicture(QString(), picture);
}

void LampButton::setPicture(const QString& name, const QPixmap& picture)
{
    m_pictureName = name;
    m_picture = picture;
    update();
}

QSize LampButton::pictureSize() const
{
    // With height 28 the side is 22, so a 44×22 picture scales to 22×11.
    const int side = std::max(0, height() - 2 * kMargin);
    if (m_picture.isNull() || side == 0)
        return {};
    return m_picture.size().scaled(side, side, Qt::KeepAspectRatio);
}

QRect LampButton::captionArea() const
{
    const QSize picture = pictureSize();
    // Without a picture the caption starts at 5. With a 22-wide picture it starts at 3+1+22+4 =
    // 30, and keeps a right margin of 3.
    const int left = picture.isEmpty() ? kMargin + 2 : kMargin + 1 + picture.width() + 4;
    return QRect(left, 0, width() - left - kMargin, height());
}

void LampButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The half-pixel inset keeps the antialiased one-pixel border inside the widget.
    const QRectF face = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = std::min(6.0, face.height() / 3);

    QLinearGradient shade(face.topLeft(), face.bottomLeft());
    shade.setColorAt(0, m_color.lighter(160));
    shade.setColorAt(0.5, m_color);
    shade.setColorAt(1, m_color.darker(130));
    p.setPen(m_color.lighter(200));
    p.setBrush(shade);
    p.drawRoundedRect(face, radius, radius);

    const QSize side = pictureSize();
    if (!side.isEmpty()) {
        const QPixmap scaled = m_picture.scaled(side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        // This x matches the kMargin + 1 that captionArea() counts from.
        p.drawPixmap(kMargin + 1, (height() - scaled.height()) / 2, scaled);
    }
    p.setPen(m_fontColor);
    p.setFont(font());
    p.drawText(captionArea(), Qt::AlignVCenter | Qt::AlignLeft, m_caption);
}
