#pragma once

#include "LbStaticText.h"

#include <QColor>

// The faces the test sequence gives its button, live rows and summary, in the
// colours the screens name (clGreen, clRed, ...).
namespace looks {

inline const QColor clGreen{0, 128, 0};
inline const QColor clRed{255, 0, 0};
inline const QColor clYellow{255, 255, 0};
inline const QColor clWhite{255, 255, 255};
inline const QColor clBlack{0, 0, 0};
inline const QColor clSilver{192, 192, 192};
inline const QColor passLight = fromTColor(47360);     // light edge of a green face
inline const QColor failLight = fromTColor(6711039);   // light edge of a red face

inline void paintFace(LbFace& face, const QColor& color, const QColor& light, const QColor& font)
{
    face.setColor(color);
    face.setLightColor(light);
    face.setFontColor(font);
}

inline void paintPass(LbFace& face) { paintFace(face, clGreen, passLight, clWhite); }
inline void paintFail(LbFace& face) { paintFace(face, clRed, failLight, clYellow); }
inline void paintBlank(LbFace& face) { paintFace(face, clSilver, clWhite, clBlack); }

} // namespace looks
