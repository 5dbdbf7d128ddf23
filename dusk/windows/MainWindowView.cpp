#include "dusk/windows/MainWindowView.h"

#include "dusk/core/AppServices.h"
#include "dusk/core/FilePaths.h"
#include "dusk/core/MenuCommands.h"
#include "dusk/core/SelectionController.h"
#include "dusk/core/Settings.h"
#include "dusk/core/SystemController.h"
#include "dusk/core/Translate.h"
#include "dusk/viewport/ArtRenderTargetWidget.h"
#include "dusk/viewport/AuxRenderTargetWidget.h"
#include "dusk/windows/AuxiliaryWindowView.h"
#include "dusk/windows/SidebarWidgets.h"
#include "dusk/windows/ToolBarView.h"

#include "document/Document.h"
#include "document/observers/DocumentObserver.h"

#include "noon/style/NoonStyle.h"
#include "noon/widgets/Action.h"
#include "noon/widgets/Label.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QStackedWidget>
#include <QStringList>
#include <QTimer>
#include <QVBoxLayout>

namespace quorin::dusk {

MainWindowWidget::MainWindowWidget(AppServices* controller, QWidget* parent) : QWidget(parent) {
    MenuCommands& menus = *controller->menuCommands();
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* outer = new QVBoxLayout(this);
    const auto* style = qobject_cast<const noon::NoonStyle*>(QApplication::style());
    outer->setContentsMargins(0, style != nullptr ? style->theme().borderWidth : 1, 0, 0);
    outer->setSpacing(0);
    auto* content = new QWidget(this);
    auto* row = new QHBoxLayout(content);
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    m_left = new LeftSidebarWidget(controller, content);
    m_right = new RightSidebarWidget(controller, content);
    m_viewport = new ArtRenderTargetWidget(controller, content);
    m_viewport->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    SystemController& system = controller->systemController();
    connect(&system, &SystemController::beforeUpdate, this,
            [this](double delta) { m_viewport->tick(static_cast<float>(delta)); });
    connect(&system, &SystemController::afterUpdate, this,
            [this](double /*delta*/) { m_viewport->present(); });
    // The auxiliary viewport is ticked always and presented only while its window shows.
    if (auto* auxiliary = qobject_cast<AuxiliaryWindowView*>(menus.auxiliaryWindow())) {
        AuxRenderTargetWidget* view = auxiliary->renderTargetWidget();
        connect(&system, &SystemController::beforeUpdate, view,
                [view](double delta) { view->tick(float(delta)); });
        connect(&system, &SystemController::afterUpdate, view, [view, auxiliary](double /*delta*/) {
            if (!auxiliary->isHidden()) {
                view->present();
            }
        });
    }
    row->addWidget(m_left, 0, Qt::AlignLeft);
    row->addWidget(noon::createVerticalSeparator(content));
    row->addWidget(m_viewport, 1);
    row->addWidget(noon::createVerticalSeparator(content));
    row->addWidget(m_right);
    // The Render menu is on no menu bar: its commands reach the main window through the page, so
    // their keys work there (baking only while its level allows it), besides the tool bar and
    // the palette.
    using Command = MenuCommands::Command;
    addActions({menus.action(Command::RenderWindow), menus.action(Command::Baking),
                menus.action(Command::NextCamera), menus.action(Command::PreviousCamera),
                menus.action(Command::NextEnvironment), menus.action(Command::PreviousEnvironment)});
    m_toolBar = new ToolBarView(controller, this);
    outer->addWidget(m_toolBar, 0, Qt::AlignTop);
    outer->addWidget(content, 1);
    m_viewport->setFocus();
}

LoadingWindowWidget::LoadingWindowWidget(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 40, 40, 40);
    layout->setSpacing(0);
    auto* logo = new QLabel(this);
    logo->setFixedSize(128, 128);
    logo->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    logo->setPixmap(
        QIcon(QStringLiteral(":/dusk/resources/logos/square/SolvaneNox.svg")).pixmap(QSize(128, 128)));
    layout->addWidget(logo, 1, Qt::AlignCenter);
    auto* busy = new QProgressBar(this);
    busy->setRange(0, 0);
    layout->addWidget(busy, 0, Qt::AlignBottom);
}

struct MainWindowView::Impl final : public dawn::DocumentObserver {
    Impl(MainWindowView& owner, AppServices& application)
        : DocumentObserver(application.document()), window(owner), app(application) {}

    void aboutToReplace() override {
        awaitingFirstFrame = false;
        window.menuBar()->setVisible(false);
        if (stack != nullptr) {
            stack->setCurrentWidget(loading);
        }
    }
    // The loading page stays until the viewport shows its first picture of the loaded project;
    // a viewport that cannot present shows the editing page at once.
    void loaded(const std::filesystem::path& /*path*/) override {
        if (editing != nullptr && editing->viewport()->presenter() != nullptr) {
            awaitingFirstFrame = true;
            return;
        }
        showEditing();
    }
    void firstFramePresented() {
        if (awaitingFirstFrame) {
            showEditing();
        }
    }
    // A new project asked for while an open was still under way replaces that open, which then
    // never reports: its loading page ends with the new project.
    void defaultsCreated() override {
        if (stack != nullptr && stack->currentWidget() == loading) {
            showEditing();
        }
    }
    void loadFailed(const std::filesystem::path& path, const std::string& reason) override {
        showEditing();
        // The box runs once the notification has returned, so the document finishes its
        // failure first; it names the file and the reason.
        const QString text = translate("MainWindow", "TXT_DocumentLoadFailedMessage",
                                       "An error occurred while loading the file.");
        const QString details = QStringLiteral("%1\n%2").arg(fromFilePath(path),
                                                             QString::fromStdString(reason));
        showBoxOnceReturned(QMessageBox::NoIcon, text, details);
    }
    // The project opened, but what could not be read is missing from it: the user hears which
    // parts, once the load has ended.
    void partsLeftOut(const std::filesystem::path& path, const std::vector<std::string>& parts) override {
        const QString text = translate("MainWindow", "TXT_DocumentPartsLeftOutMessage",
                                       "The project was opened, but some of its parts could not be read.");
        // A backup reloaded from the working copy has no path to name.
        QStringList lines;
        if (!path.empty()) {
            lines << fromFilePath(path);
        }
        for (const std::string& part : parts) {
            lines << QString::fromStdString(part);
        }
        showBoxOnceReturned(QMessageBox::Warning, text, lines.join(QLatin1Char('\n')));
    }
    // A box with an OK button, run once the document's notification has returned, so that the
    // document ends what it was doing before the box's own event loop runs.
    void showBoxOnceReturned(QMessageBox::Icon icon, const QString& text, const QString& details) {
        QTimer::singleShot(0, &window, [icon, text, details] {
            QMessageBox box;
            box.setIcon(icon);
            box.setText(text);
            box.setInformativeText(details);
            box.setStandardButtons(QMessageBox::Ok);
            box.setDefaultButton(QMessageBox::Ok);
            box.exec();
        });
    }
    void nameChanged(const std::string& /*name*/) override { window.setWindowTitle(window.titleText()); }
    void modifiedChanged() override { window.setWindowTitle(window.titleText()); }

    // The page takes the stack's whole area, which the window kept through the load.
    void showEditing() {
        awaitingFirstFrame = false;
        window.menuBar()->setVisible(true);
        if (stack != nullptr) {
            stack->setCurrentWidget(editing);
        }
    }

    MainWindowView& window;
    AppServices& app;
    QStackedWidget* stack = nullptr;
    MainWindowWidget* editing = nullptr;
    LoadingWindowWidget* loading = nullptr;
    QMetaObject::Connection focusWatch;
    // Set while the window closes itself after the close guard has already agreed.
    bool closeConfirmed = false;
    // Set from a load's end until the viewport presents its first frame.
    bool awaitingFirstFrame = false;
};

MainWindowView::MainWindowView(AppServices* controller, QWidget* parent)
    : noon::FramelessWindow(parent), m_impl(std::make_unique<Impl>(*this, *controller)) {}

MainWindowView::~MainWindowView() {
    // Closing the window while it is destroyed moves the focus: that must not reach this window.
    disconnect(m_impl->focusWatch);
}

QString MainWindowView::titleText() const {
    const dawn::Document& document = m_impl->app.document();
    return QString::fromStdString(document.name()) +
           (document.modifiedFlags() != 0 ? QStringLiteral("*") : QString()) + QStringLiteral(" - ") +
           QGuiApplication::applicationDisplayName();
}

void MainWindowView::setup() {
    setMinimumSize(1480, 780);
    setWindowTitle(titleText());
    m_impl->stack = new QStackedWidget(this);
    m_impl->app.menuCommands()->buildMenuBar(menuBar());
    m_impl->editing = new MainWindowWidget(&m_impl->app, this);
    m_impl->loading = new LoadingWindowWidget(this);
    setCentralWidget(m_impl->stack);
    m_impl->stack->addWidget(m_impl->editing);
    m_impl->stack->addWidget(m_impl->loading);
    m_impl->stack->setCurrentWidget(m_impl->editing);
    connect(m_impl->editing->viewport(), &RenderTargetWidget::framePresented, this,
            [this] { m_impl->firstFramePresented(); });
    m_impl->app.selectionController().setCurrentContext(SelectionController::CameraContext);
    // The keyboard focus going to another window (a popup, a dialog, another program) ends a
    // held mode; moving between the widgets of this window does not.
    m_impl->focusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget* /*old*/, QWidget* now) {
        if (now == nullptr || now->window() != this) {
            endTemporaryMode();
        }
    });
}

MainWindowWidget* MainWindowView::editingPage() const {
    return m_impl->editing;
}

LoadingWindowWidget* MainWindowView::loadingPage() const {
    return m_impl->loading;
}

bool MainWindowView::isLoading() const {
    return m_impl->stack != nullptr && m_impl->stack->currentWidget() == m_impl->loading;
}

void MainWindowView::closeEvent(QCloseEvent* event) {
    MenuCommands& menus = *m_impl->app.menuCommands();
    if (!m_impl->closeConfirmed && menus.confirmClose() != 0) {
        event->ignore();
        return;
    }
    if (QWidget* auxiliary = menus.auxiliaryWindow()) {
        auxiliary->close();
    }
    if (event->spontaneous()) {
        // A close accepted from the window system (its close button) destroys the native
        // window, and with it the viewport's embedded render window, into which the engine goes
        // on drawing. The window closes instead as a close from the program does: hidden and
        // kept, and the program ends when it was the last window.
        event->ignore();
        QTimer::singleShot(0, this, [this] {
            m_impl->closeConfirmed = true;
            close();
            m_impl->closeConfirmed = false;
        });
        return;
    }
    noon::FramelessWindow::closeEvent(event);
}

void MainWindowView::keyPressEvent(QKeyEvent* event) {
    GeneralSettings& general = m_impl->app.settings().generalSettings();
    switch (event->key()) {
    case Qt::Key_Control:
        general.setTemporaryActionMode(ActionMode::Pipette);
        break;
    case Qt::Key_Shift:
        general.setTemporaryActionMode(ActionMode::Pan);
        break;
    case Qt::Key_Space:
        general.setActionMode(ActionMode::Rotate);
        break;
    case Qt::Key_Escape: {
        SelectionController& selection = m_impl->app.selectionController();
        selection.clearSelection(selection.currentContext());
        break;
    }
    default:
        break;
    }
    noon::FramelessWindow::keyPressEvent(event);
}

void MainWindowView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && !isActiveWindow()) {
        endTemporaryMode();
    }
    noon::FramelessWindow::changeEvent(event);
}

void MainWindowView::endTemporaryMode() {
    GeneralSettings& general = m_impl->app.settings().generalSettings();
    if (general.hasTemporaryActionMode()) {
        general.clearTemporaryActionMode();
    }
}

void MainWindowView::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Control || event->key() == Qt::Key_Shift) {
        m_impl->app.settings().generalSettings().clearTemporaryActionMode();
    }
    noon::FramelessWindow::keyReleaseEvent(event);
}

} // namespace quorin::dusk
