#pragma once

#include <QIcon>
#include <QLineEdit>

#include <functional>

class QEvent;

namespace quorin::noon {

// The rule every value box and name box follows for the Escape key: while the user has an edit
// pending in the box, Escape puts back what the box showed before the edit and stores nothing. The
// key goes no further: no window shortcut takes it and no parent sees it, so it does not also clear
// the selection. With nothing pending it passes on. Return, Tab and the focus leaving commit.
// Returns true when the event was that Escape (its key press, which ran `cancel`, or the shortcut
// override that asks for it); the box's event() then returns true.
bool cancelsEditOnEscape(QEvent* event, bool pending, const std::function<void()>& cancel);

// The rule every value box follows for the undo and redo keys: while nothing typed is pending in the
// box, they are the window's (the document's undo and redo), not the box's own undo of its text.
// Returns true when the event was the shortcut override of those keys, which it then leaves to the
// window; the box's event() then returns true.
bool leavesUndoToTheWindow(QEvent* event, bool typing);

// True for Return and Enter: the keys that commit a value box and, let through, press a dialog's
// default button. A box that refuses the entry they commit keeps the key, so that no default button
// runs with the value from before and the focus stays in the box that says why.
bool isCommitKey(const QEvent* event);

// A line edit with an optional leading icon and a validation status that colours its frame (the
// style reads status() when it draws the frame). A line edit that holds a value (a name) rather than
// a search is made cancellable: Escape then gives back the text shown before the user's typing
// (cancelsEditOnEscape), while Return and the focus leaving commit it as usual.
//
// Every box that refuses what the user typed says so the same way, through showRefusal: the frame
// takes the error colour and the reason shows in its tool tip (which the box's own tool tip gives way
// to), until the user types again or the owner takes the refusal back.
class LineEdit : public QLineEdit {
    Q_OBJECT
    Q_PROPERTY(QIcon icon READ icon WRITE setIcon NOTIFY iconChanged)
    Q_PROPERTY(Status status READ status WRITE setStatus NOTIFY statusChanged)

public:
    enum Status { None = 0, Info = 1, Success = 2, Warning = 3, Error = 4 };
    Q_ENUM(Status)

    explicit LineEdit(QWidget* parent = nullptr);
    ~LineEdit() override;

    [[nodiscard]] const QIcon& icon() const { return m_icon; }
    [[nodiscard]] Status status() const { return m_status; }

    void setCancellable(bool cancellable);
    [[nodiscard]] bool cancellable() const { return m_cancellable; }

    // Shows why the entry was refused (the frame in the error colour, the reason in the tool tip and
    // shown at once beside a visible box); an empty reason takes a shown refusal back.
    void showRefusal(const QString& why);
    // The reason of the refusal on show; empty when none is.
    [[nodiscard]] QString refusal() const;
    // Says that the value stored is not quite the one typed (kept within its range, rounded to its
    // step): the frame in the warning colour and the words in the tool tip, as a refusal is shown
    // and taken back; an empty text takes it back.
    void showNotice(const QString& what);
    // The notice on show; empty when none is.
    [[nodiscard]] QString notice() const;

public slots:
    void setIcon(const QIcon& icon);
    void setStatus(quorin::noon::LineEdit::Status status);

signals:
    void iconChanged();
    void statusChanged();

protected:
    bool event(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void showMessage(const QString& text, Status status);
    // The text shown before the user's typing: the last one set by the program or committed.
    void noteShownText();

    QIcon m_icon;
    Status m_status{None};
    bool m_cancellable{false};
    // A refusal or a notice is on show.
    bool m_refused{false};
    // The tool tip a refusal replaces, given back with it.
    QString m_toolTipBeforeRefusal;
    QString m_shown;
};

} // namespace quorin::noon
