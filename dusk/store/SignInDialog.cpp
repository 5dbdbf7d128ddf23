/*
 * Runs the sign-in form from opening to its outcome. Submitting takes the password out of its
 * field, puts the form into its waiting state and hands both values to the account controller,
 * whose signals then either accept the dialog or bring it back with a message. The waiting flag
 * ties the paths together: it blocks a second submit, lets late failures be ignored, and tells
 * closing and destruction whether a request is still to be cancelled. The free function at the end
 * keeps to one visible form and opens it without blocking.
 */
#include "dusk/store/SignInDialog.h"

#include "dusk/core/QuorinIdController.h"
#include "dusk/core/Translate.h"
#include "dusk/widgets/ActivityIndicator.h"
#include "dusk/widgets/WidgetHelpers.h"

#include "noon/style/NoonStyle.h"
#include "noon/theme/Theme.h"
#include "noon/widgets/LineEdit.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <string>

namespace quorin::dusk {

namespace {

QString accountText(const char* key, const char* english) {
    return translate("Account", key, english);
}

// Under an application style other than NoonStyle, the colour comes from a default-constructed
// theme.
QColor errorColour() {
    if (const auto* style = qobject_cast<const noon::NoonStyle*>(QApplication::style())) {
        return style->theme().statusColorError;
    }
    return noon::Theme().statusColorError;
}

// The reason phrase of the statuses an identity server answers with.
QString reasonPhrase(int status) {
    // An unlisted status gives an empty phrase, and failureText then shows the number alone.
    switch (status) {
    case 400: return QStringLiteral("Bad Request");
    case 401: return QStringLiteral("Unauthorized");
    case 403: return QStringLiteral("Forbidden");
    case 404: return QStringLiteral("Not Found");
    case 429: return QStringLiteral("Too Many Requests");
    case 500: return QStringLiteral("Internal Server Error");
    case 502: return QStringLiteral("Bad Gateway");
    case 503: return QStringLiteral("Service Unavailable");
    case 504: return QStringLiteral("Gateway Timeout");
    default: return {};
    }
}

// Takes the field's text out as UTF-8 and overwrites every copy the form made on the way.
std::string takeSecret(QLineEdit* field) {
    // The string is built with an explicit length before the buffer is filled with zeros, so it
    // holds its own copy of the bytes. Clearing the field also fires textChanged, which brings
    // updateSignInButton in.
    QString text = field->text();
    QByteArray bytes = text.toUtf8();
    std::string secret(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    bytes.fill('\0');
    text.fill(QChar(0));
    field->clear();
    return secret;
}

} // namespace

SignInDialog::SignInDialog(QuorinIdController* account, QWidget* parent)
    : QDialog(parent), m_account(account), m_server(new QLabel(this)), m_userName(new noon::LineEdit(this)),
      m_password(new noon::LineEdit(this)), m_message(new QLabel(this)),
      m_indicator(new ActivityIndicatorWidget(ActivityIndicator::Arcs, this)),
      m_cancel(new QPushButton(accountText("TXT_Cancel", "Cancel"), this)),
      m_signIn(new QPushButton(accountText("TXT_SignIn", "Sign in"), this)) {
    setWindowTitle(accountText("TXT_SignInTitle", "Sign in"));
    setFontBold(m_server, true);
    m_server->setText(accountText("TXT_SignInTo-%1", "Sign in to %1").arg(account->identityServerName()));
    m_userName->setPlaceholderText(accountText("TXT_EmailAddress", "E-mail address"));
    m_userName->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    m_password->setPlaceholderText(accountText("TXT_Password", "Password"));
    m_password->setEchoMode(QLineEdit::Password);
    m_message->setWordWrap(true);
    setTextColor(m_message, errorColour());
    m_message->hide();
    m_indicator->setCompact(true);
    m_indicator->hide();
    // Return in either field presses Sign in. Cancel is not auto-default, so it does not take over
    // as the default button when it gets the focus.
    m_signIn->setDefault(true);
    m_signIn->setAutoDefault(true);
    m_cancel->setAutoDefault(false);

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(8);
    buttons->addWidget(m_indicator);
    buttons->addStretch();
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_signIn);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(8);
    layout->addWidget(m_server);
    layout->addWidget(m_userName);
    layout->addWidget(m_password);
    layout->addWidget(m_message);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    setMinimumWidth(320);

    connect(m_userName, &QLineEdit::textChanged, this, &SignInDialog::updateSignInButton);
    connect(m_password, &QLineEdit::textChanged, this, &SignInDialog::updateSignInButton);
    connect(m_signIn, &QPushButton::clicked, this, &SignInDialog::submit);
    connect(m_cancel, &QPushButton::clicked, this, &SignInDialog::reject);
    // The flag drops before accept(), so the destructor that follows does not cancel a sign-in
    // that has succeeded. The flag is not tested first: a connection made while the form is idle
    // closes it too.
    connect(account, qOverload<>(&QuorinIdController::connectionDone), this, [this] {
        m_waiting = false;
        accept();
    });
    connect(account, &QuorinIdController::signInFailed, this, &SignInDialog::failed);
    // Both fields start empty, so this disables the button before any text has changed.
    updateSignInButton();
    m_userName->setFocus();
}

// Covers a form destroyed without reject(), for instance along with its parent window, while a
// request runs.
SignInDialog::~SignInDialog() {
    if (m_waiting) {
        m_account->cancelSignIn();
    }
}

// The fault is looked at before the status, because it can contradict it. An unreadable answer
// overrides only InternalServerError; with any other status it falls through to the switch. An
// untrusted server overrides every status.
QString SignInDialog::failureText(foundation::HttpError error, dawn::ReplyFault fault) {
    const int status = static_cast<int>(error);
    if (fault == dawn::ReplyFault::Unreadable && error == foundation::HttpError::InternalServerError) {
        // The server sent no such status: its answer was not what a sign-in gets.
        return accountText("TXT_AnswerUnreadable", "The server's answer could not be read.");
    }
    if (fault == dawn::ReplyFault::UntrustedServer) {
        // The connection itself works: checking it would send the user the wrong way.
        return accountText("TXT_ServerUntrusted",
                           "The server's certificate is not trusted: the sign-in was not sent to it.");
    }
    switch (status) {
    case 400:
    case 401:
        return accountText("TXT_SignInRefused", "The e-mail address or the password is not right.");
    case static_cast<int>(foundation::HttpError::RequestFailed):
    case static_cast<int>(foundation::HttpError::NoReply):
        // No connection, a refused one or no answer in time: all the user can do is the same.
        return accountText("TXT_ServerUnreachable",
                           "The server cannot be reached. Check the connection to the internet.");
    default:
        // 503 reads "503 Service Unavailable"; 418 has no phrase here, and trimming removes the
        // space left after the number.
        return accountText("TXT_ServerError-%1", "The server reported an error: %1.")
            .arg(QStringLiteral("%1 %2").arg(status).arg(reasonPhrase(status)).trimmed());
    }
}

// Waiting ends here as well as the request, so that the destructor does not cancel a second time.
void SignInDialog::reject() {
    if (m_waiting) {
        m_account->cancelSignIn();
        setWaiting(false);
    }
    QDialog::reject();
}

void SignInDialog::submit() {
    // Repeats the button's own conditions, so a call that comes by another way sends nothing while
    // a request runs or a field is empty.
    if (m_waiting || m_userName->text().isEmpty() || m_password->text().isEmpty()) {
        return;
    }
    m_message->clear();
    m_message->hide();
    // Waiting must be on before signIn is called: failed() ignores a failure that finds the form
    // idle, even one reported during the call.
    setWaiting(true);
    m_account->signIn(m_userName->text(), takeSecret(m_password));
}

void SignInDialog::failed(foundation::HttpError error) {
    // The account outlives a single attempt and may report a failure after this form has given up;
    // such a report must not put up a message.
    if (!m_waiting) {
        return;
    }
    // The fields are enabled again first, since a disabled password field could not take the focus
    // below.
    setWaiting(false);
    m_message->setText(failureText(error, m_account->idManager()->lastFault()));
    m_message->show();
    m_password->clear();
    m_password->setFocus();
}

void SignInDialog::setWaiting(bool waiting) {
    // The flag is set before the rest because updateSignInButton, called last, reads it.
    m_waiting = waiting;
    m_userName->setEnabled(!waiting);
    m_password->setEnabled(!waiting);
    m_indicator->setVisible(waiting);
    m_indicator->setRunning(waiting);
    updateSignInButton();
}

void SignInDialog::updateSignInButton() {
    m_signIn->setEnabled(!m_waiting && !m_userName->text().isEmpty() && !m_password->text().isEmpty());
}

// Returns at once in every case. A new form deletes itself when closed, so the caller must not
// keep the pointer beyond that.
SignInDialog* askToSignIn(QWidget* from, QuorinIdController* account) {
    QWidget* window = from != nullptr ? from->window() : nullptr;
    if (!account->hasIdentityServer()) {
        auto* box = new QMessageBox(QMessageBox::Information, QGuiApplication::applicationDisplayName(),
                                    accountText("TXT_OnlineNotSetUp",
                                                "Online services are not set up for this installation."),
                                    QMessageBox::Ok, window);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
        return nullptr;
    }
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        // A form already closed but not yet deleted is hidden, and is passed over. A form found
        // here keeps the account and parent it was opened with; those given to this call are not
        // used.
        if (auto* open = qobject_cast<SignInDialog*>(widget); open != nullptr && open->isVisible()) {
            open->raise();
            open->activateWindow();
            return open;
        }
    }
    auto* dialog = new SignInDialog(account, window);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    return dialog;
}

} // namespace quorin::dusk
