#pragma once

#include "online/ReplyFault.h"

#include "foundation/net/HttpRequest.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace quorin::dusk {

class ActivityIndicatorWidget;
class QuorinIdController;

// The form that signs the user in to the online account: the identity server's name, the
// e-mail address and the password. While the request runs the form waits with an indicator
// turning; a refusal or a failure keeps it open with a message, and a sign-in closes it. Cancel
// abandons a request in flight. The form judges nothing of the password itself: the server does.
class SignInDialog : public QDialog {
    Q_OBJECT

public:
    explicit SignInDialog(QuorinIdController* account, QWidget* parent = nullptr);
    ~SignInDialog() override;

    [[nodiscard]] QLabel* serverLabel() const { return m_server; }
    [[nodiscard]] QLineEdit* userNameField() const { return m_userName; }
    [[nodiscard]] QLineEdit* passwordField() const { return m_password; }
    [[nodiscard]] QLabel* messageLabel() const { return m_message; }
    [[nodiscard]] QPushButton* signInButton() const { return m_signIn; }
    [[nodiscard]] QPushButton* cancelButton() const { return m_cancel; }
    [[nodiscard]] ActivityIndicatorWidget* indicator() const { return m_indicator; }
    [[nodiscard]] bool isWaiting() const { return m_waiting; }

    // What the form says of a failed sign-in; `fault` tells an answer the client could not read,
    // and a server whose certificate is not trusted, from the failures their status names.
    [[nodiscard]] static QString failureText(foundation::HttpError error,
                                             dawn::ReplyFault fault = dawn::ReplyFault::None);

public slots:
    // Closing the form, with Cancel, Escape or the title bar, abandons a request in flight.
    void reject() override;

private:
    void submit();
    void failed(foundation::HttpError error);
    void setWaiting(bool waiting);
    void updateSignInButton();

    QuorinIdController* m_account;
    QLabel* m_server;
    QLineEdit* m_userName;
    QLineEdit* m_password;
    QLabel* m_message;
    ActivityIndicatorWidget* m_indicator;
    QPushButton* m_cancel;
    QPushButton* m_signIn;
    bool m_waiting = false;
};

// Asks a signed-out user to sign in, from a widget of a window: opens the form over that window
// (or brings forward the one already open) and returns it. When this installation names no
// identity server, a message box over the window says that online services are not set up, and
// the result is null.
SignInDialog* askToSignIn(QWidget* from, QuorinIdController* account);

} // namespace quorin::dusk
