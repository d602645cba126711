/*
 * Paints a ring of bars whose bright head advances one block per timer tick, followed by a fading
 * trail. The timer runs only while the indicator is active and visible, which is rechecked on
 * setActive, show and hide. All geometry is derived from the smaller side.
 */
#include "BusyIndicator.h"

#include "ErrorGuard.h"

#include <QPainter>
#include <QtMath>
#include <algorithm>

BusyIndicator::BusyIndicator(QWidget* parent)
    : QWidget(parent)
{
    m_timer.setInterval(80);
    connect(&m_timer, &QTimer::timeout, this, guard([this] { advance(); }));
}

void BusyIndicator::setActive(bool on)
{
    m_active = on;
    updateTimer();
    update();
}

void BusyIndicator::setBlocks(int count)
{
    m_blocks = std::max(3, count);
    // Keeps the bright block in range when the count shrinks: step 10 with 4 blocks becomes 2.
    m_step %= m_blocks;
    update();
}

void BusyIndicator::setInterval(int ms)
{
    m_timer.setInterval(std::max(10, ms));
}

void BusyIndicator::setColor(const QColor& color)
{
    m_color = color;
    update();
}

void BusyIndicator::advance()
{
    m_step = (m_step + 1) % m_blocks;
    update();
}

void BusyIndicator::updateTimer()
{
    // isVisible() is false before the widget is shown, so activating it early waits for showEvent.
    if (m_active && isVisible())
        m_timer.start();
    else
        m_timer.stop();
}

void BusyIndicator::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    updateTimer();
}

void BusyIndicator::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    updateTimer();
}

void BusyIndicator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = std::min(width(), height());
    if (side < 4)
        return;
    painter.translate(width() / 2.0, height() / 2.0);

    // Each block is a short bar pointing at the centre; the bright one and
    // the few behind it stand out, the rest stay faint.
    const qreal outer = side / 2.0 - 1;
    const qreal length = outer * 0.42;
    const qreal thickness = std::max<qreal>(2.0, outer * 0.22);
    const QRectF block(outer - length, -thickness / 2, length, thickness);
    const int trail = std::max(1, m_blocks / 3);
    painter.setPen(Qt::NoPen);
    for (int i = 0; i < m_blocks; ++i) {
        const int behind = (m_step - i + m_blocks) % m_blocks;
        qreal strength = 0.15;
        if (m_active && behind <= trail)
            strength = 1.0 - 0.85 * behind / (trail + 1);
        QColor c = m_color;
        c.setAlphaF(float(strength));
        painter.save();
        // Minus 90 puts block 0 at twelve o'clock, with later blocks following clockwise.
        painter.rotate(360.0 * i / m_blocks - 90.0);
        painter.setBrush(c);
        painter.drawRoundedRect(block, thickness / 3, thickness / 3);
        painter.restore();
    }
}
