#pragma once

// What a resizing static text's caption is drawn at when it can be drawn
// whole, worked out over the whole caption with no bound on its length: the
// reference the fitting of captions is held to.

#include <QFont>
#include <QFontMetrics>
#include <QRect>
#include <QString>

namespace whole_caption {

// The caption, laid out in area with flags at font, has room there.
inline bool fitsWhole(const QString& caption, const QFont& font, const QRect& area, int flags)
{
    const QRect need = QFontMetrics(font).boundingRect(area, flags, caption);
    return need.width() <= area.width() && need.height() <= area.height();
}

// The pixel size the caption fits at, its font made a pixel smaller at a time
// down to one pixel; 0 when it fits at none.
inline int shrunkSize(const QString& caption, QFont font, const QRect& area, int flags)
{
    for (int px = QFontInfo(font).pixelSize(); px >= 1; --px) {
        font.setPixelSize(px);
        if (fitsWhole(caption, font, area, flags))
            return px;
    }
    return 0;
}

} // namespace whole_caption
