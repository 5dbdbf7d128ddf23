#pragma once

#include "dusk/core/ArchetypeProxyModel.h"
#include "dusk/core/ItemRoles.h"
#include "dusk/core/ModelController.h"

#include "api/Archetype.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QPixmap>
#include <QRect>

namespace quorin::dawn {
class Document;
class ThumbnailImpl;
} // namespace quorin::dawn

namespace quorin::dusk {

// A drop-down list of the document's entities of some kinds, read from the asset manager model
// through a filtering proxy (the kinds of `mask`, pinned first). Reports the chosen entity by id.
class RenderArchetypeSelectorWidget : public QComboBox {
    Q_OBJECT

public:
    RenderArchetypeSelectorWidget(dawn::Document* document, QAbstractItemModel* model, dawn::Archetype::Type mask,
                                  QWidget* parent = nullptr);
    ~RenderArchetypeSelectorWidget() override;

    // The current row's entity; dawn::InvalidId when the row carries none or there is no row.
    [[nodiscard]] dawn::Id currentId() const;
    // Makes the entity's row current; an entity the list does not hold changes nothing.
    void setCurrentId(dawn::Id id);

    [[nodiscard]] ArchetypeProxyModel& proxy() { return m_proxy; }

signals:
    void selectionChanged(dawn::Id id);

private:
    ArchetypeProxyModel m_proxy;
    ModelController m_modelController;
};

// The preview of a render: its picture at the render's width-to-height ratio, centred, as high as
// the widget, with rounded corners.
class RenderThumbnailWidget : public QAbstractButton {
    Q_OBJECT

public:
    explicit RenderThumbnailWidget(QWidget* parent = nullptr);
    ~RenderThumbnailWidget() override;

    // The engine's preview (top row first) as the picture shown.
    void setImage(const dawn::ThumbnailImpl& image);
    void setRatio(double ratio);

    [[nodiscard]] double ratio() const { return m_ratio; }
    [[nodiscard]] const QPixmap& pixmap() const { return m_pixmap; }
    // Where the picture is drawn for a widget rectangle `rect` at `ratio`.
    [[nodiscard]] static QRect paintRect(const QRect& rect, double ratio);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_ratio = 2.0;
    QPixmap m_pixmap;
};

} // namespace quorin::dusk
