#pragma once

#include "dusk/core/ItemRoles.h"
#include "dusk/widgets/Inspector.h"

#include "online/MediaPackageRecords.h"

#include <cstdint>
#include <vector>

class QLabel;
class QPushButton;
class QStackedWidget;

namespace quorin::dusk {

class MediaController;
class MessageStatusWidget;
class TagsWidget;

// The inspector page of the store item selected in the store list: its name, date, description
// and tags, its status message, and one action that follows the item's situation (buy it,
// download it, import it), with Update when a newer version of a downloaded package exists.
class MediaInspectorWidget : public Inspector<dawn::MediaId> {
    Q_OBJECT

public:
    enum Action : int { Buy = 0, Download = 1, Import = 2 };

    explicit MediaInspectorWidget(MediaController* controller, QWidget* parent = nullptr);
    ~MediaInspectorWidget() override;

    void setSelection(const std::vector<dawn::MediaId>& selection) override;
    void showMedia(const std::vector<dawn::MediaId>& ids);

    [[nodiscard]] const dawn::MediaId& current() const { return m_current; }
    [[nodiscard]] std::int32_t credits() const { return m_credits; }
    [[nodiscard]] QLabel* nameLabel() const { return m_nameLabel; }
    [[nodiscard]] QLabel* dateLabel() const { return m_dateLabel; }
    [[nodiscard]] QLabel* descriptionLabel() const { return m_descriptionLabel; }
    [[nodiscard]] QStackedWidget* actionStack() const { return m_actionStack; }
    [[nodiscard]] QPushButton* buyButton() const { return m_buyButton; }
    [[nodiscard]] QPushButton* downloadButton() const { return m_downloadButton; }
    [[nodiscard]] QPushButton* importButton() const { return m_importButton; }
    [[nodiscard]] QPushButton* updateButton() const { return m_updateButton; }
    [[nodiscard]] TagsWidget* tagsRow() const { return m_tagsRow; }
    [[nodiscard]] MessageStatusWidget* statusWidget() const { return m_statusWidget; }

private:
    void connectController();
    void refreshFor(const std::string& uuid);
    // Whether the store may act for the user; a signed-out user is asked to sign in instead.
    bool isSignedIn();
    void showAction(const dawn::MediaInfo& record, bool busy);
    void settleLayout();

    QLabel* m_nameLabel;
    QLabel* m_dateLabel;
    QLabel* m_descriptionLabel;
    QStackedWidget* m_actionStack;
    QPushButton* m_buyButton;
    QPushButton* m_downloadButton;
    QPushButton* m_importButton;
    QPushButton* m_updateButton;
    TagsWidget* m_tagsRow;
    MessageStatusWidget* m_statusWidget;
    MediaController* m_controller;
    dawn::MediaId m_current;
    std::int32_t m_credits = -1;
};

} // namespace quorin::dusk
