#pragma once

// A paint device that records what is painted on it instead of rasterising it: the texts handed
// to the painter (after any elision) and the number of lines drawn. Tests use it to check what a
// user would read, and how much a painter draws, without reading pixels.
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QString>
#include <QStringList>
#include <QTextItem>
#include <QWidget>

namespace quorin::test {

class PaintRecorder : public QPaintDevice {
public:
    explicit PaintRecorder(const QSize& size) : m_size(size), m_engine(this) {}

    [[nodiscard]] QPaintEngine* paintEngine() const override { return &m_engine; }

    [[nodiscard]] const QStringList& texts() const { return m_texts; }
    [[nodiscard]] long long lines() const { return m_lines; }
    void clear() {
        m_texts.clear();
        m_lines = 0;
    }

protected:
    int metric(PaintDeviceMetric metric) const override {
        switch (metric) {
        case PdmWidth: return m_size.width();
        case PdmHeight: return m_size.height();
        case PdmWidthMM: return m_size.width() * 254 / 960;
        case PdmHeightMM: return m_size.height() * 254 / 960;
        case PdmNumColors: return 1 << 24;
        case PdmDepth: return 32;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY: return 96;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    class Engine : public QPaintEngine {
    public:
        explicit Engine(PaintRecorder* owner) : QPaintEngine(QPaintEngine::AllFeatures), m_owner(owner) {}
        bool begin(QPaintDevice* /*device*/) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState& /*state*/) override {}
        void drawPixmap(const QRectF& /*r*/, const QPixmap& /*pm*/, const QRectF& /*sr*/) override {}
        void drawTextItem(const QPointF& /*p*/, const QTextItem& item) override { m_owner->m_texts << item.text(); }
        void drawLines(const QLineF* /*lines*/, int count) override { m_owner->m_lines += count; }
        void drawLines(const QLine* /*lines*/, int count) override { m_owner->m_lines += count; }
        void drawPath(const QPainterPath& /*path*/) override {}
        void drawPolygon(const QPointF* /*points*/, int /*count*/, PolygonDrawMode /*mode*/) override {}
        Type type() const override { return QPaintEngine::User; }

    private:
        PaintRecorder* m_owner;
    };

    QSize m_size;
    mutable Engine m_engine;
    QStringList m_texts;
    long long m_lines{0};
};

// The texts a widget and its children paint, as the user would read them.
inline QStringList textsPainted(QWidget& widget) {
    PaintRecorder recorder(widget.size());
    widget.render(&recorder, QPoint(), QRegion(), QWidget::DrawChildren);
    return recorder.texts();
}

} // namespace quorin::test
