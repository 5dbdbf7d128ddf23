/*
 * Shows which import an asset came from, following its URI through the asset library to a
 * descriptor and from there to the importer. The full texts are kept apart from the labels, which
 * hold only what fits. Both a new entity and a resize end in the same elision step, which starts
 * again from the full texts.
 */
#include "dusk/inspectors/SourceWidget.h"

#include "dusk/core/Translate.h"
#include "dusk/inspectors/InspectorForms.h"
#include "dusk/widgets/SectionWidget.h"

#include "api/Archetype.h"
#include "asset/AssetLibrary.h"
#include "document/Document.h"
#include "document/ImporterDescriptor.h"

#include <QFormLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace quorin::dusk {

using dawn::Archetype;

namespace {

const QString kUnknown = QStringLiteral("-");

// The tooltip is set only when something was cut and is cleared otherwise, so a label that has
// become wide enough loses its old one.
void elideInto(QLabel* label, const QString& text) {
    const QString elided = label->fontMetrics().elidedText(text, Qt::ElideMiddle, label->width());
    label->setText(elided);
    label->setToolTip(elided == text ? QString() : text);
}

} // namespace

// The labels and the stored texts start with the same dash, so a resize before the first setEntity
// keeps showing it.
SourceWidget::SourceWidget(dawn::Document* document, QWidget* parent)
    : QWidget(parent), m_document(document), m_file(new QLabel(kUnknown, this)),
      m_asset(new QLabel(kUnknown, this)), m_fileText(kUnknown), m_assetText(kUnknown) {
    for (QLabel* label : {m_file, m_asset}) {
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        // The label is sized by the form, not by its text, so that a long name elides.
        label->setMinimumWidth(1);
    }
    auto* content = new QWidget(this);
    auto* form = createInspectorForm(content, 12);
    addInspectorFormRow(form, translate("Sidebar", "TXT_File", "File"), m_file);
    addInspectorFormRow(form, translate("Sidebar", "TXT_Asset", "Asset"), m_asset);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new SectionWidget(translate("Sidebar", "TXT_Source", "Source"), content, this));
}

// Null disables the widget. An entity that is not an asset returns early and leaves the earlier
// texts in place.
void SourceWidget::setEntity(dawn::Id entity) {
    setEnabled(entity != entt::null);
    if (!m_document->isOfType(Archetype::Type::Asset, entity)) {
        return;
    }
    // What this asset does not tell shows "-", never the previous asset's source.
    QString file = kUnknown;
    // Each lookup may fail on its own: without a valid URI or a descriptor both rows show the
    // dash, while a descriptor whose importer is not found still gives the asset name and leaves
    // only the file unknown.
    QString asset = kUnknown;
    const std::optional<dawn::Uri> uri = Archetype(entity, m_document).uri();
    if (uri && uri->isValid()) {
        const dawn::AssetLibrary& library = m_document->assetLibrary();
        if (const std::optional<dawn::AssetDescriptor> descriptor = library.assetDescriptor(*uri)) {
            asset = QString::fromStdString(descriptor->name);
            if (const auto importer = library.importerDescriptor(descriptor->importer)) {
                file = QString::fromStdString(importer->name);
            }
        }
    }
    showTexts(file, asset);
}

// Stores the full texts before eliding, because elide reads them from the members.
void SourceWidget::showTexts(const QString& file, const QString& asset) {
    m_fileText = file;
    m_assetText = asset;
    elide();
}

// Works from the stored texts rather than from the labels: text already shortened in a label could
// not grow back when the widget widens.
void SourceWidget::elide() {
    elideInto(m_file, m_fileText);
    elideInto(m_asset, m_assetText);
}

// The elision depends on the label widths, so it is redone after each resize.
void SourceWidget::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    elide();
}

} // namespace quorin::dusk
