#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class LbFace;
class QWidget;

// The looks the screens share: fonts by pixel size, the colours they name,
// each brand's colours, and the faces that show a pass, a fail or nothing yet.
namespace looks {

// The font families the screens use.
inline const QString verdana{QStringLiteral("Verdana")};
inline const QString tahoma{QStringLiteral("Tahoma")};

// A font of the family, `pixels` high: rounded to whole pixels (half away
// from zero), at least 1, since Qt takes neither fractions nor 0.
QFont pixelFont(const QString& family, double pixels, bool bold = false);
// The base font (family, style) at another height and weight.
QFont pixelFont(const QFont& base, double pixels, bool bold = false);

// A widget's background, filled; and the colour of its plain texts.
void setBackground(QWidget* widget, const QColor& color);
void setTextColor(QWidget* widget, const QColor& color);

// The colours the screens name.
inline const QColor clGreen{0, 128, 0};
inline const QColor clRed{255, 0, 0};
inline const QColor clYellow{255, 255, 0};
inline const QColor clWhite{255, 255, 255};
inline const QColor clBlack{0, 0, 0};
inline const QColor clSilver{192, 192, 192};
inline const QColor clBtnFace{212, 208, 200};   // a dialog's face
inline const QColor titleOrange{255, 128, 64};  // the titles of the menu and the booking list
inline const QColor panelGrey{240, 240, 240};   // the configuration's panels

// The colours of a push button under a brand.
struct BrandButtonColours {
    QColor color;
    QColor lightColor;
    QColor hotTrackColor;   // the face under the mouse
    QColor fontColor;
};
// The form colour of each brand (alternate: the brand the program folder names).
QColor brandFormColor(bool alternate);
BrandButtonColours brandButtonColours(bool alternate);
// Paints a push button (LbButton) in the brand's colours; other controls are left alone.
void paintBrandButton(QWidget* control, bool alternate);

// A face's colour, the light colour of its edges and its caption's colour.
void paintFace(LbFace& face, const QColor& color, const QColor& light, const QColor& font);
// Green with a white caption.
void paintPass(LbFace& face);
// Red with a yellow caption.
void paintFail(LbFace& face);
// Silver with a black caption: nothing to show yet.
void paintBlank(LbFace& face);

} // namespace looks
