/*
 * Builds a panel with a caption above a value, made from two child labels, and keeps their layout
 * and font sizes matched to the panel's size. fitLabels puts the caption in the top third and the
 * value below it; it runs at construction, on every resize and on show. setStato picks one of four
 * colour rows for the value label. setAttivo greys the value text when the panel becomes inactive.
 */
#include "NumDisplay.h"

#include "FormScaler.h"

#include <QResizeEvent>
#include <algorithm>
#include <cmath>

namespace {

// The panel's client area is inset by the 1 px of its bevel.
constexpr int kInset = 1;

const QColor kInactiveFont(103, 103, 103);

struct StateColours {
    QColor color, fontColor, lightColor;
};

const StateColours kStates[4] = {
    {{202, 202, 202}, {0, 0, 0}, {255, 255, 255}},
    {{0, 128, 0}, {255, 255, 255}, {0, 185, 0}},
    {{255, 0, 0}, {255, 255, 0}, {255, 102, 102}},
    {{255, 255, 0}, {0, 0, 0}, {255, 255, 206}},
};

// percent % of a height, rounded half to even (nearbyint in the default
// rounding mode), at least 1 px since Qt refuses a 0 px font.
int fontPixels(int height, int percent)
{
    // E.g. a 60 px value area at 80 % gives 48 px, and a 1 px caption at 70 % gives 0.7, which
    // rounds to 1.
    const int px = int(std::nearbyint(height / 100.0 * percent));
    return px < 1 ? 1 : px;
}

} // namespace

TNumDisplay::TNumDisplay(QWidget* parent)
    : QFrame(parent)
    , TESTO(new LbStaticText(this))
    , VALORE(new LbStaticText(this))
{
    setAutoFillBackground(true);
    setFrameShape(QFrame::NoFrame);

    TESTO->setObjectName(QStringLiteral("TESTO"));
    TESTO->setAlignment(Qt::AlignCenter);
    TESTO->setColor(QColor(0, 0, 64));
    TESTO->setFontColor(Qt::white);
    TESTO->setLightColor(QColor(0, 64, 128));

    VALORE->setObjectName(QStringLiteral("VALORE"));
    VALORE->setAlignment(Qt::AlignCenter);

    fitLabels();
}

void TNumDisplay::fitLabels()
{
    const QRect client = rect().adjusted(kInset, kInset, -kInset, -kInset);
    // The caption takes a third of the whole height, not of the inset area. E.g. at 90 px the
    // caption gets 30 and the value gets 88 - 30 = 58; the value height is clamped at 0 for tiny
    // panels.
    const int captionHeight = height() / 3;
    const int valueHeight = std::max(0, client.height() - captionHeight);

    const QRect captionRect(client.left(), client.top(), client.width(), captionHeight);
    const QRect valueRect(client.left(), client.top() + captionHeight, client.width(), valueHeight);
    // Geometry is set only when it differs, so repeated calls from resize and show leave the
    // labels untouched.
    if (TESTO->geometry() != captionRect)
        TESTO->setGeometry(captionRect);
    if (VALORE->geometry() != valueRect)
        VALORE->setGeometry(valueRect);

    setFontPixels(TESTO, fontPixels(captionHeight, 70));
    setFontPixels(VALORE, fontPixels(valueHeight, 80));
}

void TNumDisplay::setStato(quint8 stato)
{
    FSTATO = stato;
    TESTO->setStyle(LbStaticText::Modern);
    // A value outside 1..4 is stored, but the value label keeps its current colours.
    if (stato >= 1 && stato <= 4) {
        const StateColours& s = kStates[stato - 1];
        VALORE->setColor(s.color);
        VALORE->setFontColor(s.fontColor);
        VALORE->setLightColor(s.lightColor);
        VALORE->setStyle(LbStaticText::Modern);
    }
    update();
}

void TNumDisplay::setAttivo(bool attivo)
{
    const bool changed = attivo != fattivo;
    fattivo = attivo;
    // Turning active always reapplies the active colour. Turning inactive greys the text only on
    // the change itself, so repeated inactive calls do not overwrite a colour set in between.
    if (attivo)
        VALORE->setFontColor(fAttivoColor);
    else if (changed)
        VALORE->setFontColor(kInactiveFont);
    update();
}

void TNumDisplay::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    fitLabels();
}

void TNumDisplay::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    fitLabels();
}
