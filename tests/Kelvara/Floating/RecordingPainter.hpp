/*
 * Turns a painting into data that a test can search. QPainter asks RecordingDevice for its engine,
 * reports state changes through updateState(), and then sends the drawing calls, which are stored
 * with the pen, opacity and transform last reported. Nothing clears the lists, so a second painter
 * on the same device adds to them; use a new device for each painting to be checked.
 */
#pragma once
// A paint device that keeps what was drawn on it instead of pixels: every text run with its colour and
// opacity, and every picture with the box it was drawn into, both in device coordinates.

#include <QPaintDevice>
#include <QPaintEngine>
#include <QTransform>

#include <vector>

namespace kelvara::app::testing {

struct DrawnText {
    QString text;
    QColor colour;
    double opacity = 1;
    QPointF at; // the baseline start, in device coordinates
    // A pen alpha of 0.85 under a painter opacity of 0.9 gives 0.765.
    double alpha() const { return colour.alphaF() * opacity; }
};

struct DrawnPicture {
    QSize picture; // its pixel size
    QRectF box; // where it went, in device coordinates (the bounds of the turned box)
    double opacity = 1;
};

class RecordingEngine final : public QPaintEngine {
public:
    // Claiming all features makes QPainter pass transforms and opacity on to the engine instead of
    // emulating them.
    RecordingEngine()
        : QPaintEngine(QPaintEngine::AllFeatures)
    {
    }
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }
    void updateState(const QPaintEngineState& changed) override
    {
        // Only the parts flagged as dirty are read; the others keep their last value.
        if (changed.state() & DirtyPen)
            pen_ = changed.pen();
        if (changed.state() & DirtyOpacity)
            opacity_ = changed.opacity();
        if (changed.state() & DirtyTransform)
            transform_ = changed.transform();
    }
    void drawTextItem(const QPointF& p, const QTextItem& item) override
    {
        texts.push_back({ item.text(), pen_.color(), opacity_, transform_.map(p) });
    }
    void drawImage(const QRectF& r, const QImage& image, const QRectF&, Qt::ImageConversionFlags) override
    {
        // mapRect() gives the upright bounds, so a turned picture gets a larger box with the same
        // centre. The source rectangle is ignored.
        pictures.push_back({ image.size(), transform_.mapRect(r), opacity_ });
    }
    void drawPixmap(const QRectF& r, const QPixmap& pixmap, const QRectF&) override
    {
        pictures.push_back({ pixmap.size(), transform_.mapRect(r), opacity_ });
    }
    // Shapes are only counted, together with polygons; where they went is not kept.
    void drawPath(const QPainterPath&) override { ++paths; }
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override { ++paths; }

    std::vector<DrawnText> texts;
    std::vector<DrawnPicture> pictures;
    int paths = 0;

private:
    QPen pen_;
    double opacity_ = 1;
    QTransform transform_;
};

class RecordingDevice final : public QPaintDevice {
public:
    explicit RecordingDevice(QSize size)
        : size_(size)
    {
    }
    QPaintEngine* paintEngine() const override { return &engine; }
    // Mutable because paintEngine() is const but must return a pointer through which the engine
    // can be changed.
    mutable RecordingEngine engine;

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
            return size_.width();
        case PdmHeight:
            return size_.height();
        case PdmWidthMM:
            // Pixels * 25.4 / 96 in whole numbers, to agree with the 96 dpi below: 420 pixels give
            // 111 mm.
            return size_.width() * 254 / 960;
        case PdmHeightMM:
            return size_.height() * 254 / 960;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return 0;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            return static_cast<int>(devicePixelRatioFScale());
        default:
            return QPaintDevice::metric(metric);
        }
    }

private:
    QSize size_;
};

} // namespace kelvara::app::testing
