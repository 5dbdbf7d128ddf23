/*
 * Keeps the page in view matched to the current selection and ends edits before their page changes
 * hands. Selection signals of the four element types meet in onSelected, which filters them by
 * context and passes entities to showSelection and the rest to showPage; both end in openPage or
 * showLabel. Those two share m_shownSelection, which tells a new selection from a repeated one,
 * and m_letGoOfShownPage, which empties the outgoing page whatever its type. Their order matters:
 * focus is released first, then the old page lets go, then the new widget becomes current.
 */
#include "dusk/inspectors/InspectorSidebarWidget.h"

#include "dusk/core/Translate.h"

#include "noon/style/NoonStyle.h"
#include "noon/theme/Theme.h"

#include "document/Document.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <utility>

namespace quorin::dusk {

using IdSignal = void (SelectionController::*)(SelectionController::Context, SelectionController::Change,
                                               std::vector<dawn::Id>);
using UidSignal = void (SelectionController::*)(SelectionController::Context, SelectionController::Change,
                                                std::vector<foundation::Uid>);
using UriSignal = void (SelectionController::*)(SelectionController::Context, SelectionController::Change,
                                                std::vector<dawn::Uri>);
using MediaSignal = void (SelectionController::*)(SelectionController::Context, SelectionController::Change,
                                                  std::vector<dawn::MediaId>);

// The observer base is bound during construction, so the controller must be non-null and already
// have its document.
InspectorSidebarWidget::InspectorSidebarWidget(SelectionController* selectionController, QWidget* parent)
    : QStackedWidget(parent), dawn::DocumentObserver(*selectionController->document()),
      m_selectionController(selectionController),
      m_emptyLabel(new QLabel(translate("Sidebar", "TXT_EmptySelection", "No current selection"), this)),
      m_unmatchedLabel(new QLabel(translate("Sidebar", "TXT_UnknownSelection", "Unknown selection"), this)) {
    m_emptyLabel->setAlignment(Qt::AlignCenter);
    m_unmatchedLabel->setAlignment(Qt::AlignCenter);
    setContentsMargins(0, 0, 0, 0);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    addWidget(m_emptyLabel);
    addWidget(m_unmatchedLabel);
    setCurrentWidget(m_emptyLabel);

    connect(selectionController, static_cast<IdSignal>(&SelectionController::selected), this,
            &InspectorSidebarWidget::onSelected<dawn::Id>);
    connect(selectionController, static_cast<UidSignal>(&SelectionController::selected), this,
            &InspectorSidebarWidget::onSelected<foundation::Uid>);
    connect(selectionController, static_cast<UriSignal>(&SelectionController::selected), this,
            &InspectorSidebarWidget::onSelected<dawn::Uri>);
    connect(selectionController, static_cast<MediaSignal>(&SelectionController::selected), this,
            &InspectorSidebarWidget::onSelected<dawn::MediaId>);
    connect(this, &InspectorSidebarWidget::refreshInvoked, this, &InspectorSidebarWidget::refresh);
}

InspectorSidebarWidget::~InspectorSidebarWidget() = default;

// The wrapper is a child of the sidebar and takes the inspector into its scroll area, so Qt's
// parent ownership deletes both with the sidebar.
InspectorWrapper<dawn::Id>* InspectorSidebarWidget::addInspector(Inspector<dawn::Id>* inspector) {
    auto* page = new InspectorWrapper<dawn::Id>(inspector, this);
    addWidget(page);
    return page;
}

InspectorWrapper<dawn::Uri>* InspectorSidebarWidget::addInspector(Inspector<dawn::Uri>* inspector) {
    auto* page = new InspectorWrapper<dawn::Uri>(inspector, this);
    addWidget(page);
    return page;
}

InspectorWrapper<dawn::MediaId>* InspectorSidebarWidget::addInspector(Inspector<dawn::MediaId>* inspector) {
    auto* page = new InspectorWrapper<dawn::MediaId>(inspector, this);
    addWidget(page);
    return page;
}

void InspectorSidebarWidget::registerStandardInspector(dawn::Archetype::Type kinds,
                                                       InspectorWrapper<dawn::Id>* page) {
    // A later page registered for an equal mask takes the earlier one's place in the table.
    m_standardInspectors.insert(static_cast<quint64>(kinds), page);
}

void InspectorSidebarWidget::registerAdminInspector(dawn::Archetype::Type kinds,
                                                    InspectorWrapper<dawn::Id>* page) {
    m_adminInspectors.insert(static_cast<quint64>(kinds), page);
}

template <typename T>
void InspectorSidebarWidget::onSelected(Context context, SelectionController::Change change,
                                        const std::vector<T>& selection) {
    // A switch of context is followed whichever context it names; a plain selection change counts
    // when it comes from the context in view, and other changes are dropped.
    if (change == SelectionController::CurrentContext) {
        m_currentContext = context;
    } else if (change != SelectionController::Selection || context != m_currentContext) {
        return;
    }
    if constexpr (std::is_same_v<T, dawn::Id>) {
        showSelection(context, selection);
    } else if constexpr (std::is_same_v<T, foundation::Uid>) {
        showPage(m_uidInspector, selection);
    } else if constexpr (std::is_same_v<T, dawn::Uri>) {
        showPage(m_assetInspector, selection);
    } else {
        showPage(m_mediaInspector, selection);
    }
}

void InspectorSidebarWidget::showSelection(Context context, const std::vector<dawn::Id>& ids) {
    // The kinds are joined by OR and looked up as one exact key: entities with kinds 1 and 2 give
    // 3, which finds a page registered for 3 but not one for 1. An id for which the document gives
    // no type adds nothing, so such ids alone leave 0.
    std::uint64_t kinds = 0;
    const dawn::Document* document = m_selectionController->document();
    for (const dawn::Id id : ids) {
        if (const std::optional<dawn::Archetype::Type> kind = document->typeOf(id)) {
            kinds |= static_cast<std::uint64_t>(*kind);
        }
    }
    const auto& inspectors =
        context == SelectionController::EditContext ? m_adminInspectors : m_standardInspectors;
    const auto found = inspectors.constFind(kinds);
    if (found == inspectors.constEnd()) {
        showLabel(ids.empty() ? m_emptyLabel : m_unmatchedLabel);
        return;
    }
    openPage(found.value(), ids);
}

template <typename T>
void InspectorSidebarWidget::showPage(InspectorWrapper<T>* page, const std::vector<T>& selection) {
    // An empty selection gets the empty label even when no page is registered; a filled one
    // without a page gets the unmatched label.
    if (page == nullptr || selection.empty()) {
        showLabel(selection.empty() ? m_emptyLabel : m_unmatchedLabel);
        return;
    }
    openPage(page, selection);
}

template <typename T>
void InspectorSidebarWidget::openPage(InspectorWrapper<T>* page, const std::vector<T>& selection) {
    std::vector<T>& shown = std::get<std::vector<T>>(m_shownSelection);
    // Worked out before letGoOfShownPage runs, since that clears the very vector shown refers to.
    // The same elements on the same page are not fresh, so a refresh keeps the focus and the
    // scroll position.
    const bool fresh = currentWidget() != page || shown != selection;
    if (fresh) {
        releaseFocus();
    }
    if (currentWidget() != page) {
        letGoOfShownPage();
    }
    setCurrentWidget(page);
    page->setSelection(selection);
    // The lambda hides T, so a later page or label can empty this page without knowing its element
    // type.
    m_letGoOfShownPage = [page] { page->setSelection({}); };
    shown = selection;
    if (fresh) {
        page->scrollArea()->verticalScrollBar()->setValue(0);
        page->scrollArea()->horizontalScrollBar()->setValue(0);
    }
}

void InspectorSidebarWidget::showLabel(QLabel* label) {
    if (currentWidget() != label) {
        releaseFocus();
    }
    // Follows releaseFocus, because an edit ended by the loss of focus must still find its entity
    // on the page.
    letGoOfShownPage();
    setCurrentWidget(label);
}

void InspectorSidebarWidget::letGoOfShownPage() {
    // The member is emptied before the call, so a nested or repeated call finds nothing left to
    // do.
    if (const std::function<void()> letGo = std::exchange(m_letGoOfShownPage, {})) {
        letGo();
    }
    m_shownSelection = {};
}

void InspectorSidebarWidget::releaseFocus() {
    // The window remembers its focus widget even while it is inactive. A box outside the sidebar
    // keeps its focus.
    QWidget* focused = window()->focusWidget();
    if (focused != nullptr && isAncestorOf(focused)) {
        // Leaving the box ends its edit while the page still shows the entity it was made for.
        focused->clearFocus();
    }
}

// The replaced content's pages go out of sight before it is emptied, and the box being typed in
// ends its edit while its page still shows the entity it was made for.
void InspectorSidebarWidget::clearing() {
    releaseFocus();
    m_shownSelection = {};
}

// Asks the controller for one element type after another and shows the first that answers; if none
// does, the sidebar stays as it is.
void InspectorSidebarWidget::refresh() {
    std::vector<dawn::Id> ids;
    if (m_selectionController->selectedIds(m_currentContext, ids)) {
        showSelection(m_currentContext, ids);
        return;
    }
    std::vector<foundation::Uid> uids;
    if (m_selectionController->selectedUids(m_currentContext, uids)) {
        showPage(m_uidInspector, uids);
        return;
    }
    std::vector<dawn::Uri> uris;
    if (m_selectionController->selectedUris(m_currentContext, uris)) {
        showPage(m_assetInspector, uris);
        return;
    }
    std::vector<dawn::MediaId> media;
    if (m_selectionController->selectedMediaIds(m_currentContext, media)) {
        showPage(m_mediaInspector, media);
    }
}

void InspectorContentWidget::paintEvent(QPaintEvent*) {
    const noon::Theme* theme = noon::themeOf(this);
    // Without a theme nothing is painted here.
    if (theme == nullptr) {
        return;
    }
    QPainter painter(this);
    painter.fillRect(rect(), theme->backgroundColorMain2);
}

QScrollArea* buildInspectorScrollArea(QWidget* wrapper, QWidget* inspector) {
    auto* scrollArea = new QScrollArea(wrapper);
    auto* content = new InspectorContentWidget(scrollArea);
    auto* contentLayout = new QVBoxLayout(content);
    contentLayout->setSpacing(0);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    contentLayout->addWidget(inspector);
    // The stretch takes up spare height, so a short inspector stays at the top.
    contentLayout->addStretch();
    scrollArea->setWidget(content);
    scrollArea->setWidgetResizable(true);
    scrollArea->setMinimumSize(0, 0);
    scrollArea->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    scrollArea->setContentsMargins(0, 0, 0, 0);
    // Has to come after setWidget, which turns on the content's background filling;
    // InspectorContentWidget paints its own.
    content->setAutoFillBackground(false);
    scrollArea->setAutoFillBackground(false);
    scrollArea->setBackgroundRole(QPalette::NoRole);
    scrollArea->viewport()->setContentsMargins(0, 0, 0, 0);
    scrollArea->viewport()->setAutoFillBackground(true);
    scrollArea->viewport()->setBackgroundRole(QPalette::NoRole);
    auto* layout = new QGridLayout(wrapper);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(scrollArea);
    wrapper->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    return scrollArea;
}

} // namespace quorin::dusk
