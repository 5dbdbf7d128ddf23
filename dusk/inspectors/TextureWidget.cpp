/*
 * Builds a texture slot from a preview, a picker, a delete button and a description, and keeps all
 * four in step with one stored id. Picks arrive through onPicked, which drops a null answer, while
 * the delete button and outside callers go straight to setTexture. That method refreshes the parts
 * and then reports the new id through textureChanged.
 */
#include "dusk/inspectors/TextureWidget.h"

#include "dusk/core/AssetHelper.h"
#include "dusk/inspectors/ThumbnailWidget.h"
#include "dusk/widgets/ArchetypePopoverWidget.h"

#include "noon/style/NoonStyle.h"
#include "noon/theme/Theme.h"

#include "api/Texture.h"
#include "document/Document.h"
#include "io/Thumbnail.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorin::dusk {

using dawn::Archetype;

namespace {

// Twice the height of a large control row with a quarter of the layout's top and bottom margins.
int previewSide(const QWidget* widget) {
    // Without a theme the fallbacks give 2 * (28 + 4 + 4) = 72 pixels.
    const noon::Theme* theme = noon::themeOf(widget);
    const int controlHeight = theme != nullptr ? theme->controlHeightLarge : 28;
    const QStyle* style = widget->style();
    const int top = theme != nullptr ? style->pixelMetric(QStyle::PM_LayoutTopMargin) / 4 : 4;
    const int bottom = theme != nullptr ? style->pixelMetric(QStyle::PM_LayoutBottomMargin) / 4 : 4;
    return 2 * (controlHeight + top + bottom);
}

} // namespace

TextureWidget::TextureWidget(QWidget* parent, dawn::Document* document, AssetManagerModel* model)
    : QWidget(parent), m_document(document), m_preview(new ThumbnailWidget(this)),
      m_picker(new ArchetypePopoverWidget(document, model,
                                          static_cast<std::uint64_t>(Archetype::Type::Texture), 0, this)),
      m_deleteButton(new QPushButton(this)), m_description(new QLabel(this)) {
    m_deleteButton->setIcon(QIcon(":/dusk/resources/icons/16/Action/Delete.svg"));
    m_deleteButton->setEnabled(false);
    m_deleteButton->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Ignored lets the row's layout choose the picker's width, so its size hint cannot push the
    // row wider.
    m_picker->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    const int side = previewSide(this);
    // The size must be fixed before a texture is shown, because ThumbnailWidget::setPixmap scales
    // the picture to the size the widget has at that moment.
    m_preview->setFixedSize(side, side);

    auto* row = new QWidget(this);
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(8);
    rowLayout->addWidget(m_picker);
    rowLayout->addWidget(m_deleteButton);
    auto* column = new QWidget(this);
    auto* columnLayout = new QVBoxLayout(column);
    columnLayout->setContentsMargins(0, 0, 0, 0);
    columnLayout->setSpacing(8);
    // The row sits at the bottom of its cell and the description at the top of the next, so the
    // two stay together when the column is taller than both.
    columnLayout->addWidget(row, 0, Qt::AlignBottom);
    columnLayout->addWidget(m_description, 0, Qt::AlignTop);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    layout->addWidget(m_preview);
    layout->addWidget(column);

    connect(m_picker, &ArchetypePopoverWidget::selectionChanged, this, &TextureWidget::onPicked);
    // Calls setTexture directly, since onPicked would ignore the null id that empties the slot.
    connect(m_deleteButton, &QPushButton::clicked, this, [this] { setTexture(entt::null); });
}

void TextureWidget::onPicked(dawn::Id id) {
    // The picker answers -1 when its list cannot show the current texture (a private texture at
    // the standard level, or one a search filtered out): that is no pick, the slot keeps it.
    if (id == entt::null) {
        return;
    }
    setTexture(id);
}

void TextureWidget::setTexture(dawn::Id id) {
    // Showing the current id again does nothing, so a listener that answers textureChanged by
    // setting the same id back does not start a loop.
    if (id == m_texture) {
        return;
    }
    if (m_document->isOfType(Archetype::Type::Texture, id)) {
        const dawn::Texture texture(id, m_document);
        m_description->setText(AssetHelper::imageDescription(texture));
        m_texture = id;
        m_preview->setPixmap(AssetHelper::thumbnailPixmap(texture.thumbnail()));
    } else {
        m_description->clear();
        m_texture = entt::null;
        m_preview->setPixmap(QPixmap());
    }
    m_deleteButton->setEnabled(m_texture != entt::null);
    {
        // Set silently: the picker's answer is no pick of the user's.
        const QSignalBlocker blocker(m_picker);
        static_cast<void>(m_picker->setCurrentId(m_texture));
    }
    // Emitted last, when the id, the preview, the button and the picker already agree, so a slot
    // that reads texture() gets the new value.
    emit textureChanged(m_texture);
}

} // namespace quorin::dusk
