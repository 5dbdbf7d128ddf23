#pragma once

#include <QIcon>
#include <QPushButton>

namespace quorin::noon {

class Popover;

// A push button that owns a popover, opens it when clicked and looks pressed while it is open;
// it is drawn like a combo box whose label is the button's text and icon.
class PopoverButton : public QPushButton {
    Q_OBJECT

public:
    PopoverButton(const QString& text, const QIcon& icon, QWidget* parent = nullptr);
    explicit PopoverButton(QWidget* parent = nullptr);
    ~PopoverButton() override;

    [[nodiscard]] Popover* popover() const { return m_popover; }

public slots:
    void setPopoverOpened(bool opened);

signals:
    void popoverContentWidgetChanged();
    void popoverOpenedChanged(bool opened);

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    Popover* m_popover{nullptr};
};

} // namespace quorin::noon
