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

void LampButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF face = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = std::min(6.0, face.height() / 3);

    QLinearGradient shade(face.topLeft(), face.bottomLeft());
    shade.setColorAt(0, m_color.lighter(160));
    shade.setColorAt(0.5, m_color);
    shade.setColorAt(1, m_color.darker(130));
    p.setPen(m_color.lighter(200));
    p.setBrush(shade);
    p.drawRoundedRect(face, radius, radius);

    const int margin = 3;
    const int side = std::max(0, height() - 2 * margin);
    int textLeft = margin + 2;
    if (!m_picture.isNull() && side > 0) {
        const QPixmap scaled = m_picture.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        const int y = (height() - scaled.height()) / 2;
        p.drawPixmap(margin + 1, y, scaled);
        textLeft = margin + 1 + scaled.width() + 4;
    }
    p.setPen(m_fontColor);
    p.setFont(font());
    p.drawText(QRect(textLeft, 0, width() - textLeft - margin, height()), Qt::AlignVCenter | Qt::AlignLeft,
               m_caption);
}
