/*
 * A paint device that draws nothing and records each text item QPainter hands its engine into the
 * public texts vector, with the item's font and the box of its glyph run. The engine takes the
 * painter's transform from updateState before text is drawn, so each box is mapped into device
 * units. metric reports the given size and dpi, so text is measured as on a screen of that
 * resolution. allText joins the recorded runs in draw order.
 */
#include "TextRecorder.h"

#include <QPaintEngine>
#include <QTransform>

#include <climits>

namespace {

class RecordingEngine : public QPaintEngine {
public:
    explicit RecordingEngine(TextRecorder& recorder)
        : QPaintEngine(AllFeatures)
        , m_recorder(recorder)
    {
    }

    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return User; }

    void updateState(const QPaintEngineState& state) override
    {
        // Only the transform is tracked; pen, brush and clip changes are ignored because no pixels
        // are drawn.
        if (state.state() & DirtyTransform)
            m_transform = state.transform();
    }

    void drawTextItem(const QPointF& p, const QTextItem& item) override
    {
        // The box is built from the baseline point: p=(10,20), ascent 12, descent 4, width 50
        // gives (10,8,50,16) before mapping.
        const QRectF run(p.x(), p.y() - item.ascent(), item.width(), item.ascent() + item.descent());
        m_recorder.texts.push_back({item.text(), item.font(), m_transform.mapRect(run)});
    }

    // Nothing but the texts is kept.
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPath(const QPainterPath&) override {}

private:
    TextRecorder& m_recorder;
    QTransform m_transform;
};

} // namespace

TextRecorder::TextRecorder(const QSize& size, int dpi)
    : m_size(size)
    , m_dpi(dpi)
    , m_engine(std::make_unique<RecordingEngine>(*this))
{
}

TextRecorder::~TextRecorder() = default;

QPaintEngine* TextRecorder::paintEngine() const
{
    return m_engine.get();
}

QString TextRecorder::allText() const
{
    QString all;
    for (const Text& t : texts)
        all += t.text;
    return all;
}

int TextRecorder::metric(PaintDeviceMetric metric) const
{
    switch (metric) {
    case PdmWidth:
        return m_size.width();
    case PdmHeight:
        return m_size.height();
    case PdmWidthMM:
        // The millimetre size follows from pixels and dpi: 960 px at 96 dpi is 960*25.4/96 = 254
        // mm.
        return int(m_size.width() * 25.4 / m_dpi);
    case PdmHeightMM:
        return int(m_size.height() * 25.4 / m_dpi);
    case PdmNumColors:
        return INT_MAX;
    case PdmDepth:
        return 32;
    case PdmDpiX:
    case PdmDpiY:
    case PdmPhysicalDpiX:
    case PdmPhysicalDpiY:
        return m_dpi;
    case PdmDevicePixelRatio:
        return 1;
    case PdmDevicePixelRatioScaled:
        return int(devicePixelRatioFScale());
    default:
        return 0;
    }
}
