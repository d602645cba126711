/*
 * Keeps a bar's bounds ordered and its position within them, turns the position into a rounded
 * percentage and a level, and paints a rounded trough, a fill coloured by that level and the
 * percentage as text. Moving either bound drags the other along when they would cross, then
 * re-clamps the position through setPosition, so percent, level and paint only ever see a position
 * inside the range.
 */
#include "LevelBar.h"

#include "Looks.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

LevelBar::LevelBar(QWidget* parent)
    : QWidget(parent)
{
}

void LevelBar::setMinimum(int v)
{
    m_minimum = v;
    m_maximum = std::max(m_maximum, v);
    // Re-clamps the old position into the new range; setPosition repaints only when the position
    // moves, so the update below covers a range change alone.
    setPosition(m_position);
    update();
}

void LevelBar::setMaximum(int v)
{
    m_maximum = v;
    m_minimum = std::min(m_minimum, v);
    setPosition(m_position);
    update();
}

void LevelBar::setPosition(int v)
{
    const int clamped = std::clamp(v, m_minimum, m_maximum);
    if (clamped == m_position)
        return;
    m_position = clamped;
    update();
}

int LevelBar::percent() const
{
    const int span = m_maximum - m_minimum;
    // A range of zero width (minimum equal to maximum) reads as 0 percent rather than dividing by
    // zero.
    if (span <= 0)
        return 0;
    // Rounded to the nearest whole percent: range 0 to 3 at position 2 gives 66.67, shown as 67.
    return int(std::lround(100.0 * (m_position - m_minimum) / span));
}

int LevelBar::level() const
{
    const int p = percent();
    // A full bar is level 3 before any threshold is tested, whatever level2Percent is set to.
    if (p >= 100)
        return 3;
    if (p >= m_level2)
        return 2;
    if (p >= m_level1)
        return 1;
    return 0;
}

void LevelBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // Corners of at most 4 pixels, smaller on thin bars: a 20-pixel widget gives a 19-pixel frame
    // and radius 4.
    const double radius = std::min(4.0, frame.height() / 4);

    QLinearGradient trough(frame.topLeft(), frame.bottomLeft());
    trough.setColorAt(0, QColor(200, 200, 200));
    trough.setColorAt(1, QColor(245, 245, 245));
    p.setPen(QColor(110, 110, 110));
    p.setBrush(trough);
    p.drawRoundedRect(frame, radius, radius);

    const int span = m_maximum - m_minimum;
    const double fraction = span > 0 ? double(m_position - m_minimum) / span : 0.0;
    if (fraction > 0) {
        QRectF fill = frame.adjusted(2, 2, -2, -2);
        fill.setWidth(fill.width() * fraction);
        const QColor colour = levelColor(level());
        QLinearGradient shine(fill.topLeft(), fill.bottomLeft());
        shine.setColorAt(0, colour.lighter(150));
        shine.setColorAt(0.5, colour);
        shine.setColorAt(1, colour.darker(120));
        p.setPen(Qt::NoPen);
        p.setBrush(shine);
        p.drawRoundedRect(fill, radius - 1, radius - 1);
    }

    // Caption at 55 percent of the height, at least 6 pixels: a 20-pixel bar gets an 11-pixel bold
    // font.
    p.setFont(looks::pixelFont(font(), std::max(6, int(height() * 0.55)), true));
    p.setPen(Qt::black);
    p.drawText(rect(), Qt::AlignCenter, QString::number(percent()) + QLatin1Char('%'));
}
