#pragma once

#include "dusk/core/ItemRoles.h"
#include "dusk/core/SelectionController.h"
#include "dusk/widgets/Inspector.h"

#include <QHash>
#include <QStackedWidget>

#include <vector>

class QLabel;
class QScrollArea;

namespace quorin::dusk {

template <typename T> class InspectorWrapper;

// The lower part of the right sidebar: one page at a time, a label for an empty or an
// unrecognised selection, or the inspector of what the current selection context holds. Entity
// selections pick the inspector by the kinds of all their entities together; in the edit
// context the administrator's inspectors are used.
class InspectorSidebarWidget : public QStackedWidget {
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

signals:
    // Shows the stored selection of the current context again.
    void refreshInvoked();

private:
    template <typename T>
    void onSelected(Context context, SelectionController::Change change, const std::vector<T>& selection);
    template <typename T> void showPage(InspectorWrapper<T>* page, const std::vector<T>& selection);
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
        buildInspectorScrollArea(this, inspector);
    }

    void setSelection(const std::vector<T>& selection) override { m_inspector->setSelection(selection); }
    [[nodiscard]] InspectorSidebarWidget::Inspector<T>* inspector() const { return m_inspector; }

private:
    InspectorSidebarWidget::Inspector<T>* m_inspector;
};

} // namespace quorin::dusk
