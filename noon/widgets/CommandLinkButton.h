#pragma once

#include <QCommandLinkButton>

namespace quorin::noon {

struct StyleOptionCommandLinkButton;

// A command link button whose face and size come from the toolkit's style (title, description
// and icon in the theme's look); under another style it is the plain Qt one.
class CommandLinkButton : public QCommandLinkButton {
public:
    using QCommandLinkButton::QCommandLinkButton;
    ~CommandLinkButton() override;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] bool hasHeightForWidth() const override;
    [[nodiscard]] int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void initOption(StyleOptionCommandLinkButton& option) const;
};

} // namespace quorin::noon
