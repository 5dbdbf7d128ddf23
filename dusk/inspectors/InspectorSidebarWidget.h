#pragma once

#include "dusk/core/ItemRoles.h"
#include "dusk/core/SelectionController.h"
#include "dusk/widgets/Inspector.h"

#include "document/observers/DocumentObserver.h"

#include <QHash>
#include <QStackedWidget>

#include <functional>
#include <tuple>
#include <vector>

class QLabel;
class QScrollArea;

namespace quorin::dusk {

template <typename T> class InspectorWrapper;

// The lower part of the right sidebar: one page at a time, a label for an empty or an
// unrecognised selection, or the inspector of what the current selection context holds. Entity
// selections pick the inspector by the kinds of all their entities together; in the edit
// context the administrator's inspectors are used. A page shown for a new selection opens at its
// top with no box of the sidebar focused. When the document's content is replaced (New, Open),
// every page lets go of what it showed, so that no edit reaches an entity of the new content.
class InspectorSidebarWidget : public QStackedWidget, public dawn::DocumentObserver {
    Q_OBJECT

public:
    // An inspector page of one element type (the widgets' Inspector).
    template <typename T> using Inspector = dusk::Inspector<T>;

    using Context = SelectionController::Context;
    using EntityWrapper = InspectorWrapper<dawn::Id>;

    InspectorSidebarWidget(SelectionController* selectionController, QWidget* parent = nullptr);
    ~InspectorSidebarWidget() override;

    // Wraps the inspector in a scroll area page and adds it to the stack; the caller registers
    // the returned page.
    InspectorWrapper<dawn::Id>* addInspector(Inspector<dawn::Id>* inspector);
    InspectorWrapper<dawn::Uri>* addInspector(Inspector<dawn::Uri>* inspector);
    InspectorWrapper<dawn::MediaId>* addInspector(Inspector<dawn::MediaId>* inspector);

    // Registration of the pages; an entity page is found by its kind mask.
    void registerStandardInspector(dawn::Archetype::Type kinds, InspectorWrapper<dawn::Id>* page);
    void registerAdminInspector(dawn::Archetype::Type kinds, InspectorWrapper<dawn::Id>* page);
    void registerAssetInspector(InspectorWrapper<dawn::Uri>* page) { m_assetInspector = page; }
    void registerMediaInspector(InspectorWrapper<dawn::MediaId>* page) { m_mediaInspector = page; }

    void showSelection(Context context, const std::vector<dawn::Id>& ids);

    [[nodiscard]] Context currentContext() const { return m_currentContext; }
    [[nodiscard]] QLabel* emptyLabel() const { return m_emptyLabel; }
    [[nodiscard]] QLabel* unmatchedLabel() const { return m_unmatchedLabel; }

    // dawn::DocumentObserver
    void clearing() override;

signals:
    // Shows the stored selection of the current context again.
    void refreshInvoked();

private:
    template <typename T>
    void onSelected(Context context, SelectionController::Change change, const std::vector<T>& selection);
    template <typename T> void showPage(InspectorWrapper<T>* page, const std::vector<T>& selection);
    // Makes the page current and hands it the selection; a selection other than the one the
    // sidebar showed last opens the page at its top, and the focus held in the sidebar, whose
    // edit ends with the selection it was made in, goes first.
    template <typename T> void openPage(InspectorWrapper<T>* page, const std::vector<T>& selection);
    // Makes a label current for the empty or unrecognised selection.
    void showLabel(QLabel* label);
    // The page going out of sight is handed an empty selection: it holds no entity that a late
    // edit (a focus lost, a queued signal) could reach, even one of a new content with its id.
    void letGoOfShownPage();
    // Takes the keyboard focus from the sidebar's boxes, when one of them holds it.
    void releaseFocus();
    void refresh();

    SelectionController* m_selectionController;
    QHash<quint64, InspectorWrapper<dawn::Id>*> m_standardInspectors;
    QHash<quint64, InspectorWrapper<dawn::Id>*> m_adminInspectors;
    InspectorWrapper<dawn::Uri>* m_assetInspector = nullptr;
    InspectorWrapper<foundation::Uid>* m_uidInspector = nullptr;
    InspectorWrapper<dawn::MediaId>* m_mediaInspector = nullptr;
    Context m_currentContext = SelectionController::InitialContext;
    QLabel* m_emptyLabel;
    QLabel* m_unmatchedLabel;
    // The selection the current page was last given, in its element type.
    std::tuple<std::vector<dawn::Id>, std::vector<foundation::Uid>, std::vector<dawn::Uri>,
               std::vector<dawn::MediaId>>
        m_shownSelection;
    // Hands the page that is current an empty selection; empty while a label is current.
    std::function<void()> m_letGoOfShownPage;
};

// The content of an inspector's scroll area, painted in the theme's main background.
class InspectorContentWidget : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Builds the scroll area of a wrapper around `content`, laid out on `wrapper`.
QScrollArea* buildInspectorScrollArea(QWidget* wrapper, QWidget* inspector);

// A registered inspector inside its scroll area; hands every selection on unchanged.
template <typename T> class InspectorWrapper : public InspectorSidebarWidget::Inspector<T> {
public:
    InspectorWrapper(InspectorSidebarWidget::Inspector<T>* inspector, QWidget* parent)
        : InspectorSidebarWidget::Inspector<T>(parent), m_inspector(inspector) {
        m_scrollArea = buildInspectorScrollArea(this, inspector);
    }

    void setSelection(const std::vector<T>& selection) override { m_inspector->setSelection(selection); }
    [[nodiscard]] InspectorSidebarWidget::Inspector<T>* inspector() const { return m_inspector; }
    [[nodiscard]] QScrollArea* scrollArea() const { return m_scrollArea; }

private:
    InspectorSidebarWidget::Inspector<T>* m_inspector;
    QScrollArea* m_scrollArea = nullptr;
};

} // namespace quorin::dusk
