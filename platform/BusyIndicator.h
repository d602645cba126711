#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

// A busy indicator: a ring of blocks in which a bright block goes round,
// the blocks behind it fading. It turns only while it is active and shown,
// so a hidden indicator costs nothing.
class BusyIndicator : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool active READ isActive WRITE setActive)
    Q_PROPERTY(int blocks READ blocks WRITE setBlocks)
    Q_PROPERTY(int interval READ interval WRITE setInterval)
    Q_PROPERTY(QColor color READ color WRITE setColor)
public:
    explicit BusyIndicator(QWidget* parent = nullptr);

    bool isActive() const { return m_active; }
    void setActive(bool on);
    // Blocks in the ring, at least 3.
    int blocks() const { return m_blocks; }
    void setBlocks(int count);
    // Milliseconds between two steps, at least 10.
    int interval() const { return m_timer.interval(); }
    void setInterval(int ms);
    QColor color() const { return m_color; }
    void setColor(const QColor& color);

    // The block that is bright now, 0 to blocks() - 1.
    int step() const { return m_step; }
    bool isTurning() const { return m_timer.isActive(); }

    QSize sizeHint() const override { return {48, 48}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void advance();
    void updateTimer();

    QTimer m_timer;
    QColor m_color{0, 84, 166};
    int m_blocks = 12;
    int m_step = 0;
    bool m_active = false;
};
