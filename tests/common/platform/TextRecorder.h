#pragma once

#include <QFont>
#include <QPaintDevice>
#include <QRectF>
#include <QSize>
#include <QString>
#include <memory>
#include <vector>

class QPaintEngine;

// A paint device that draws nothing and keeps every text drawn on it: what
// was drawn, in which font, and where it lies (the run of glyphs from its
// start to its advance, ascent to descent), in the device's units.
class TextRecorder : public QPaintDevice {
public:
    struct Text {
        QString text;
        QFont font;
        QRectF rect;
    };

    explicit TextRecorder(const QSize& size, int dpi = 96);
    ~TextRecorder() override;

    QPaintEngine* paintEngine() const override;

    // The texts drawn, in the order they were drawn; a line may come in runs.
    std::vector<Text> texts;
    // All the texts drawn, one after the other.
    QString allText() const;

protected:
    int metric(PaintDeviceMetric metric) const override;

private:
    QSize m_size;
    int m_dpi;
    std::unique_ptr<QPaintEngine> m_engine;
};
