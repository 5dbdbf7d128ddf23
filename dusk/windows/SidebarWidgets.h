#pragma once

#include <QPixmap>
#include <QStackedWidget>
#include <QWidget>

#include <cstddef>
#include <unordered_map>
#include <vector>

class QVBoxLayout;

namespace quorin::dusk {

class AppServices;
class InspectorSidebarWidget;
class InterfaceSettings;
class MediaController;
class SceneGraphModel;
class SelectionController;

// One square button of the sidebar's column: an icon, a checked bar at the left edge and a
// badge at the top right (an error mark, a coloured dot or a count pill).
class SelectorButtonWidget : public QWidget {
    Q_OBJECT

public:
    SelectorButtonWidget(const QPixmap& icon, bool standalone, QWidget* parent = nullptr);

    [[nodiscard]] bool isChecked() const { return m_checked; }
    [[nodiscard]] bool isStandalone() const { return m_standalone; }
    void setCheckedState(bool checked);
    void setStatus(int status);
    void setCount(int count, int colourKind);
    void clearBadges();
    // The text of the count pill: the count, or "+99" above 99; empty while no count shows.
    [[nodiscard]] QString countText() const;
    [[nodiscard]] bool errorShown() const { return m_statusShown && m_status == 4; }

    // The colour of a badge colour kind; invalid outside the table.
    [[nodiscard]] static QColor badgeColour(int kind);

signals:
    void checked(bool checked);

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int m_count = 0;
    bool m_countShown = false;
    int m_colourKind = 0;
    bool m_colourShown = false;
    int m_status = 0;
    bool m_statusShown = false;
    QPixmap m_icon;
    bool m_standalone;
    bool m_hovered = false;
    bool m_checked = false;
};

// The column of section buttons: a top group and a bottom group, one exclusive choice among
// the buttons that are not standalone.
class SidebarSelectorWidget : public QWidget {
    Q_OBJECT

public:
    explicit SidebarSelectorWidget(InterfaceSettings* settings, QWidget* parent = nullptr);

    std::size_t addButton(int group, const QString& icon, const QString& toolTip, bool standalone, bool debugOnly);
    void addSpacing(int group);
    [[nodiscard]] SelectorButtonWidget* button(std::size_t index) const { return m_buttons.at(index); }
    [[nodiscard]] std::size_t count() const { return m_buttons.size(); }

signals:
    void sectionSelected(std::size_t index, bool checked, bool standalone);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    InterfaceSettings* m_settings;
    QVBoxLayout* m_top;
    QVBoxLayout* m_bottom;
    std::vector<SelectorButtonWidget*> m_buttons;
};

// The page area beside the column.
class SidebarStackedWidget : public QStackedWidget {
    Q_OBJECT

public:
    using QStackedWidget::QStackedWidget;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A column of section buttons and the page of the checked section; checking the checked
// section again collapses the page area.
class SelectionSidebarWidget : public QWidget {
    Q_OBJECT

public:
    explicit SelectionSidebarWidget(InterfaceSettings* settings, QWidget* parent = nullptr);

    std::size_t addSection(int group, const QString& icon, const QString& text, QWidget* page, bool debugOnly = false);
    std::size_t addToggleSection(int group, const QString& icon, const QString& text);
    void addSpacing(int group);
    void setSectionChecked(std::size_t index, bool checked);
    void setSectionStatus(std::size_t index, int status);
    void setSectionCount(std::size_t index, int count, int colourKind);
    void clearSectionBadges(std::size_t index);

    [[nodiscard]] SidebarSelectorWidget* selector() const { return m_selector; }
    [[nodiscard]] SidebarStackedWidget* stack() const { return m_stack; }
    [[nodiscard]] QWidget* page(std::size_t index) const { return m_pages.at(index); }

signals:
    void sectionSelected(std::size_t index, bool checked);

private:
    SidebarSelectorWidget* m_selector;
    SidebarStackedWidget* m_stack;
    std::vector<QWidget*> m_pages;
};

// The left edge of the main window: every browser page, each mapped to a selection context.
class LeftSidebarWidget : public SelectionSidebarWidget {
    Q_OBJECT

public:
    explicit LeftSidebarWidget(AppServices* controller, QWidget* parent = nullptr);
    ~LeftSidebarWidget() override;

    // The section of a selection context; the section count when there is none.
    [[nodiscard]] std::size_t sectionOf(std::int64_t context) const;

private:
    void chooseSection(std::size_t index, bool checked);
    void updateTaskBadge();
    void connectMediaBadges(MediaController* media);

    AppServices* m_app;
    SceneGraphModel* m_sceneGraphModel;
    std::unordered_map<std::int64_t, std::size_t> m_sectionByContext;
    bool m_choosing = false;
};

// The square button of the right sidebar's header: an arrow pointing back; a press returns to the
// selection and context stored by the last push of the selection controller.
class InspectorBackButtonWidget : public QWidget {
    Q_OBJECT

public:
    explicit InspectorBackButtonWidget(SelectionController* selection, QWidget* parent = nullptr);

    [[nodiscard]] bool isHovered() const { return m_hovered; }

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool m_hovered = false;
    QPixmap m_icon;
    SelectionController* m_selection;
};

// The right edge of the main window: the inspector of the current selection, under a header
// with the back button that shows while a selection state is pushed.
class RightSidebarWidget : public QWidget {
    Q_OBJECT

public:
    explicit RightSidebarWidget(AppServices* controller, QWidget* parent = nullptr);

    [[nodiscard]] InspectorSidebarWidget* inspectorSidebar() const { return m_inspectors; }
    [[nodiscard]] QWidget* header() const { return m_header; }
    [[nodiscard]] InspectorBackButtonWidget* backButton() const { return m_back; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    InspectorSidebarWidget* m_inspectors;
    QWidget* m_header;
    InspectorBackButtonWidget* m_back;
};

} // namespace quorin::dusk
