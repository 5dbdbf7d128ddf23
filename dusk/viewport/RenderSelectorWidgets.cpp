/*
 * Implements two widgets for choosing and previewing a render. The drop-down puts a filtering
 * proxy between the asset model and the combo box, and translates between rows and entity ids
 * through the item role and the model controller. The thumbnail keeps a pixmap and a ratio, each
 * setter asks for a repaint, and painting fits the picture into the widget.
 */
#include "dusk/viewport/RenderSelectorWidgets.h"

#include "dusk/core/AssetHelper.h"
#include "dusk/core/ItemRoles.h"

#include "io/Thumbnail.h"

#include "noon/paint/PaintingPrimitives.h"
#include "noon/paint/PixmapHelpers.h"
#include "noon/style/NoonStyle.h"
#include "noon/theme/Theme.h"

#include <QPainter>

#include <algorithm>

namespace quorin::dusk {

RenderArchetypeSelectorWidget::RenderArchetypeSelectorWidget(dawn::Document* document, QAbstractItemModel* model,
                                                             dawn::Archetype::Type mask, QWidget* parent)
    : QComboBox(parent), m_proxy(model), m_modelController(document, &m_proxy) {
    // The same bits filter the list and pin its first rows. Both are set before `setModel`, so the
    // combo box takes a list already filtered, and the signal is connected after it, so the row
    // the box picks by itself at that moment is not reported.
    const auto bits = static_cast<std::uint64_t>(mask);
    m_proxy.setTypeFilter(bits);
    m_proxy.setPinnedTypes(ArchetypeProxyModel::PinFirst, bits);
    setModel(&m_proxy);
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
    connect(this, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int row) {
        // A row that carries no id emits nothing.
        if (const std::optional<dawn::Id> id = identifierOf<dawn::Id>(itemData(row, ArchetypeIdRole))) {
            emit selectionChanged(*id);
        }
    });
}

RenderArchetypeSelectorWidget::~RenderArchetypeSelectorWidget() = default;

dawn::Id RenderArchetypeSelectorWidget::currentId() const {
    return identifierOf<dawn::Id>(currentData(ArchetypeIdRole)).value_or(dawn::Id(entt::null));
}

void RenderArchetypeSelectorWidget::setCurrentId(dawn::Id id) {
    const QModelIndex index = m_modelController.indexOf(id);
    // The list shows the proxy's top level only.
    if (index.isValid() && !index.parent().isValid()) {
        setCurrentIndex(index.row());
    }
}

RenderThumbnailWidget::RenderThumbnailWidget(QWidget* parent)
    : QAbstractButton(parent) {
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMaximumSize(500, 250);
    if (const auto* style = qobject_cast<const noon::NoonStyle*>(this->style())) {
        setFont(style->theme().font(noon::Theme::S1));
    }
    noon::showFocusRing(this, noon::RadiusesF(height() / 10));
    setMouseTracking(true);
}

RenderThumbnailWidget::~RenderThumbnailWidget() = default;

void RenderThumbnailWidget::setImage(const dawn::ThumbnailImpl& image) {
    m_pixmap = AssetHelper::thumbnailPixmap(image);
    update();
}

void RenderThumbnailWidget::setRatio(double ratio) {
    m_ratio = ratio;
    update();
}

QRect RenderThumbnailWidget::paintRect(const QRect& rect, double ratio) {
    QRect r = rect;
    // Width follows from height and is limited to the widget. For 500 by 200 at ratio 1.5 the
    // picture is 300 wide and starts at 100; at ratio 3 it would need 600 and gets 500.
    const int w = std::min(r.width(), static_cast<int>(r.height() * ratio));
    r.setLeft(static_cast<int>((r.width() - w) * 0.5));
    r.setWidth(w);
    return r;
}

void RenderThumbnailWidget::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    if (m_pixmap.isNull()) {
        return;
    }
    const QRect r = paintRect(rect(), m_ratio);
    if (r.isEmpty()) {
        return;
    }
    // The pixmap is fitted to the target size before its corners are rounded, so the radius of 6
    // is not scaled with the picture.
    const QPixmap covered = noon::getExtendedPixmap(m_pixmap, r.size());
    painter.drawPixmap(r, noon::getRoundedPixmap(covered, noon::RadiusesF(6.0)));
}

} // namespace quorin::dusk
