/*
 * Builds the shared looks: fonts at whole pixel sizes, palette colours for plain widgets, and the
 * brand and result colours set on LbFace objects through paintFace.
 */
#include "Looks.h"

#include "LbButton.h"
#include "LbStaticText.h"

#include <QPalette>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace looks {

QFont pixelFont(const QString& family, double pixels, bool bold)
{
    return pixelFont(QFont(family), pixels, bold);
}

QFont pixelFont(const QFont& base, double pixels, bool bold)
{
    QFont font = base;
    // Example: 10.5 pixels becomes 11; 0.4 rounds to 0 and is raised to 1.
    font.setPixelSize(std::max(1, int(std::lround(pixels))));
    font.setBold(bold);
    return font;
}

void setBackground(QWidget* widget, const QColor& color)
{
    QPalette p = widget->palette();
    p.setColor(QPalette::Window, color);
    widget->setPalette(p);
    // Without auto-fill a child widget leaves its Window colour unpainted, so the colour set above
    // would not show.
    widget->setAutoFillBackground(true);
}

void setTextColor(QWidget* widget, const QColor& color)
{
    QPalette p = widget->palette();
    p.setColor(QPalette::WindowText, color);
    widget->setPalette(p);
}

QColor brandFormColor(bool alternate)
{
    return alternate ? QColor(0, 128, 64) : QColor(0, 30, 60);
}

BrandButtonColours brandButtonColours(bool alternate)
{
    if (alternate)
        return {clSilver, clWhite, clYellow, clBlack};
    return {QColor(0, 64, 128), QColor(166, 202, 240), QColor(0, 106, 213), clWhite};
}

void paintBrandButton(QWidget* control, bool alternate)
{
    // Controls that are not LbButton fail the cast and keep their colours.
    auto* button = qobject_cast<LbButton*>(control);
    if (!button)
        return;
    const BrandButtonColours colours = brandButtonColours(alternate);
    button->setColor(colours.color);
    button->setLightColor(colours.lightColor);
    button->setHotTrackColor(colours.hotTrackColor);
    button->setFontColor(colours.fontColor);
}

void paintFace(LbFace& face, const QColor& color, const QColor& light, const QColor& font)
{
    // Each setter calls faceChanged; for LbButton and LbStaticText that is update(), which Qt
    // merges into one repaint.
    face.setColor(color);
    face.setLightColor(light);
    face.setFontColor(font);
}

void paintPass(LbFace& face)
{
    // The light colours here are given as 0x00BBGGRR numbers, hence fromTColor.
    paintFace(face, clGreen, fromTColor(47360), clWhite);
}

void paintFail(LbFace& face)
{
    paintFace(face, clRed, fromTColor(6711039), clYellow);
}

void paintBlank(LbFace& face)
{
    paintFace(face, clSilver, clWhite, clBlack);
}

} // namespace looks
