#pragma once

#include <QColor>
#include <QWidget>
#include <array>

// A progress bar whose fill takes the colour of the level its position is in:
// level 0 below level1Percent, level 1 below level2Percent, level 2 below
// full, level 3 at full. The position is kept within the range; the
// percentage is written on the bar.
class LevelBar : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int minimum READ minimum WRITE setMinimum)
    Q_PROPERTY(int maximum READ maximum WRITE setMaximum)
    Q_PROPERTY(int position READ position WRITE setPosition)
    Q_PROPERTY(int level1Percent READ level1Percent WRITE setLevel1Percent)
    Q_PROPERTY(int level2Percent READ level2Percent WRITE setLevel2Percent)
    Q_PROPERTY(QColor level0Color READ level0Color WRITE setLevel0Color)
    Q_PROPERTY(QColor level1Color READ level1Color WRITE setLevel1Color)
    Q_PROPERTY(QColor level2Color READ level2Color WRITE setLevel2Color)
    Q_PROPERTY(QColor level3Color READ level3Color WRITE setLevel3Color)
public:
    explicit LevelBar(QWidget* parent = nullptr);

    int minimum() const { return m_minimum; }
    void setMinimum(int v);
    int maximum() const { return m_maximum; }
    void setMaximum(int v);
    int position() const { return m_position; }
    // Clamped to [minimum, maximum].
    void setPosition(int v);
    // The position as a whole percentage of the range.
    int percent() const;

    int level1Percent() const { return m_level1; }
    void setLevel1Percent(int p) { m_level1 = p; update(); }
    int level2Percent() const { return m_level2; }
    void setLevel2Percent(int p) { m_level2 = p; update(); }
    // The level (0 to 3) of the current position.
    int level() const;
    QColor levelColor(int level) const { return m_colors.at(std::size_t(level)); }
    QColor level0Color() const { return m_colors[0]; }
    void setLevel0Color(const QColor& c) { m_colors[0] = c; update(); }
    QColor level1Color() const { return m_colors[1]; }
    void setLevel1Color(const QColor& c) { m_colors[1] = c; update(); }
    QColor level2Color() const { return m_colors[2]; }
    void setLevel2Color(const QColor& c) { m_colors[2] = c; update(); }
    QColor level3Color() const { return m_colors[3]; }
    void setLevel3Color(const QColor& c) { m_colors[3] = c; update(); }

    QSize sizeHint() const override { return {150, 20}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_minimum = 0;
    int m_maximum = 100;
    int m_position = 0;
    int m_level1 = 20;
    int m_level2 = 60;
    std::array<QColor, 4> m_colors{QColor(Qt::red), QColor(255, 128, 0), QColor(0, 255, 0), QColor(0, 128, 0)};
};
