#include "LbStaticText.h"

#include "WholeTexts.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>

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

namespace {

// The caption has room in area at font: its width, and with height its height too.
bool fits(const QString& text, const QFont& font, const QRect& area, int flags, bool height)
{
    const QRect need = QFontMetrics(font).boundingRect(area, flags, text);
    return need.width() <= area.width() && (!height || need.height() <= area.height());
}

// Lines of font that area holds, at least one.
int linesWithin(const QFontMetricsF& metrics, const QRect& area)
{
    return std::max(1, int((area.height() + metrics.leading()) / metrics.lineSpacing()));
}

// At most how many characters area can show at font.
int captionBound(const QFont& font, const QRect& area, int flags)
{
    const QFontMetricsF metrics(font);
    const qint64 perLine = ::charactersWithin(metrics, area.width());
    const qint64 lines = (flags & Qt::TextWordWrap) ? linesWithin(metrics, area) : 1;
    return int(std::min<qint64>(perLine * lines, 1 << 24));
}

// Wrapped: the lines that area holds, words broken where they must be, the
// last one cut when more follows.
QString cutToLines(QString part, bool longer, const QFont& font, const QRect& area)
{
    const QFontMetricsF metrics(font);
    part.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(part, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    QStringList lines;
    int next = 0;
    layout.beginLayout();
    for (int i = 1; i < linesWithin(metrics, area); ++i) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(area.width());
        lines << part.mid(line.textStart(), line.textLength()).trimmed();
        next = line.textStart() + line.textLength();
    }
    layout.endLayout();
    const QString rest = part.mid(next) + (longer ? QString(QChar(0x2026)) : QString());
    if (!rest.isEmpty())
        lines << cutToWidth(rest, metrics, area.width());
    return lines.join(QLatin1Char('\n'));
}

} // namespace

ShownCaption fitCaption(const QString& caption, const QFont& font, const QRect& area, int flags, bool shrink)
{
    if (caption.isEmpty())
        return {caption, font};
    const bool wrapped = flags & Qt::TextWordWrap;
    const int px = QFontInfo(font).pixelSize();
    // Whole at its size when it fits there; resizing, at the largest size
    // down to a pixel at which it fits. A caption longer than a size can show
    // does not fit at that size and is not measured there, however long it is;
    // one short enough for a size is for every smaller one.
    QFont f = font;
    QFont smallest = font;
    if (shrink)
        smallest.setPixelSize(1);
    if (caption.size() <= captionBound(smallest, area, flags)) {
        bool measurable = false;
        for (int size = px;;) {
            measurable = measurable || caption.size() <= captionBound(f, area, flags);
            if (measurable && fits(caption, f, area, flags, shrink || wrapped))
                return {caption, f};
            if (!shrink || size <= 1)
                break;
            f.setPixelSize(--size);
        }
    }
    // No size it may take shows it whole: its start, cut.
    f = font;
    if (shrink)
        f.setPixelSize(std::min(px, kSmallestFittedPixels));
    if (!wrapped)
        return {cutToWidth(caption, QFontMetricsF(f), area.width()), f};
    const QString part = boundedStart(caption, captionBound(f, area, flags));
    return {cutToLines(part, part.size() < caption.size(), f, area), f};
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
    m_captionFitted = false;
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
    const QString measured = m_caption.size() > kShownCharacters ? shownPart(m_caption) + QChar(0x2026) : m_caption;
    return fontMetrics().size(Qt::TextSingleLine, measured) + QSize(4, 4);
}

const ShownCaption& LbStaticText::shownCaption() const
{
    const QRect area = captionArea();
    const QFont f = font();
    const int flags = textFlags();
    if (!m_captionFitted || area != m_fittedArea || f != m_fittedFont || flags != m_fittedFlags
        || m_autoResizeText != m_fittedShrink) {
        m_shown = fitCaption(m_caption, f, area, flags, m_autoResizeText);
        m_captionFitted = true;
        m_fittedArea = area;
        m_fittedFont = f;
        m_fittedFlags = flags;
        m_fittedShrink = m_autoResizeText;
        ++m_fittings;
    }
    return m_shown;
}

void LbStaticText::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintLbFace(painter, rect(), color(), lightColor(), m_style);

    const ShownCaption& shown = shownCaption();
    painter.setFont(shown.font);
    painter.setPen(fontColor());
    painter.drawText(captionArea(), textFlags(), shown.text);
}

void LbStaticText::mouseDoubleClickEvent(QMouseEvent* event)
{
    QWidget::mouseDoubleClickEvent(event);
    Q_EMIT doubleClicked();
}
