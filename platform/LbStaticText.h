#pragma once

#include <QColor>
#include <QFont>
#include <QWidget>
#include <cstdint>

// A colour given as a 0x00BBGGRR number (blue in the high byte, red in the low).
inline QColor fromTColor(std::uint32_t bgr)
{
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

// The colours of a face of the button pack, shared by its push buttons and
// static texts: the face, its caption and the light colour of its edges.
class LbFace {
public:
    virtual ~LbFace() = default;

    QColor color() const { return m_color; }
    void setColor(const QColor& color) { m_color = color; faceChanged(); }
    QColor fontColor() const { return m_fontColor; }
    void setFontColor(const QColor& color) { m_fontColor = color; faceChanged(); }
    QColor lightColor() const { return m_lightColor; }
    void setLightColor(const QColor& color) { m_lightColor = color; faceChanged(); }

protected:
    LbFace(const QColor& color, const QColor& fontColor, const QColor& lightColor)
        : m_color(color), m_fontColor(fontColor), m_lightColor(lightColor) {}
    virtual void faceChanged() = 0;

private:
    QColor m_color;
    QColor m_fontColor;
    QColor m_lightColor;
};

// What a static text draws of its caption: the text and its font.
struct ShownCaption {
    QString text;
    QFont font;
};

// A caption that resizes its text and fits at no size is cut at this size,
// or at its font's when that is smaller.
inline constexpr int kSmallestFittedPixels = 8;

// What caption shows in area with the text flags (alignment, single line or
// word wrap) at font: the caption itself when it fits. With shrink, the font
// is made a pixel smaller at a time, down to one pixel, until the whole
// caption fits. A caption that fits at no size is cut with "…", at
// kSmallestFittedPixels when it shrinks: on one line its start; wrapped, the
// lines that fit, the last one cut. Only as much of the caption as the area
// can show is laid out, however long the caption.
ShownCaption fitCaption(const QString& caption, const QFont& font, const QRect& area, int flags, bool shrink);

// A static text: a caption on a coloured face with a light colour for its
// edges, painted in one of four styles.
class LbStaticText : public QWidget, public LbFace {
    Q_OBJECT
    Q_PROPERTY(QString caption READ caption WRITE setCaption)
    Q_PROPERTY(QColor color READ color WRITE setColor)
    Q_PROPERTY(QColor fontColor READ fontColor WRITE setFontColor)
    Q_PROPERTY(QColor lightColor READ lightColor WRITE setLightColor)
    Q_PROPERTY(Style style READ style WRITE setStyle)
    Q_PROPERTY(Qt::Alignment alignment READ alignment WRITE setAlignment)
    Q_PROPERTY(bool autoResizeText READ autoResizeText WRITE setAutoResizeText)
    Q_PROPERTY(bool wordWrap READ wordWrap WRITE setWordWrap)
public:
    enum Style { Normal, Raised, Lowered, Modern };
    Q_ENUM(Style)

    explicit LbStaticText(QWidget* parent = nullptr);

    QString caption() const { return m_caption; }
    void setCaption(const QString& caption);
    Style style() const { return m_style; }
    void setStyle(Style style);
    Qt::Alignment alignment() const { return m_alignment; }
    void setAlignment(Qt::Alignment alignment);
    // On: the caption is drawn smaller when it does not fit, down to one
    // pixel; one that fits at no size is cut (see fitCaption). font() is left
    // as set.
    bool autoResizeText() const { return m_autoResizeText; }
    void setAutoResizeText(bool on);
    bool wordWrap() const { return m_wordWrap; }
    void setWordWrap(bool on);

    // The size of the caption on one line; of its first kShownCharacters and
    // "…" when it is longer.
    QSize sizeHint() const override;
    // Where the caption is drawn, and how.
    QRect captionArea() const { return rect().adjusted(2, 0, -2, 0); }
    int textFlags() const;
    // What a paint draws (fitCaption of the caption in captionArea()), fitted
    // again only when the caption, the box, the flags or the font changed.
    const ShownCaption& shownCaption() const;
    // How many times the caption has been fitted to its box.
    int fittings() const { return m_fittings; }

Q_SIGNALS:
    void doubleClicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void faceChanged() override { update(); }

private:
    QString m_caption;
    Style m_style = Normal;
    Qt::Alignment m_alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool m_autoResizeText = false;
    bool m_wordWrap = false;
    // The last fitting and what it was made for.
    mutable ShownCaption m_shown;
    mutable bool m_captionFitted = false;
    mutable QRect m_fittedArea;
    mutable QFont m_fittedFont;
    mutable int m_fittedFlags = 0;
    mutable bool m_fittedShrink = false;
    mutable int m_fittings = 0;
};

// Paints a face of the button pack: fill, then the edges of the style.
void paintLbFace(QPainter& painter, const QRect& rect, const QColor& color,
                 const QColor& lightColor, LbStaticText::Style style);
