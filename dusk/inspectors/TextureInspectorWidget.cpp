/*
 * Shows one texture and lets the user rename it. A selection fills the name, source, preview and
 * description from the document; after that only the name is kept current, through the observer
 * callback. A finished edit of the name goes to the document, and the entity remembered from the
 * last selection decides both where it is written and which notifications count.
 */
#include "dusk/inspectors/TextureInspectorWidget.h"

#include "dusk/core/AssetHelper.h"
#include "dusk/core/Translate.h"
#include "dusk/inspectors/NameSection.h"
#include "dusk/inspectors/PageSelection.h"
#include "dusk/inspectors/SourceWidget.h"
#include "dusk/inspectors/ThumbnailWidget.h"
#include "dusk/widgets/SectionWidget.h"

#include "api/Texture.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace quorin::dusk {

using dawn::Archetype;

// The observer base takes the document by reference, so the pointer must not be null.
TextureInspectorWidget::TextureInspectorWidget(dawn::Document* document, QWidget* parent)
    : Inspector(parent), ArchetypeObserver(*document), m_name(createNameEdit(this)),
      m_source(new SourceWidget(document, this)), m_thumbnail(new ThumbnailWidget(this)),
      m_description(new QLabel(this)), m_document(document) {
    m_thumbnail->setFixedSize(200, 200);
    m_description->setAlignment(Qt::AlignHCenter);
    auto* preview = new QWidget(this);
    auto* previewLayout = new QVBoxLayout(preview);
    previewLayout->setContentsMargins(0, 0, 0, 0);
    previewLayout->setSpacing(8);
    previewLayout->addWidget(m_thumbnail, 0, Qt::AlignHCenter);
    previewLayout->addWidget(m_description, 0, Qt::AlignHCenter);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(createNameSection(m_name, this));
    layout->addWidget(m_source);
    layout->addWidget(new SectionWidget(translate("Sidebar", "TXT_Preview", "Preview"), preview, this));
    // Qt emits editingFinished on Enter and also on loss of focus, possibly when no texture is
    // selected or the entity is no longer one; the type check keeps the name from being written
    // then.
    connect(m_name, &QLineEdit::editingFinished, this, [this] {
        if (m_document->isOfType(Archetype::Type::Texture, m_entity)) {
            commitEntityName(m_name, dawn::Archetype(m_entity, m_document));
        }
    });
}

TextureInspectorWidget::~TextureInspectorWidget() = default;

// The entity is stored before the early returns, so the rename handler and nameChanged follow the
// new selection even when nothing is shown for it.
void TextureInspectorWidget::setSelection(const std::vector<dawn::Id>& ids) {
    m_entity = followSelection(this, ids);
    if (ids.empty()) {
        return;
    }
    if (!m_document->isOfType(Archetype::Type::Texture, m_entity)) {
        return;
    }
    const dawn::Texture texture(m_entity, m_document);
    showEntityName(m_name, dawn::Archetype(m_entity, m_document));
    m_source->setEntity(m_entity);
    // The thumbnail and the description are read only here; a texture that changes while selected
    // shows its new image at the next setSelection.
    m_thumbnail->setPixmap(AssetHelper::thumbnailPixmap(texture.thumbnail()));
    m_description->setText(AssetHelper::imageDescription(texture));
}

// Reads the name through the document, as setSelection does, so both paths display it alike.
// Renames of other entities are ignored.
void TextureInspectorWidget::nameChanged(entt::entity entity, const std::string& /*name*/) {
    if (entity == m_entity) {
        showEntityName(m_name, dawn::Archetype(m_entity, m_document));
    }
}

} // namespace quorin::dusk
