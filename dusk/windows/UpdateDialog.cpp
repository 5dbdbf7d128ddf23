/*
 * Shows an update as a wizard whose pages follow the update controller's state. The pages are all
 * built at once and put on a stack, and the dialog maps each controller state to its page and
 * turns to it when the state changes. Buttons call the controller and do not turn pages
 * themselves, so control runs from button to controller and back through a signal. Pages also
 * listen to the controller while hidden, so their versions, errors and paths are filled in whether
 * or not they are on view. The page for a package to be installed by hand has no state and is
 * shown by a signal of its own.
 */
#include "dusk/windows/UpdateDialog.h"

#include "dusk/core/Translate.h"

#include "noon/widgets/Action.h"
#include "noon/widgets/Label.h"

#include "updater/QtUpdateController.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QTextEdit>
#include <QUrl>
#include <QVBoxLayout>

#include <map>

namespace quorin::dusk {

namespace {

using UpdateController = vintra::QtUpdateController;
using ErrorCode = vintra::QtUpdater::ErrorCode;

// Looks the key up in the Update context shared by all texts of this dialog, passing the English
// wording along with it.
QString text(const char* key, const char* english) {
    return translate("Update", key, english);
}

// The number shown is the enumerator's integer value: a code of value 3 reads "Error Code: 3." in
// English.
QString errorText(ErrorCode code) {
    return text("TXT_ErrorCode-%1", "Error Code: %1.").arg(static_cast<int>(code));
}

// Made without a parent; adding the label to a page's layout gives it one. The fixed vertical
// policy keeps it at its natural height, so spare room goes to the spacers.
QLabel* makeTopLabel(const QString& content = {}) {
    auto* label = new QLabel(content);
    label->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    label->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    return label;
}

// The layout every page shares: title, description, the page's own widgets, a spacer and the
// buttons.
class Page : public QWidget {
public:
    // The title becomes layout item 0 and the description item 1, so whatever a derived page adds
    // first is item 2. endBar() counts on these positions.
    Page(const QString& title, const QString& description) : m_layout(new QVBoxLayout(this)) {
        m_title = new noon::Label(title);
        m_title->setRole(noon::Theme::H4);
        m_title->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        m_title->setAlignment(Qt::AlignTop | Qt::AlignLeft);
        m_layout->addWidget(m_title, 0, Qt::AlignTop);
        m_description = makeTopLabel(description);
        m_description->setWordWrap(true);
        m_layout->addWidget(m_description, 0, Qt::AlignTop);
    }

    [[nodiscard]] noon::Label* title() const { return m_title; }
    [[nodiscard]] QLabel* description() const { return m_description; }

protected:
    // Hides QWidget::layout() to return the concrete box layout, which derived pages need for
    // adding widgets with a stretch or an alignment.
    [[nodiscard]] QVBoxLayout* layout() const { return m_layout; }
    // The unit for the spacers, taken from the current style: a metric of 6 makes spacers 12
    // pixels high, and 18 for the one that endBar() adds.
    [[nodiscard]] int spacing() const { return style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing); }

    // An expanding spacer takes the spare height and pushes the buttons to the bottom. The fixed
    // kind suits pages where something else stretches, such as the changelog.
    void addSpacer(bool expanding) {
        m_layout->addSpacerItem(
            new QSpacerItem(0, 2 * spacing(), QSizePolicy::Minimum,
                            expanding ? QSizePolicy::MinimumExpanding : QSizePolicy::Fixed));
    }
    // A bar after the spacer, a second spacer below it, and the first spacer stretching.
    QProgressBar* addBar(int maximum) {
        addSpacer(false);
        auto* bar = new QProgressBar;
        // With a maximum of 0 the range is empty, which Qt draws as a moving busy indicator; 100
        // gives an ordinary percentage bar.
        bar->setRange(0, maximum);
        bar->setTextVisible(false);
        bar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        m_layout->addWidget(bar);
        return bar;
    }
    // Completes what addBar() began. Widgets that belong under the bar go in between the two
    // calls, and the buttons come after this one.
    void endBar() {
        m_layout->addSpacerItem(
            new QSpacerItem(0, 3 * spacing(), QSizePolicy::Minimum, QSizePolicy::MinimumExpanding));
        // Item 2 is the spacer of addBar(), provided that addBar() was the first addition to the
        // page. Anything put in before it would receive the stretch instead.
        m_layout->setStretch(2, 1);
    }
    // Call it last, since the box belongs at the foot of the layout. The box's accepted and
    // rejected signals are not used: each button is connected on its own, so its standard role
    // affects just its text and place.
    QDialogButtonBox* addButtons() {
        auto* box = new QDialogButtonBox;
        box->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Fixed);
        m_layout->addWidget(box, 0, Qt::AlignBottom);
        return box;
    }
    // A button that ends the wizard through the controller.
    static QPushButton* addCancel(QDialogButtonBox* box, QDialogButtonBox::StandardButton which,
                                  UpdateController* controller) {
        QPushButton* button = box->addButton(which);
        // The click does not close the window. The controller is told to cancel, and the dialog
        // closes when closeDialogRequested arrives. Pages use this for Ok and No as well as for
        // Cancel.
        QObject::connect(button, &QPushButton::clicked, controller, &UpdateController::cancel);
        return button;
    }

private:
    QVBoxLayout* m_layout;
    noon::Label* m_title;
    QLabel* m_description;
};

// The window's title doubles as the page's heading, with a general word in its place while the
// window has none.
QString startTitle(const QWidget* window) {
    const QString title = window->windowTitle();
    return title.isEmpty() ? text("TXT_StartPageTitle", "Update") : title;
}

// The page for the state None, from which the user starts the check. Its heading is read from the
// window at construction and follows later title changes.
class StartPage : public Page {
public:
    StartPage(UpdateController* controller, QWidget* window)
        : Page(startTitle(window),
               text("TXT_StartPageDescription", "This window will guide you during the update.")) {
        addSpacer(true);
        QDialogButtonBox* box = addButtons();
        addCancel(box, QDialogButtonBox::Cancel, controller)->setAutoDefault(false);
        QPushButton* check = box->addButton(QDialogButtonBox::Apply);
        check->setText(text("TXT_CheckForUpdates", "Check For Updates"));
        check->setDefault(true);
        connect(check, &QPushButton::clicked, controller, &UpdateController::forceCheckForUpdate);
        connect(window, &QWidget::windowTitleChanged, this,
                [this, window] { title()->setText(startTitle(window)); });
    }
};

// Checking and installing: a busy bar and Cancel.
class BusyPage : public Page {
public:
    BusyPage(UpdateController* controller, const QString& title, const QString& description)
        : Page(title, description) {
        // The maximum of 0 selects the busy indicator, as the length of the work is not shown
        // here.
        addBar(0);
        endBar();
        QPushButton* cancel = addCancel(addButtons(), QDialogButtonBox::Cancel, controller);
        // With both settings off, Qt does not make Cancel the button that Enter presses, so a
        // stray key does not end the work in progress.
        cancel->setDefault(false);
        cancel->setAutoDefault(false);
    }
};

// A failure with its error code, which the controller announces through `signal`.
class FailPage : public Page {
public:
    // Takes the signal as a pointer to member, so that one class serves failed checks, downloads
    // and installations, each listening to its own error. The error label stays empty until that
    // signal brings a code.
    FailPage(UpdateController* controller, const QString& title, const QString& description,
             void (UpdateController::*signal)(ErrorCode))
        : Page(title, description), m_error(makeTopLabel()) {
        layout()->addWidget(m_error, 0, Qt::AlignTop);
        addSpacer(true);
        addCancel(addButtons(), QDialogButtonBox::Ok, controller)->setDefault(true);
        // This only writes the text. The dialog turns to the page on the matching state, so the
        // two signals may come in either order.
        connect(controller, signal, this, [this](ErrorCode code) { m_error->setText(errorText(code)); });
    }

private:
    QLabel* m_error;
};

// The outcome without an update: nothing is left to do, so the single Ok button ends the wizard
// through the controller's cancel.
class CheckingUpToDatePage : public Page {
public:
    explicit CheckingUpToDatePage(UpdateController* controller)
        : Page(text("TXT_CheckingUpToDatePageTitle", "You are up-to-date!"),
               text("TXT_CheckingUpToDatePageDescription",
                    "You are running the latest version of the application.")) {
        addSpacer(true);
        addCancel(addButtons(), QDialogButtonBox::Ok, controller)->setDefault(true);
    }
};

// Offers the found version for download. Version, date and changelog are announced by separate
// signals, so the page starts from what the controller holds and redoes the affected text at each
// one.
class CheckingSuccessPage : public Page {
public:
    explicit CheckingSuccessPage(UpdateController* controller)
        : Page(text("TXT_CheckingSuccessPageTitle", "A New Version is Available!"), {}),
          m_controller(controller), m_changelog(new QTextEdit) {
        m_changelog->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        // Lets the user select text and follow links but not edit the changelog.
        m_changelog->setTextInteractionFlags(Qt::TextBrowserInteraction);
        m_changelog->setTabStopDistance(0);
        // A placeholder until either the changelog or its download error arrives; both overwrite
        // the whole text, so the later of the two is what remains.
        m_changelog->setPlainText(text("TXT_ChangelogDownloading", "Downloading changelog…"));
        // The stretch of 1 gives the spare height to the changelog, which is why the spacer below
        // it is a fixed one.
        layout()->addWidget(m_changelog, 1);
        addSpacer(false);
        QDialogButtonBox* box = addButtons();
        QPushButton* download = box->addButton(QDialogButtonBox::Apply);
        download->setText(text("TXT_Download", "Download"));
        download->setDefault(true);
        connect(download, &QPushButton::clicked, controller, &UpdateController::downloadUpdate);
        addCancel(box, QDialogButtonBox::Cancel, controller)->setAutoDefault(false);

        connect(controller, &UpdateController::latestVersionChanged, this,
                &CheckingSuccessPage::fillDescription);
        connect(controller, &UpdateController::latestVersionDateChanged, this,
                &CheckingSuccessPage::fillDescription);
        connect(controller, &UpdateController::latestVersionChangelogChanged, this,
                [this] { m_changelog->setMarkdown(m_controller->latestVersionChangelog()); });
        connect(controller, &UpdateController::changelogDownloadErrorChanged, this, [this](ErrorCode code) {
            m_changelog->setPlainText(text("TXT_ChangelogDownloadError", "Can't download changelog.") +
                                      QLatin1Char('\n') + errorText(code));
        });
        // Fills the description from the controller's present values, since signals sent before
        // this page existed are not repeated.
        fillDescription();
    }

private:
    void fillDescription() {
        const QString date = locale().toString(m_controller->latestVersionDate(), QLocale::ShortFormat);
        // Passing the three values to a single arg() call replaces the markers in one pass, so a
        // percent sign inside a version text is not taken for a marker. With versions 1.4 and 1.5
        // the page says that 1.4 is in use and 1.5 is available.
        description()->setText(
            text("TXT_CheckingSuccessPageDescription-%1%2%3",
                 "You have version <b>%1</b>.<br/>Version <b>%2</b> is available (released on %3).")
                .arg(m_controller->currentVersion(), m_controller->latestVersion(), date));
    }

    UpdateController* m_controller;
    QTextEdit* m_changelog;
};

class DownloadingPage : public Page {
public:
    explicit DownloadingPage(UpdateController* controller)
        : Page(text("TXT_DownloadingPageTitle", "Downloading the Update"),
               text("TXT_DownloadingPageDescription",
                    "Please wait while the application is downloading the update…")) {
        // The layout runs title 0, description 1, spacer 2, bar 3, percentage 4, lower spacer 5
        // and buttons 6. The percentage has to go in before endBar() to stand directly under the
        // bar.
        QProgressBar* bar = addBar(100);
        auto* percent = new QLabel;
        percent->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        percent->setAlignment(Qt::AlignHCenter);
        layout()->addWidget(percent);
        endBar();
        QPushButton* cancel = addCancel(addButtons(), QDialogButtonBox::Cancel, controller);
        cancel->setDefault(false);
        cancel->setAutoDefault(false);
        connect(controller, &UpdateController::downloadProgressChanged, this, [bar, percent](int progress) {
            bar->setValue(progress);
            // Only the first percent sign has a digit after it and is replaced: 42 becomes "42%".
            // The label is empty until the first report.
            percent->setText(QStringLiteral("%1%").arg(progress));
        });
    }
};

// Asks before anything is installed. Install passes the request to the controller, which answers
// with a state change or with the request for the installer page; No ends the wizard.
class DownloadingSuccessPage : public Page {
public:
    explicit DownloadingSuccessPage(UpdateController* controller)
        : Page(text("TXT_DownloadingSuccessPageTitle", "Download Successful!"),
               text("TXT_DownloadingSuccessPageDescription", "Do you want to install the update?")) {
        addSpacer(true);
        QDialogButtonBox* box = addButtons();
        QPushButton* install = box->addButton(QDialogButtonBox::Apply);
        install->setText(text("TXT_Install", "Install"));
        install->setDefault(true);
        install->setAutoDefault(false);
        connect(install, &QPushButton::clicked, controller, &UpdateController::installUpdate);
        addCancel(box, QDialogButtonBox::No, controller)->setAutoDefault(false);
    }
};

class InstallingSuccessPage : public Page {
public:
    explicit InstallingSuccessPage(UpdateController* controller)
        : Page(text("TXT_InstallingSuccessPageTitle", "Installation Successful!"), {}) {
        addSpacer(true);
        addCancel(addButtons(), QDialogButtonBox::Ok, controller);
        // The page is built along with the dialog, so it takes the version when the controller
        // announces it and not when the installation ends.
        connect(controller, &UpdateController::latestVersionChanged, this, [this, controller] {
            description()->setText(
                text("TXT_InstallingSuccessPageDescription-1%", "The installation of version %1 succeeded.")
                    .arg(controller->latestVersion()));
        });
    }
};

// Where the program runs no downloaded installer: the verified package's path and a button that
// opens its folder with the desktop's file manager.
class InstallerReadyPage : public Page {
public:
    explicit InstallerReadyPage(UpdateController* controller)
        : Page(text("TXT_InstallerReadyPageTitle", "The Update is Ready"),
               text("TXT_InstallerReadyPageDescription",
                    "The downloaded installer has been verified. Install it from its folder:")),
          m_path(makeTopLabel()) {
        // Selectable by mouse and keyboard, so that the path can be copied.
        m_path->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
        m_path->setWordWrap(true);
        layout()->addWidget(m_path, 0, Qt::AlignTop);
        addSpacer(true);
        QDialogButtonBox* box = addButtons();
        QPushButton* open =
            box->addButton(text("TXT_OpenFolder", "Open Folder"), QDialogButtonBox::ActionRole);
        open->setDefault(true);
        connect(open, &QPushButton::clicked, this, [this] {
            // The label's text is also the only place where the page keeps the path. Dropping the
            // file name leaves the folder: /tmp/updates/setup.run opens /tmp/updates.
            const QString folder = QFileInfo(m_path->text()).absolutePath();
            QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
        });
        addCancel(box, QDialogButtonBox::Ok, controller)->setAutoDefault(false);
        // The dialog connects to the same signal after it has built this page. Qt calls slots in
        // the order of connection, so the path is in place before the page comes into view.
        connect(controller, &UpdateController::linuxDownloadUpdateRequested, this, [this, controller] {
            m_path->setText(QDir::toNativeSeparators(controller->installerPath()));
        });
    }

private:
    QLabel* m_path;
};

} // namespace

// Holds the stack and the table that leads from controller states to pages. None of the pointers
// own: the pages belong to the stack, and the controller is the caller's and must outlive the
// dialog.
struct UpdateDialog::Impl {
    Impl(UpdateDialog* owner, UpdateController* updates) : window(owner), controller(updates) {}

    UpdateDialog* window;
    UpdateController* controller;
    QStackedWidget* stack = nullptr;
    std::map<int, QWidget*> pages;
    // Kept outside the table because no controller state stands for it.
    QWidget* installerReady = nullptr;

    void buildContent();
    // The stack becomes the page's parent and deletes it. Each state may be added once; a second
    // page would take over the table entry while the first stayed on the stack, unreachable by
    // state.
    void addPage(int state, QWidget* page) {
        stack->addWidget(page);
        pages[state] = page;
    }
    void showState() {
        const auto found = pages.find(controller->state());
        // A state without a page leaves the current one on view. The lookup uses find() so that
        // such a state does not put a null entry in the table.
        if (found != pages.end()) {
            stack->setCurrentWidget(found->second);
        }
    }
};

// Needs the window's title and icon to be set beforehand, because the start page and the icon
// column read them here.
void UpdateDialog::Impl::buildContent() {
    auto* central = new QWidget;
    auto* row = new QHBoxLayout(central);

    // Twice the style's message box icon size: a metric of 32 gives a picture of 64 by 64 pixels.
    // Without a usable icon the column is left out and the pages take the whole row.
    const int iconExtent = 2 * window->style()->pixelMetric(QStyle::PM_MessageBoxIconSize);
    const QIcon icon = window->windowIcon();
    const QPixmap pixmap = icon.isNull() ? QPixmap() : icon.pixmap(iconExtent, iconExtent);
    if (!pixmap.isNull()) {
        auto* column = new QWidget;
        column->setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* columnLayout = new QVBoxLayout(column);
        auto* picture = new QLabel;
        picture->setFixedSize(iconExtent, iconExtent);
        picture->setPixmap(pixmap);
        columnLayout->addWidget(picture, 0, Qt::AlignTop | Qt::AlignHCenter);
        row->addWidget(column, 0, Qt::AlignTop | Qt::AlignHCenter);
    }

    stack = new QStackedWidget;
    row->addWidget(stack);
    addPage(UpdateController::None, new StartPage(controller, window));
    addPage(UpdateController::Checking,
            new BusyPage(controller, text("TXT_CheckingPageTitle", "Checking For Updates"),
                         text("TXT_CheckingPageDescription",
                              "Please wait while the application is looking for updates…")));
    addPage(UpdateController::CheckingFail,
            new FailPage(
                controller, text("TXT_CheckingFailPageTitle", "Checking for Updates Failed"),
                text("TXT_CheckingFailPageDescription", "Sorry, an error happened. We can't find updates."),
                &UpdateController::checkForUpdateErrorChanged));
    addPage(UpdateController::CheckingSuccess, new CheckingSuccessPage(controller));
    addPage(UpdateController::CheckingUpToDate, new CheckingUpToDatePage(controller));
    addPage(UpdateController::Downloading, new DownloadingPage(controller));
    addPage(UpdateController::DownloadingFail,
            new FailPage(controller, text("TXT_DownloadingFailPageTitle", "Update Download Failed"),
                         text("TXT_DownloadingFailPageDescription",
                              "Sorry, an error happened. We can't download the update."),
                         &UpdateController::updateDownloadErrorChanged));
    addPage(UpdateController::DownloadingSuccess, new DownloadingSuccessPage(controller));
    addPage(UpdateController::Installing,
            new BusyPage(controller, text("TXT_InstallingPageTitle", "Installation"),
                         text("TXT_InstallingPageDescription",
                              "Please wait while the application is installing the update…")));
    addPage(UpdateController::InstallingFail,
            new FailPage(controller, text("TXT_InstallingFailPageTitle", "Installation Error"),
                         text("TXT_InstallingFailPageDescription",
                              "Sorry, an error happened. We can't install the update."),
                         &UpdateController::updateInstallationErrorChanged));
    addPage(UpdateController::InstallingSuccess, new InstallingSuccessPage(controller));
    installerReady = new InstallerReadyPage(controller);
    stack->addWidget(installerReady);

    central->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Measured after the last page is added, because the stack's size hint covers its largest
    // page. Fixing the size to that hint, or to the minimum where the hint is smaller, keeps the
    // window from jumping as pages change.
    const QSize hint = central->sizeHint();
    central->setFixedSize(std::max(hint.width(), kMinimumContentWidth),
                          std::max(hint.height(), kMinimumContentHeight));

    auto* escape = new noon::Action(QKeySequence(Qt::Key_Escape), Qt::WindowShortcut, window);
    // Escape takes the same way as the Cancel buttons, so the controller hears of it and decides
    // when the window closes.
    escape->setOnTriggered([this] { controller->cancel(); });
    window->addAction(escape);
    window->setCentralWidget(central);
}

UpdateDialog::UpdateDialog(vintra::QtUpdateController* controller, QWidget* parent)
    : FramelessWindow(parent), m_impl(std::make_unique<Impl>(this, controller)) {
    Qt::WindowFlags flags = windowFlags() | Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint;
    flags &= ~(Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint | Qt::WindowContextHelpButtonHint);
    setWindowFlags(flags);
    // Set before buildContent(), whose start page takes its heading from it. An application
    // displayed as Viewer gives "Viewer Update" in English.
    setWindowTitle(text("TXT_WindowTitle-%1", "%1 Update").arg(QGuiApplication::applicationDisplayName()));
    setWindowModality(Qt::ApplicationModal);
    m_impl->buildContent();
    connect(controller, &UpdateController::stateChanged, this, [this] { m_impl->showState(); });
    // Brings up the page of the state the controller is already in, as the dialog may be opened
    // when a check or download is under way and no change would announce it.
    m_impl->showState();
    // Where the program runs no installer, Install ends on the page of the package to run.
    connect(controller, &UpdateController::linuxDownloadUpdateRequested, this,
            [this] { m_impl->stack->setCurrentWidget(m_impl->installerReady); });
    connect(controller, &UpdateController::closeDialogRequested, this, &QWidget::close);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Comes last, because the size hint is meaningful only once the central widget is in place.
    setFixedWidth(sizeHint().width());
}

UpdateDialog::~UpdateDialog() = default;

QStackedWidget* UpdateDialog::pages() const {
    return m_impl->stack;
}

} // namespace quorin::dusk
