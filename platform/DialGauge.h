#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

// A round dial with a needle over a 270° scale, for the engine speed and the
// oil temperature: the scale from minimum to maximum in divisions and
// subdivisions, an arc along the scale in arcColor with a threshold band over
// it, two coloured sections drawn under the scale, the dial text under the
// hub and the value written through its digit mask.
class DialGauge : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double minimum READ minimum WRITE setMinimum)
    Q_PROPERTY(double maximum READ maximum WRITE setMaximum)
    Q_PROPERTY(double value READ value WRITE setValue)
    Q_PROPERTY(QString dialText READ dialText WRITE setDialText)
    Q_PROPERTY(QString valueFormat READ valueFormat WRITE setValueFormat)
    Q_PROPERTY(int divisionCount READ divisionCount WRITE setDivisionCount)
    Q_PROPERTY(int subdivisionCount READ subdivisionCount WRITE setSubdivisionCount)
    Q_PROPERTY(QColor arcColor READ arcColor WRITE setArcColor)
    Q_PROPERTY(QColor thresholdColor READ thresholdColor WRITE setThresholdColor)
    Q_PROPERTY(double thresholdStartValue READ thresholdStartValue WRITE setThresholdStartValue)
    Q_PROPERTY(double thresholdEndValue READ thresholdEndValue WRITE setThresholdEndValue)
public:
    // A band of the scale painted in its colour: opacity 0 (not drawn) to 255,
    // reaching in from the dial's edge by innerMargin thousandths of its radius.
    struct Section {
        QColor color{Qt::green};
        double startValue = 0;
        double endValue = 0;
        int opacity = 0;
        int innerMargin = 250;
    };

    explicit DialGauge(QWidget* parent = nullptr);

    double minimum() const { return m_minimum; }
    void setMinimum(double v) { m_minimum = v; update(); }
    double maximum() const { return m_maximum; }
    void setMaximum(double v) { m_maximum = v; update(); }
    // Kept as set; the needle stops at the ends of the scale.
    double value() const { return m_value; }
    void setValue(double v);
    QString dialText() const { return m_dialText; }
    void setDialText(const QString& text) { m_dialText = text; update(); }
    // A digit mask of '0', '#' and '.' (see FormatFloat).
    QString valueFormat() const { return m_valueFormat; }
    void setValueFormat(const QString& mask);
    QString valueText() const;
    int divisionCount() const { return m_divisions; }
    void setDivisionCount(int n) { m_divisions = qMax(1, n); update(); }
    int subdivisionCount() const { return m_subdivisions; }
    void setSubdivisionCount(int n) { m_subdivisions = qMax(1, n); update(); }

    QColor arcColor() const { return m_arcColor; }
    void setArcColor(const QColor& c) { m_arcColor = c; update(); }
    QColor thresholdColor() const { return m_thresholdColor; }
    void setThresholdColor(const QColor& c) { m_thresholdColor = c; update(); }
    double thresholdStartValue() const { return m_thresholdStart; }
    void setThresholdStartValue(double v) { m_thresholdStart = v; update(); }
    double thresholdEndValue() const { return m_thresholdEnd; }
    void setThresholdEndValue(double v) { m_thresholdEnd = v; update(); }

    // Sections 0 and 1; any other index throws std::out_of_range.
    const Section& section(int i) const;
    void setSection(int i, const Section& s);


    // The angle of a value on the scale, in degrees counter-clockwise from
    // three o'clock: 225 at the minimum, -45 at the maximum; clamped to the scale.
    double angleOf(double value) const;

    QSize sizeHint() const override { return {200, 200}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_minimum = 0;
    double m_maximum = 100;
    double m_value = 0;
    QString m_dialText;
    QString m_valueFormat = QStringLiteral("0");
    int m_divisions = 10;
    int m_subdivisions = 5;
    QColor m_arcColor{Qt::red};
    QColor m_thresholdColor{0, 255, 0};
    double m_thresholdStart = 0;
    double m_thresholdEnd = 0;
    Section m_sections[2];
};
