/*
 * Paints the dial back to front: rim, face, coloured sections, scale arc with its threshold band,
 * ticks and labels, dial text, value box, needle and hub, so later parts cover earlier ones.
 * angleOf maps values to angles for the sections, threshold and needle, while ticks and labels are
 * spaced by index. Setters store the new value and schedule a repaint; nothing is cached between
 * paints.
 */
#include "DialGauge.h"

#include "Looks.h"
#include "NumberText.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// The scale starts at 225° (lower left) and runs 270° clockwise to -45° (lower right).
constexpr double kStartAngle = 225;
constexpr double kSweep = 270;

// Radii as fractions of the dial's radius.
constexpr double kFace = 0.94;
// The arc band lies between 0.88 and 0.83. Minor ticks reach in to 0.81 and major ticks to 0.74,
// and labels sit at 0.62.
constexpr double kScaleOuter = 0.88;
constexpr double kArcInner = 0.83;
constexpr double kMajorInner = 0.74;
constexpr double kMinorInner = 0.81;
constexpr double kLabels = 0.62;

QRectF circle(const QPointF& centre, double radius)
{
    return {centre.x() - radius, centre.y() - radius, 2 * radius, 2 * radius};
}

QPointF onCircle(const QPointF& centre, double radius, double degrees)
{
    const double a = qDegreesToRadians(degrees);
    // y is subtracted because screen y grows downward, so positive angles turn counter-clockwise.
    return {centre.x() + radius * std::cos(a), centre.y() - radius * std::sin(a)};
}

// The ring between two radii from one angle to another.
QPainterPath band(const QPointF& centre, double outer, double inner, double fromDeg, double toDeg)
{
    QPainterPath path;
    path.arcMoveTo(circle(centre, outer), fromDeg);
    // A negative sweep runs clockwise. The arcTo on the inner circle first draws a straight line
    // from the outer end, then returns to the start angle, and closeSubpath joins the ends.
    path.arcTo(circle(centre, outer), fromDeg, toDeg - fromDeg);
    path.arcTo(circle(centre, inner), toDeg, fromDeg - toDeg);
    path.closeSubpath();
    return path;
}

// A scale value as the dial writes it: whole numbers without decimals.
QString scaleLabel(double v)
{
    const double whole = std::round(v);
    // A value within 1e-9 of a whole number goes through mask 0 as the rounded number, so
    // 19.9999999999 is written from 20. Other values use 0.#.
    return std::fabs(v - whole) < 1e-9 ? FormatFloat(QStringLiteral("0"), whole) : FormatFloat(QStringLiteral("0.#"), v);
}

} // namespace

DialGauge::DialGauge(QWidget* parent)
    : QWidget(parent)
{
}

void DialGauge::setValue(double v)
{
    if (v == m_value)
        return;
    m_value = v;
    update();
}

void DialGauge::setValueFormat(const QString& mask)
{
    FormatFloat(mask, 0);   // refuses a mask it cannot write
    m_valueFormat = mask;
    update();
}

QString DialGauge::valueText() const
{
    return FormatFloat(m_valueFormat, m_value);
}

const DialGauge::Section& DialGauge::section(int i) const
{
    if (i < 0 || i > 1)
        throw std::out_of_range("DialGauge: no section " + std::to_string(i));
    return m_sections[i];
}

void DialGauge::setSection(int i, const Section& s)
{
    section(i);   // refuses any other index
    m_sections[i] = s;
    update();
}

double DialGauge::angleOf(double v) const
{
    const double span = m_maximum - m_minimum;
    // The negated test also catches NaN. A zero or reversed span puts every value at the start
    // angle.
    if (!(span > 0))
        return kStartAngle;
    const double t = std::clamp((v - m_minimum) / span, 0.0, 1.0);
    // With minimum 0 and maximum 100, value 50 gives t = 0.5 and angle 225 - 135 = 90, straight
    // up. A value of 150 clamps to -45.
    return kStartAngle - kSweep * t;
}

void DialGauge::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const double side = std::min(width(), height());
    const double r = side / 2 - 1;
    if (r < 8)
        return;
    const QPointF c(width() / 2.0, height() / 2.0);

    // Rim and face.
    QLinearGradient rim(c.x(), c.y() - r, c.x(), c.y() + r);
    rim.setColorAt(0, QColor(230, 230, 235));
    rim.setColorAt(1, QColor(90, 90, 100));
    p.setPen(Qt::NoPen);
    p.setBrush(rim);
    p.drawEllipse(circle(c, r));
    QRadialGradient face(c, r * kFace);
    face.setColorAt(0, QColor(60, 62, 72));
    face.setColorAt(1, QColor(15, 15, 20));
    p.setBrush(face);
    p.drawEllipse(circle(c, r * kFace));

    // Sections, under the scale.
    for (const Section& s : m_sections) {
        if (s.opacity <= 0 || s.endValue <= s.startValue)
            continue;
        QColor colour = s.color;
        colour.setAlpha(std::clamp(s.opacity, 0, 255));
        // innerMargin 250 gives 0.88 - 0.25 = 0.63 of r. Margins above 880 clamp to the centre.
        const double inner = std::max(0.0, kScaleOuter - s.innerMargin / 1000.0) * r;
        p.setBrush(colour);
        p.drawPath(band(c, r * kScaleOuter, inner, angleOf(s.startValue), angleOf(s.endValue)));
    }

    // The arc, and the threshold over it.
    p.setBrush(m_arcColor);
    p.drawPath(band(c, r * kScaleOuter, r * kArcInner, kStartAngle, kStartAngle - kSweep));
    // The band is clipped to the minimum here and to the maximum by angleOf. It is drawn only when
    // it has positive length.
    const double from = std::max(m_thresholdStart, m_minimum);
    if (m_thresholdEnd > from) {
        p.setBrush(m_thresholdColor);
        p.drawPath(band(c, r * kScaleOuter, r * kArcInner, angleOf(from), angleOf(m_thresholdEnd)));
    }

    // Ticks and their values.
    const int steps = m_divisions * m_subdivisions;
    for (int i = 0; i <= steps; ++i) {
        const double a = kStartAngle - kSweep * i / steps;
        const bool major = i % m_subdivisions == 0;
        p.setPen(QPen(QColor(235, 235, 235), major ? std::max(1.5, r / 45) : 1.0));
        p.drawLine(onCircle(c, r * kScaleOuter, a), onCircle(c, r * (major ? kMajorInner : kMinorInner), a));
    }
    p.setFont(looks::pixelFont(font(), r * 0.10));
    p.setPen(QColor(235, 235, 235));
    for (int i = 0; i <= m_divisions; ++i) {
        // There is one label per division: 0 to 8000 in 10 divisions gives 0, 800, ... 8000.
        const double v = m_minimum + (m_maximum - m_minimum) * i / m_divisions;
        const QPointF at = onCircle(c, r * kLabels, kStartAngle - kSweep * i / m_divisions);
        const QRectF box(at.x() - r * 0.3, at.y() - r * 0.1, r * 0.6, r * 0.2);
        p.drawText(box, Qt::AlignCenter, scaleLabel(v));
    }

    // Dial text and value.
    p.setPen(QColor(200, 200, 210));
    p.setFont(looks::pixelFont(font(), r * 0.14));
    p.drawText(QRectF(c.x() - r * 0.5, c.y() + r * 0.16, r, r * 0.2), Qt::AlignCenter, m_dialText);
    const QRectF valueBox(c.x() - r * 0.30, c.y() + r * 0.46, r * 0.60, r * 0.24);
    p.setPen(QPen(QColor(120, 120, 130), 1));
    p.setBrush(QColor(5, 5, 8));
    p.drawRoundedRect(valueBox, r * 0.04, r * 0.04);
    p.setPen(QColor(255, 200, 40));
    p.setFont(looks::pixelFont(font(), r * 0.17, true));
    p.drawText(valueBox, Qt::AlignCenter, valueText());

    // Needle and hub.
    const double a = angleOf(m_value);
    QPainterPath needle;
    needle.moveTo(onCircle(c, r * 0.80, a));
    needle.lineTo(onCircle(c, r * 0.05, a + 90));
    needle.lineTo(onCircle(c, r * 0.16, a + 180));
    needle.lineTo(onCircle(c, r * 0.05, a - 90));
    needle.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 70, 30));
    p.drawPath(needle);
    QRadialGradient hub(c, r * 0.08);
    hub.setColorAt(0, QColor(200, 200, 205));
    hub.setColorAt(1, QColor(70, 70, 80));
    p.setBrush(hub);
    p.drawEllipse(circle(c, r * 0.08));
}
