// The program's windows over the real shell: the Window menu with its event filters, the welcome
// window with its recent projects, the main window with its keys, title, pages and close guard,
// and the sidebars of the main window. An AppController over a System in temporary folders whose
// engine carries a render engine of the test's own that draws nothing; the viewports stand on
// empty targets. The start-up actions run on the first tick, as in the program.
#include "dusk/core/AppInfo.h"
#include "dusk/core/CommandManager.h"
#include "dusk/core/MessageStatus.h"
#include "dusk/core/QuorinIdController.h"
#include "dusk/core/RecentFileModel.h"
#include "dusk/core/SelectionController.h"
#include "dusk/core/Settings.h"
#include "dusk/core/SystemController.h"
#include "dusk/inspectors/ChannelWidget.h"
#include "dusk/inspectors/InspectorSidebarWidget.h"
#include "dusk/inspectors/MaterialInspectorWidget.h"
#include "dusk/inspectors/ProjectSettingsInspectorWidget.h"
#include "dusk/inspectors/RealisticMaterialWidget.h"
#include "dusk/shell/AppController.h"
#include "dusk/shell/CommandPalette.h"
#include "dusk/shell/FileMenuController.h"
#include "dusk/shell/HelpMenuController.h"
#include "dusk/shell/MenuBarManager.h"
#include "dusk/shell/ViewMenuController.h"
#include "dusk/shell/WindowMenuController.h"
#include "dusk/store/UserWidgets.h"
#include "dusk/widgets/DoubleEditWidget.h"
#include "dusk/widgets/DoublePresetsWidget.h"
#include "dusk/widgets/DoubleSegmentedWidget.h"
#include "dusk/widgets/EventFilter.h"
#include "dusk/widgets/SegmentedControl.h"
#include "dusk/windows/AboutDialogView.h"
#include "dusk/windows/AuxiliaryWindowView.h"
#include "dusk/windows/MainWindowView.h"
#include "dusk/windows/RenderWindowWidget.h"
#include "dusk/windows/SidebarWidgets.h"
#include "dusk/windows/SocialBannerWidget.h"
#include "dusk/windows/WelcomeWindowView.h"

#include "api/Archetype.h"
#include "api/Material.h"
#include "api/ProjectSettings.h"
#include "asset/AssetLibrary.h"
#include "asset/AssetLibraryImpl.h"
#include "document/Document.h"
#include "document/DocumentImpl.h"
#include "document/Material.h"
#include "io/SqlStorage.h"
#include "system/SystemImpl.h"

#include "foundation/command/CommandStack.h"
#include "foundation/time/SteadyClock.h"

#include "noon/paint/TextDrawing.h"
#include "noon/style/NoonStyle.h"
#include "noon/style/StyleState.h"
#include "noon/theme/Theme.h"
#include "noon/theme/ThemeManager.h"
#include "noon/widgets/Action.h"
#include "noon/widgets/IconWidget.h"
#include "noon/widgets/LineEdit.h"

#include "inspectors/support/WidgetInput.h"
#include "support/NextMessageBox.h"
#include "support/TempDir.h"
#include "support/TestHome.h"
#include "windows/support/TestRenderEngine.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDesktopServices>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QSlider>
#include <QStackedWidget>
#include <QStyleOptionViewItem>
#include <QTest>
#include <QTimer>
#include <QTimerEvent>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <chrono>
#include <cmath>
#include <functional>

using namespace quorin;
using namespace quorin::dusk;
namespace fs = std::filesystem;
using test::TestRenderEngine;

namespace {

// Saves a grab of the widget under both themes into test-output/ui/main-window.
bool saveThemedPictures(QWidget& widget, noon::ThemeManager& themes, const QString& name) {
    // The pictures of one call share a folder and differ by the theme's name in lower case:
    // `main-window` gives main-window-dark.png and main-window-light.png, and a second call with
    // the same name writes over them.
    const fs::path folder = test::testOutputDir("ui/main-window");
    bool written = true;
    // Dark comes first and Light last, so the program is left in the Light theme. A test that
    // needs Dark after taking pictures has to set it again, as the command palette test does.
    for (const QString& theme : {QStringLiteral("Dark"), QStringLiteral("Light")}) {
        themes.setCurrentTheme(theme);
        widget.show();
        // Runs the events that the theme change and show() have queued, so that the grab pictures
        // the widget already laid out and coloured for this theme.
        QApplication::processEvents();
        const fs::path file = folder / (name + "-" + theme.toLower() + ".png").toStdString();
        // save() stands before the && so that it runs even after a failure: one unwritten file
        // does not keep the other theme's picture from being tried, and the result is still false.
        written = widget.grab().save(QString::fromStdString(file.string())) && written;
    }
    return written;
}

// Collects the addresses the program asks the desktop to open.
class UrlCatcher : public QObject {
    Q_OBJECT

public:
    explicit UrlCatcher(const QString& scheme) : m_scheme(scheme) {
        // The handler is found by the slot's name through the meta-object, so `open` must stay a
        // public slot taking a QUrl, and the class needs its Q_OBJECT and the .moc include at the
        // end of this source.
        QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    // Handlers are registered for the whole process. Taking this one back when the catcher leaves
    // its scope keeps a later test from calling a destroyed object.
    ~UrlCatcher() override { QDesktopServices::unsetUrlHandler(m_scheme); }
    // In the order of the requests and with duplicates kept, so a test can check how often an
    // address was opened as well as which one.
    QStringList urls;

public slots:
    void open(const QUrl& url) { urls << url.toString(); }

private:
    // Kept because the handler is withdrawn by the same scheme it was set for.
    QString m_scheme;
};

// Empties the user's settings under this pair of names. start() writes the recent files under the
// same pair, so the two places must be changed together, or the tests would read values left by
// earlier runs.
void clearSettings() {
    QSettings store(QSettings::NativeFormat, QSettings::UserScope, "Tessary", "Solvane Nox");
    store.clear();
}

// `colour` laid over `backdrop`.
QColor over(const QColor& backdrop, const QColor& colour) {
    // Leaves the blending to the painter: the single pixel is filled with the backdrop and the
    // colour is painted on it in the default source-over mode. An opaque colour comes back as
    // itself; half-transparent black over white comes back as a middle grey.
    QImage pixel(1, 1, QImage::Format_ARGB32);
    pixel.fill(backdrop);
    QPainter painter(&pixel);
    painter.fillRect(0, 0, 1, 1, colour);
    painter.end();
    return pixel.pixelColor(0, 0);
}

// The sum of the differences of the three 8-bit channels, alpha left out: 0 for equal colours and
// 765 between black and white. (10, 20, 30) against (13, 18, 30) gives 3 + 2 + 0 = 5.
int distance(const QColor& a, const QColor& b) {
    return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
}

// How each segment of a control looks in a grab of its window taken now: its ground (a pixel
// beside its left edge, left of the centred text) and the contrast of its face's pixel that
// stands out most from that ground (the text's core).
struct SegmentLook {
    QColor ground;
    // 1 is the lowest ratio two colours can have, so a face painted in a single colour, with no
    // readable text, reports 1.
    double textContrast = 1.0;
};
// Returns one look per segment, in index order. The window is grabbed rather than each button, so
// that a translucent button is seen over what really lies behind it. Button positions serve
// directly as positions in the picture, which holds for a device pixel ratio of 1.
std::vector<SegmentLook> segmentLooks(SegmentedControl& control) {
    QWidget& window = *control.window();
    const QImage image = window.grab().toImage().convertToFormat(QImage::Format_ARGB32);
    std::vector<SegmentLook> looks;
    for (int index = 0; index < control.count(); ++index) {
        QAbstractButton* button = control.button(index);
        // Three pixels are cut off on each side, so that neither the border nor a neighbour counts
        // as text. A button of 80 by 24 at (10, 5) leaves a face of 74 by 18 at (13, 8), and its
        // ground is read at x = 15.
        const QRect face = QRect(button->mapTo(&window, QPoint(0, 0)), button->size()).adjusted(3, 3, -3, -3);
        SegmentLook look;
        look.ground = image.pixelColor(face.left() + 2, face.center().y());
        for (int y = face.top(); y <= face.bottom(); ++y) {
            for (int x = face.left(); x <= face.right(); ++x) {
                look.textContrast =
                    std::max(look.textContrast, noon::contrastRatio(image.pixelColor(x, y), look.ground));
            }
        }
        looks.push_back(look);
    }
    return looks;
}

// The segment painted as the chosen one: the one whose ground is nearest the theme's checked
// button colour.
int highlightedSegment(SegmentedControl& control) {
    const noon::Theme& theme = *noon::themeOf(&control);
    // The theme's colour may be translucent while the grabbed pixels are already blended, so it is
    // laid over the window's ground before the two are compared.
    const QColor checked =
        over(control.window()->palette().color(QPalette::Window),
             theme.buttonBackgroundColor(noon::MouseState::Normal, noon::ColorRole::Primary));
    const std::vector<SegmentLook> looks = segmentLooks(control);
    // -1 stands for no segment yet, and is also the answer for a control without segments. The
    // comparison is strict, so of two segments equally near the first one is kept.
    int nearest = -1;
    for (int index = 0; index < static_cast<int>(looks.size()); ++index) {
        if (nearest < 0 ||
            distance(looks[index].ground, checked) < distance(looks[nearest].ground, checked)) {
            nearest = index;
        }
    }
    return nearest;
}

// The social banner a window holds.
SocialBannerWidget* bannerOf(QWidget& window) {
    // Searches all levels below the window. The result is null both when no child has this name
    // and when the child that has it is of another type, so callers check it before use.
    return dynamic_cast<SocialBannerWidget*>(window.findChild<QWidget*>("socialBanner"));
}

// --- icons as the windows draw them ---------------------------------------------------------------

// How an icon reads where a window draws it: the widget drawing it and the strongest contrast of
// a pixel of the widget's picture against the same pixel drawn without the icon.
struct IconReading {
    std::string where;
    // 1 means that the icon left no visible trace on its ground.
    double contrast = 1.0;
};

// Whether the image's fully covered pixels hold one colour: a monochrome icon, which the theme
// colours, rather than a picture of several (a logo, a preview), which keeps its own.
bool holdsOneColour(const QImage& image) {
    // The first nearly opaque pixel, met row by row, is the reference for all later ones; later
    // pixels are not compared with each other.
    std::optional<QColor> first;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor colour = image.pixelColor(x, y);
            // Pixels at the smoothed edge of a shape are partly transparent and say little about
            // its colour, so they are passed over.
            if (colour.alpha() < 250) {
                continue;
            }
            if (!first) {
                first = colour;
            } else if (std::abs(colour.red() - first->red()) + std::abs(colour.green() - first->green()) +
                           std::abs(colour.blue() - first->blue()) >
                       24) {
                // Reached when the channel differences add up to more than 24. Against (40, 40,
                // 40), the colour (48, 48, 48) differs by exactly 24 and still counts as the same,
                // while (49, 48, 48) makes 25 and turns the icon into a picture of several
                // colours.
                return false;
            }
        }
    }
    // False when no pixel was opaque enough, so an empty or wholly faint image is not read as an
    // icon.
    return first.has_value();
}

// An icon the widget shows by itself, and how to show another in its place: a label's pixmap, a
// button's icon, an icon widget's icon.
struct ShownIcon {
    QImage image;
    // True puts a transparent picture of the same size in the icon's place, false puts the
    // original back. The function holds a plain pointer to the widget, so it may be called only
    // while the widget lives.
    std::function<void(bool blank)> blank;
};

// Tries the widget as an icon widget, then as a label, then as a button, and gives nothing when it
// is none of these or shows no icon. The original icon or pixmap is copied into the returned
// function, which can therefore restore it after the widget has been blanked.
std::optional<ShownIcon> shownIcon(QWidget* widget) {
    const auto transparent = [](QSize size) {
        // A pixmap without pixels is null, and a widget given a null icon may lay itself out as if
        // it had none. An unset or empty size therefore becomes 16 by 16.
        QPixmap empty(size.isValid() && !size.isEmpty() ? size : QSize(16, 16));
        // The content of a new pixmap is undefined until it is filled.
        empty.fill(Qt::transparent);
        return empty;
    };
    if (auto* iconWidget = qobject_cast<noon::IconWidget*>(widget);
        iconWidget && !iconWidget->icon().isNull()) {
        const QIcon icon = iconWidget->icon();
        const QSize size = iconWidget->iconSize();
        return ShownIcon{icon.pixmap(size).toImage(), [iconWidget, icon, size, transparent](bool blank) {
                             iconWidget->setIcon(blank ? QIcon(transparent(size)) : icon);
                         }};
    }
    if (auto* label = qobject_cast<QLabel*>(widget); label && !label->pixmap(Qt::ReturnByValue).isNull()) {
        const QPixmap pixmap = label->pixmap(Qt::ReturnByValue);
        return ShownIcon{pixmap.toImage(), [label, pixmap, transparent](bool blank) {
                             QPixmap empty = transparent(pixmap.size());
                             // Keeps the label's logical size. A pixmap 32 pixels wide at ratio 2
                             // takes up 16 logical pixels; a blank one at ratio 1 would take 32
                             // and move the label's content between the two grabs.
                             empty.setDevicePixelRatio(pixmap.devicePixelRatio());
                             label->setPixmap(blank ? empty : pixmap);
                         }};
    }
    if (auto* button = qobject_cast<QAbstractButton*>(widget); button && !button->icon().isNull()) {
        const QIcon icon = button->icon();
        const QSize size = button->iconSize();
        return ShownIcon{icon.pixmap(size).toImage(), [button, icon, size, transparent](bool blank) {
                             button->setIcon(blank ? QIcon(transparent(size)) : icon);
                         }};
    }
    return std::nullopt;
}

// The widget as a person would name it in a failure: its class, name or text, and its window.
std::string describe(const QWidget& widget) {
    QString text = widget.objectName();
    // A button without an object name is named by its text, or by its tool tip when it shows no
    // text, as icon buttons do.
    if (const auto* button = qobject_cast<const QAbstractButton*>(&widget); button && text.isEmpty()) {
        text = button->text().isEmpty() ? button->toolTip() : button->text();
    }
    // The class of the window has to stay in this text: the test over all windows searches the
    // readings for the render window's class name to count the icons read there.
    return QStringLiteral("%1 \"%2\" in %3 \"%4\"")
        .arg(QString::fromLatin1(widget.metaObject()->className()), text,
             QString::fromLatin1(widget.window()->metaObject()->className()), widget.window()->windowTitle())
        .toStdString();
}

// Every monochrome icon that an enabled, shown widget under `root` draws, read as drawn.
void readIcons(QWidget& root, std::vector<IconReading>& readings) {
    // findChildren() goes down through all levels but leaves out the widget it is called on, so
    // the root is added by hand; a page that is itself a label or a button would otherwise be
    // missed.
    QList<QWidget*> widgets = root.findChildren<QWidget*>();
    widgets.prepend(&root);
    for (QWidget* widget : widgets) {
        // Hidden, disabled and zero-sized widgets are left out, so the contrast rule covers the
        // icons a user can see and use. An icon on a page that is not shown is reached by turning
        // to that page first.
        if (!widget->isVisible() || !widget->isEnabled() || widget->width() <= 0 || widget->height() <= 0) {
            continue;
        }
        std::optional<ShownIcon> shown = shownIcon(widget);
        if (!shown || !holdsOneColour(shown->image)) {
            continue;
        }
        // Two grabs that differ in the icon alone: where it covers nothing the pixels are equal
        // and give a ratio of 1, and where it is drawn the ratio is that of the icon against the
        // very ground beneath it. The best pixel of all decides.
        const QImage with = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
        shown->blank(true);
        const QImage without = widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // Put back at once, so that the readings under the other theme and the pictures saved
        // later show the real icon.
        shown->blank(false);
        IconReading reading{describe(*widget)};
        // The loops stay within the area both grabs share, in case the blank icon changed the
        // widget's size.
        for (int y = 0; y < std::min(with.height(), without.height()); ++y) {
            for (int x = 0; x < std::min(with.width(), without.width()); ++x) {
                reading.contrast = std::max(
                    reading.contrast, noon::contrastRatio(with.pixelColor(x, y), without.pixelColor(x, y)));
            }
        }
        readings.push_back(std::move(reading));
    }
}

// The window's icons as it is, then those of every other page of each of its page stacks, each
// page shown in turn and the stack put back.
void readIconsOnEveryPage(QWidget& window, std::vector<IconReading>& readings) {
    // Lets pending layout and theme changes take effect before the first grab, as is done again
    // after each change of page.
    QApplication::processEvents();
    readIcons(window, readings);
    for (QStackedWidget* stack : window.findChildren<QStackedWidget*>()) {
        // A hidden stack could not make its pages visible, and readIcons() would skip all they
        // hold. This also means that a stack nested in a page that is not shown at this moment is
        // not stepped through.
        if (!stack->isVisible()) {
            continue;
        }
        const int current = stack->currentIndex();
        for (int page = 0; page < stack->count(); ++page) {
            // The page in view was already read with the window as a whole.
            if (page == current) {
                continue;
            }
            stack->setCurrentIndex(page);
            QApplication::processEvents();
            // Reads the page just shown and not the window again, so the icons around the stack
            // are not read a second time.
            readIcons(*stack->widget(page), readings);
        }
        // The other stacks are visited after this one, and the next theme starts from the same
        // pages, so the window must be left as it was found.
        stack->setCurrentIndex(current);
    }
}

} // namespace

// Holds one shell per test. A test makes its files with touch() if it needs some, calls start(),
// and then reaches the controllers and windows through the accessors, which dereference `app` and
// so must not be used before start(). Work moves on only when the test calls tick(), tickUntil()
// or settle(), or runs the Qt event loop itself.
class MainWindowTest : public ::testing::Test {
protected:
    // The About dialog opened from the Help menu, showing `page` (and laid out for it) when one
    // is given.
    AboutDialogView& openAbout(int page = -1) {
        // The dialog is opened through its menu action and belongs to the help controller. The
        // reference is good until the dialog is closed and its deferred deletion has run.
        HelpMenuController& help = *app->menuBarManager()->helpMenuController();
        help.aboutAction()->trigger();
        AboutDialogView& about = *help.aboutDialog();
        // With the default of -1 the dialog stays on the page it opens on, and no events are
        // processed here.
        if (page >= 0) {
            about.pageSelector()->button(page)->click();
            QApplication::processEvents();
        }
        return about;
    }

    // The shell is not built here, because a test may first need files whose paths start() stores
    // as recent files before it builds the controller.
    void SetUp() override {
        clearSettings();
        registerMessageStatus();
        // The program's name, version and year, as the program sets them before anything else.
        app::initAppInfo();
    }
    void TearDown() override {
        // The controller goes first, so that whatever it stores while it closes is cleared with
        // the rest and does not reach the next test.
        app.reset();
        clearSettings();
    }

    // The shell, with the recent files stored beforehand; the first tick runs the start-up.
    void start(const QStringList& recentFiles = {}) {
        if (!recentFiles.isEmpty()) {
            // The store lives only in this block. Its destructor writes the value out before the
            // controller below is built and reads its settings.
            QSettings store(QSettings::NativeFormat, QSettings::UserScope, "Tessary", "Solvane Nox");
            store.setValue("file/recentFiles", recentFiles);
        }
        // The factory ignores the folder it is handed and places the system's data in the test's
        // own temporary folders, so the user's data stays untouched. It captures the fixture,
        // which therefore has to outlive `app`.
        app = std::make_unique<AppController>(
            nullptr, QStringList{"solvanenox"}, nullptr, [this](const fs::path&) {
                return std::make_unique<dawn::SystemImpl>(data.path() / "Tessary", temporary.path(),
                                                          &test::EngineWithTestRenderEngine::make);
            });
        // From here on the test moves the system forward itself through tick(), so nothing
        // advances between two checks unless the test asks for it.
        app->systemController().stop();
        static_cast<void>(app->engine().initialize());
        // ASSERT_TRUE returns from the function it stands in, so start() has to return void, and a
        // failure here ends start() but not the test that called it.
        ASSERT_TRUE(settle());
    }

    // The cast holds because the factory in start() builds a SystemImpl and nothing else.
    dawn::SystemImpl& system() { return static_cast<dawn::SystemImpl&>(app->systemController().system()); }
    WindowMenuController& windows() { return *app->menuBarManager()->windowMenuController(); }
    FileMenuController& file() { return *app->menuBarManager()->fileMenuController(); }

    // Stands in for one shot of the system controller's timer by sending it a timer event
    // directly. The events this queues are handled before the function returns, so the widgets
    // have caught up when a test looks at them.
    void tick() {
        QTimerEvent event(0);
        QCoreApplication::sendEvent(&app->systemController(), &event);
        QCoreApplication::processEvents();
    }
    // The condition is checked before the first tick, so one that already holds costs none. The
    // deadline uses the standard library's clock: the slider test replaces the program's clock by
    // one that stands still, by which a deadline would never come.
    bool tickUntil(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            tick();
        }
        return true;
    }
    // Waits for the end of the start-up and for the task lists of the document and of its asset
    // library to be empty. When all of this already holds, no tick is run, so a test that needs
    // one calls tick() itself.
    bool settle() {
        return tickUntil([this] {
            return app->startupCompleted() && system().documentImpl().tasks().empty() &&
                   system().documentImpl().assetLibraryImpl().tasks().empty();
        });
    }
    // Goes through the menu action as a user would: the first call builds the window, and later
    // calls show the same one again.
    MainWindowView& mainWindow() {
        windows().showMainWindowAction()->trigger();
        return *windows().mainWindow();
    }
    // A project file (the project must be saved to appear in the recent files).
    QString touch(const QString& relative) {
        // Creates an empty file, with the folders leading to it, below the test's own folder and
        // returns its full path. `Maison/alpha.slnx` thus gives a file in a new folder Maison. A
        // file already there is emptied, and a failure to open is reported without stopping the
        // test.
        const fs::path path = files.path() / relative.toStdString();
        fs::create_directories(path.parent_path());
        QFile out(QString::fromStdString(path.string()));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        return QString::fromStdString(path.string());
    }

    // The three folders are declared before `app`, so they are destroyed after it; the controller
    // still finds its folders while it closes.
    test::TempDir data;
    test::TempDir temporary;
    test::TempDir files;
    std::unique_ptr<AppController> app;
};

TEST_F(MainWindowTest, StartShowsTheWelcomeWindowWithItsMenuBarUntilTheMainWindowShows) {
    start();
    // The start-up, run by the first tick, has shown this window without any action of the test,
    // and the main window does not exist yet.
    WelcomeWindowView* welcome = windows().welcomeWindow();
    ASSERT_NE(welcome, nullptr);
    EXPECT_TRUE(welcome->isVisible());
    EXPECT_EQ(welcome->size(), QSize(1048, 698));
    EXPECT_EQ(windows().mainWindow(), nullptr);
    EXPECT_FALSE(welcome->menuBar()->isHidden());

    // Attached before the window is first asked for, since its creation announces itself once. The
    // second trigger further down must leave both counts at 1.
    QSignalSpy creating(&windows(), &WindowMenuController::mainWindowCreating);
    QSignalSpy created(&windows(), &WindowMenuController::mainWindowCreated);
    MainWindowView& main = mainWindow();
    MainWindowView* first = &main;
    windows().showMainWindowAction()->trigger();
    EXPECT_EQ(windows().mainWindow(), first) << "one main window, built once";
    EXPECT_EQ(creating.count(), 1);
    EXPECT_EQ(created.count(), 1);
    EXPECT_TRUE(main.isVisible());

    // Shown again while the main window is visible: without its menu bar.
    windows().showWelcomeWindowAction()->trigger();
    EXPECT_TRUE(welcome->isVisible());
    EXPECT_TRUE(welcome->menuBar()->isHidden());
    // The welcome window's menu bar follows the main window's visibility while both are open, not
    // just at the moment the welcome window is shown: hiding the main window brings the bar back
    // with no further action.
    main.hide();
    EXPECT_FALSE(welcome->menuBar()->isHidden());
    windows().hideWelcomeWindowAction()->trigger();
    EXPECT_FALSE(welcome->isVisible());
}

// The auxiliary window is built with the main window, as its child window, hidden; before that
// its two actions do nothing. Hiding a hidden window announces nothing.
TEST_F(MainWindowTest, TheAuxiliaryWindowComesWithTheMainWindowAndFollowsItsActions) {
    start();
    // Both actions are tried before there is a window, so they have to cope with its absence.
    windows().showAuxiliaryWindowAction()->trigger();
    windows().hideAuxiliaryWindowAction()->trigger();
    EXPECT_EQ(windows().auxiliaryWindow(), nullptr);
    EXPECT_EQ(windows().mainWindow(), nullptr) << "the 2D view builds no main window";

    MainWindowView& main = mainWindow();
    AuxiliaryWindowView* auxiliary = windows().auxiliaryWindow();
    ASSERT_NE(auxiliary, nullptr);
    EXPECT_EQ(auxiliary->parentWidget(), &main);
    // It has a parent and is still a window of its own, so it belongs to the main window but does
    // not sit inside it.
    EXPECT_TRUE(auxiliary->isWindow());
    EXPECT_TRUE(auxiliary->isHidden());
    // Attached while the window is already hidden, so the first hide must leave the count at 0 and
    // the later one, after a show, must bring it to 1.
    QSignalSpy hidden(auxiliary, &AuxiliaryWindowView::onHideEvent);
    windows().hideAuxiliaryWindowAction()->trigger();
    EXPECT_EQ(hidden.count(), 0);
    windows().showAuxiliaryWindowAction()->trigger();
    EXPECT_TRUE(auxiliary->isVisible());
    // The window presents on the engine's ticks while it shows; they must reach a live view.
    tick();
    windows().hideAuxiliaryWindowAction()->trigger();
    EXPECT_TRUE(auxiliary->isHidden());
    EXPECT_EQ(hidden.count(), 1);
    // Ticks once more after the hide, so the engine also runs on with a view that no longer shows.
    tick();
    mainWindow();
    EXPECT_EQ(windows().auxiliaryWindow(), auxiliary) << "built once";
}

TEST_F(MainWindowTest, NewProjectFromTheWelcomeWindowMovesToTheMainWindow) {
    start();
    // The change of windows follows the replacement of the document, so the checks come after
    // settle().
    windows().welcomeWindow()->controller().newProject();
    ASSERT_TRUE(settle());
    ASSERT_NE(windows().mainWindow(), nullptr);
    EXPECT_TRUE(windows().mainWindow()->isVisible());
    EXPECT_FALSE(windows().welcomeWindow()->isVisible());
    // Only the end of the title is checked; the name a new project gets before the dash is left
    // open.
    EXPECT_TRUE(
        windows().mainWindow()->windowTitle().endsWith(" - " + QGuiApplication::applicationDisplayName()));
}

TEST_F(MainWindowTest, VisibilityFilterReportsMinimisedAsShownAndKeyFilterSwallowsOnlyWhenAsked) {
    QWidget target;
    std::vector<bool> reports;
    // Records the reports in order, so that the checks can speak of the first, the second and the
    // last one.
    new vintra::VisibilityEventFilter(&target, [&reports](bool shown) { reports.push_back(shown); });
    target.show();
    target.setWindowState(Qt::WindowMinimized);
    target.setWindowState(Qt::WindowMaximized);
    target.hide();
    // At least three, not exactly three: the number of state changes between the second report and
    // the last is left open.
    ASSERT_GE(reports.size(), 3U);
    EXPECT_TRUE(reports.front());
    EXPECT_TRUE(reports.at(1)) << "exactly minimised counts as shown";
    EXPECT_FALSE(reports.back());

    // `answer` is what the handler returns, `type` the event that is sent, and `received` whether
    // the widget then sees it. Answering true swallows the key press and answering false lets it
    // through. A key release is not the filter's type, so it passes without a call to the handler
    // although the answer is true.
    struct Case {
        bool answer;
        QEvent::Type type;
        bool received;
    };
    for (const Case& c : {Case{true, QEvent::KeyPress, false}, Case{false, QEvent::KeyPress, true},
                          Case{true, QEvent::KeyRelease, true}}) {
        // Counts in event(), which Qt calls after the event filters, so a swallowed key leaves the
        // count at 0. Presses and releases both count, because one of the cases sends a release.
        struct Receiver : QWidget {
            int presses = 0;
            bool event(QEvent* e) override {
                if (e->type() == QEvent::KeyPress || e->type() == QEvent::KeyRelease) {
                    ++presses;
                }
                return QWidget::event(e);
            }
        } receiver;
        int calls = 0;
        new vintra::EventFilter<QEvent::KeyPress>(&receiver, [&calls, &c](QEvent*) {
            ++calls;
            return c.answer;
        });
        QKeyEvent key(c.type, Qt::Key_A, Qt::NoModifier, "a");
        QCoreApplication::sendEvent(&receiver, &key);
        EXPECT_EQ(receiver.presses == 1, c.received) << c.answer << " " << c.type;
        // The handler runs once for the press, whatever it answers, and not at all for the
        // release.
        EXPECT_EQ(calls, c.type == QEvent::KeyPress ? 1 : 0);
    }
}

TEST_F(MainWindowTest, AltROnTheMainWindowOpensARenderWindow) {
    start();
    MainWindowView& main = mainWindow();
    // Qt matches a window's shortcuts only while that window is active, so the main window is made
    // active before the keys are sent.
    QApplication::setActiveWindow(&main);
    // Counts the visible ones, so a window that is closed but not yet deleted is not taken for an
    // open one.
    const auto renderWindows = [] {
        int count = 0;
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            count += qobject_cast<RenderWindowWidget*>(widget) != nullptr && widget->isVisible() ? 1 : 0;
        }
        return count;
    };
    QTest::keyClick(&main, Qt::Key_R, Qt::AltModifier);
    EXPECT_EQ(renderWindows(), 1);
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (qobject_cast<RenderWindowWidget*>(widget) != nullptr) {
            widget->close();
        }
    }
    // Deferred deletions wait for control to return to an event loop. Sending them here lets
    // windows that delete themselves on closing go now, before the recount and before the
    // controller is taken down.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(renderWindows(), 0);
}

TEST_F(MainWindowTest, KeysSetTheViewportModesAndEscapeClearsOnlyTheCurrentContext) {
    start();
    MainWindowView& main = mainWindow();
    GeneralSettings& general = app->settings().generalSettings();
    // Zoom is the mode the held keys cover for a while and have to give back.
    general.setActionMode(ActionMode::Zoom);
    // Sends bare key events straight to the window, so neither the keyboard focus nor the modifier
    // state of the real keyboard plays a part.
    const auto press = [&main](QEvent::Type type, int key) {
        QKeyEvent event(type, key, Qt::NoModifier);
        QCoreApplication::sendEvent(&main, &event);
    };
    struct Step {
        QEvent::Type type;
        int key;
        ActionMode expected;
    };
    // One running sequence, each step starting where the last one ended. From Zoom, Control gives
    // Pipette and Shift on top gives Pan; releasing Control ends the temporary mode although Shift
    // was pressed later, and Zoom returns. Shift then gives Pan again, Space changes the mode
    // beneath to Rotate while Pan stays in force, and releasing Shift uncovers Rotate.
    const std::vector<Step> steps = {
        {QEvent::KeyPress, Qt::Key_Control, ActionMode::Pipette},
        {QEvent::KeyPress, Qt::Key_Shift, ActionMode::Pan},
        {QEvent::KeyRelease, Qt::Key_Control, ActionMode::Zoom}, // releasing either ends it
        {QEvent::KeyPress, Qt::Key_Shift, ActionMode::Pan},
        {QEvent::KeyPress, Qt::Key_Space, ActionMode::Pan}, // the temporary mode stays in force
        {QEvent::KeyRelease, Qt::Key_Shift, ActionMode::Rotate},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        press(steps[i].type, steps[i].key);
        EXPECT_EQ(general.actionMode(), steps[i].expected) << "step " << i;
    }

    SelectionController& selection = app->selectionController();
    // One selection in each of two contexts, with the camera context current. Escape on the window
    // must empty that one and leave the environment selected.
    const dawn::Id camera{app->document().createArchetype(dawn::Archetype::Type::Camera)};
    const dawn::Id environment{app->document().createArchetype(dawn::Archetype::Type::Environment)};
    selection.select(SelectionController::CameraContext, std::vector<dawn::Id>{camera});
    selection.select(SelectionController::EnvironmentContext, std::vector<dawn::Id>{environment});
    selection.setCurrentContext(SelectionController::CameraContext);
    press(QEvent::KeyPress, Qt::Key_Escape);
    std::vector<dawn::Id> ids;
    static_cast<void>(selection.selectedIds(SelectionController::CameraContext, ids));
    EXPECT_TRUE(ids.empty());
    // Emptied by hand, so the count below does not depend on whether selectedIds() replaces the
    // list or adds to it.
    ids.clear();
    static_cast<void>(selection.selectedIds(SelectionController::EnvironmentContext, ids));
    EXPECT_EQ(ids.size(), 1U);
}

// Escape typed into a value box of the inspector cancels the typing and goes no further: the
// material keeps its value, and it stays selected (Escape on the window clears the selection).
TEST_F(MainWindowTest, EscapeInAnInspectorBoxCancelsTheTypingAndKeepsTheSelection) {
    start();
    MainWindowView& main = mainWindow();
    dawn::Document& doc = app->document();
    const entt::entity material = dawn::createMaterial(doc, dawn::ArchetypeLevel::Public);
    static_cast<void>(dawn::setMaterialModel(doc, material, dawn::MaterialModel::Realistic));
    ASSERT_EQ(dawn::Material(material, &doc).model(), dawn::MaterialModel::Realistic);
    dawn::RealisticMaterial realistic(material, &doc);
    // Four decimals, where the box shows two. If the box wrote its text back, the material would
    // hold 0.81 instead of 0.8123, and the comparison at the end would show it.
    ASSERT_TRUE(realistic.setValue(1, 0.8123));
    SelectionController& selection = app->selectionController();
    selection.select(SelectionController::ProjectAssetsContext, std::vector<dawn::Id>{dawn::Id{material}});
    selection.setCurrentContext(SelectionController::ProjectAssetsContext);
    ASSERT_TRUE(settle());
    main.activateWindow();
    // Focus and typed keys need an active window, and activation arrives from the window system as
    // an event, so the test waits for it.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    MaterialInspectorWidget* page = nullptr;
    // The window may hold more than one page of this class; the visible one is the page of the
    // material just selected.
    for (MaterialInspectorWidget* candidate : main.findChildren<MaterialInspectorWidget*>()) {
        if (candidate->isVisible()) page = candidate;
    }
    ASSERT_NE(page, nullptr) << "the material's page is shown";
    QAbstractSpinBox* box = page->realisticEditor()
                                ->sections()
                                .transmission->widget()
                                ->valueWidget()
                                ->presetsEditor()
                                ->editor()
                                ->spinBox();
    // The place in the history before the typing. An equal value afterwards shows that the
    // cancelled typing added no step, not even one that sets the old value again.
    const std::size_t steps = app->document().commandStack().index();
    box->setFocus();
    // With all of the text selected, the 7 replaces it, so the box holds a typed value not yet
    // taken over when Escape comes.
    box->selectAll();
    QTest::keyClicks(box, QStringLiteral("7"));
    QTest::keyClick(box, Qt::Key_Escape);
    std::vector<dawn::Id> ids;
    static_cast<void>(selection.selectedIds(SelectionController::ProjectAssetsContext, ids));
    EXPECT_EQ(ids, std::vector<dawn::Id>{dawn::Id{material}}) << "still selected";
    EXPECT_EQ(box->text(), QStringLiteral("0.81"));
    // A spin box also finishes its editing when it loses the focus. The value and the history are
    // checked after that, so a 7 left behind in the box would be noticed.
    box->clearFocus();
    ASSERT_TRUE(settle());
    EXPECT_DOUBLE_EQ(realistic.value(1), 0.8123);
    EXPECT_EQ(app->document().commandStack().index(), steps);
}

// A slider held from its press to its release is one step of the history however slowly it is
// dragged, as a drag in the view is: the project's latitude dragged a tick every two seconds, past
// the window within which edits merge, is one step, which one undo takes back whole. The next
// press is a step of its own.
TEST_F(MainWindowTest, ASliderHeldFromPressToReleaseIsOneStepAtAnyPace) {
    start();
    MainWindowView& main = mainWindow();
    dawn::Document& doc = app->document();
    SelectionController& selection = app->selectionController();
    const std::vector<dawn::Id> settingsIds = doc.entitiesOfType(dawn::Archetype::Type::ProjectSettings);
    ASSERT_FALSE(settingsIds.empty());
    // The inspector shows the selection of the current context, so the project settings are
    // selected in the very context made current here.
    selection.setCurrentContext(SelectionController::SceneGraphContext);
    selection.select(SelectionController::SceneGraphContext, std::vector<dawn::Id>{settingsIds.front()});
    ASSERT_TRUE(settle());
    ProjectSettingsInspectorWidget* page = nullptr;
    for (ProjectSettingsInspectorWidget* candidate : main.findChildren<ProjectSettingsInspectorWidget*>()) {
        if (candidate->isVisible())
            page = candidate;
    }
    ASSERT_NE(page, nullptr) << "the project settings' page is shown";
    QSlider* slider = page->latitudeEditor()->slider();
    QApplication::processEvents();

    // The clock counts in nanoseconds, so a second is 1,000,000,000 of them. `now` starts at 1000
    // seconds and moves only where the test adds to it, which makes the pace of the drag exact
    // however fast the test runs.
    constexpr std::int64_t second = 1'000'000'000;
    std::int64_t now = 1000 * second;
    // Reads `now` by reference, so `now` has to be declared before it and outlive it.
    const foundation::ScopedClockOverride clock{[&now] {
        return now;
    }};
    // `held` is the set of buttons that are down once the event has happened: the left one for the
    // press and the moves, none for the release.
    const auto mouse = [slider](QEvent::Type type, QPoint at, Qt::MouseButtons held) {
        test::sendMouse(slider, type, at, held);
    };
    const double latitude = doc.projectSettings().geoCoords().latitude;
    foundation::CommandStack& history = doc.commandStack();
    // Ten seconds on, well past the merge window that even the two-second ticks exceed, so the
    // drag cannot join an edit made before it.
    now += 10 * second;
    const std::size_t before = history.index();
    // A slow drag: five ticks, two seconds apart, each a few pixels on.
    const QPoint grab = test::sliderHandleCentre(slider);
    mouse(QEvent::MouseButtonPress, grab, Qt::LeftButton);
    // The offsets are counted from the point first grabbed: 6, 12, 18, 24 and 30 pixels. The
    // release comes at 30 as well and so adds no movement of its own. From press to release the
    // clock moves by 5 * 2 + 2 = 12 seconds.
    for (int tick = 1; tick <= 5; ++tick) {
        now += 2 * second;
        mouse(QEvent::MouseMove, grab + QPoint(6 * tick, 0), Qt::LeftButton);
    }
    now += 2 * second;
    mouse(QEvent::MouseButtonRelease, grab + QPoint(30, 0), Qt::NoButton);
    ASSERT_TRUE(settle());
    // Kept to show that the first undo below stops at the end of the slow drag, and the second one
    // at its start.
    const double dragged = doc.projectSettings().geoCoords().latitude;
    EXPECT_NE(dragged, latitude) << "the drag moved the latitude";
    EXPECT_EQ(history.index(), before + 1) << "one step for the whole drag";

    // Released, the next drag is a step of its own.
    now += 10 * second;
    // The handle has moved with the value, so its centre is looked up again; a press at the old
    // place would miss it.
    const QPoint again = test::sliderHandleCentre(slider);
    mouse(QEvent::MouseButtonPress, again, Qt::LeftButton);
    now += 2 * second;
    mouse(QEvent::MouseMove, again + QPoint(12, 0), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, again + QPoint(12, 0), Qt::NoButton);
    ASSERT_TRUE(settle());
    EXPECT_EQ(history.index(), before + 2);
    // undo() is followed by processRequests() each time, so the document has changed by the time
    // the latitude is read. The first pair takes back the short second drag and the next pair the
    // whole slow one.
    doc.undo();
    history.processRequests();
    EXPECT_DOUBLE_EQ(doc.projectSettings().geoCoords().latitude, dragged);
    doc.undo();
    history.processRequests();
    EXPECT_DOUBLE_EQ(doc.projectSettings().geoCoords().latitude, latitude)
        << "one undo takes the slow drag back";
}

TEST_F(MainWindowTest, AHeldModeEndsWhenTheKeysGoToAnotherWindow) {
    start();
    MainWindowView& main = mainWindow();
    GeneralSettings& general = app->settings().generalSettings();
    general.setActionMode(ActionMode::Zoom);
    HelpMenuController& help = *app->menuBarManager()->helpMenuController();
    // Without a parent, so it is a separate top-level window, while the dialog below belongs to
    // the main window.
    QWidget other;
    QDialog dialog(&main);
    dialog.setModal(true);
    auto* dialogField = new QLineEdit(&dialog);
    // Each entry names one way for the keyboard to leave the main window, with how to bring it
    // about and how to undo it. `close` has to put things back so that the next round can activate
    // the main window again.
    const struct {
        const char* where;
        std::function<void()> open;
        std::function<void()> close;
    } cases[] = {
        {"command palette", [&] { help.commandPaletteAction()->trigger(); },
         [&] { help.commandPalette()->close(); }},
        {"modal dialog",
         [&] {
             dialog.show();
             dialogField->setFocus();
         },
         [&] { dialog.hide(); }},
        {"another window",
         [&] {
             other.show();
             other.activateWindow();
             other.setFocus();
         },
         [&] { other.hide(); }},
    };
    for (const auto& away : cases) {
        SCOPED_TRACE(away.where);
        main.show();
        main.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
        // A press with no release after it, as when the key goes up while another window has the
        // keyboard. The mode can therefore end here only through the change of window.
        QTest::keyPress(&main, Qt::Key_Control, Qt::ControlModifier);
        ASSERT_EQ(general.actionMode(), ActionMode::Pipette);
        away.open();
        // Activation changes come from the window system as events, so up to five seconds are
        // allowed, during which events are processed.
        EXPECT_TRUE(QTest::qWaitFor([&] { return general.actionMode() == ActionMode::Zoom; }, 5000))
            << "the release goes elsewhere: the held mode must not stay";
        away.close();
    }
    // Within the window the mode stays held, the focus moving from box to box, until the key is
    // released.
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    const QList<QLineEdit*> boxes = main.findChildren<QLineEdit*>();
    // Two boxes at least, since with a single one first() and last() would be the same and the
    // focus would not move.
    ASSERT_GE(boxes.size(), 2);
    boxes.first()->setFocus();
    QApplication::processEvents();
    QTest::keyPress(&main, Qt::Key_Shift, Qt::ShiftModifier);
    ASSERT_EQ(general.actionMode(), ActionMode::Pan);
    // Moves the focus within the same window while Shift is held. This must not be taken for
    // leaving the window, so Pan stays until the key is released.
    boxes.last()->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(general.actionMode(), ActionMode::Pan);
    QTest::keyRelease(&main, Qt::Key_Shift);
    EXPECT_EQ(general.actionMode(), ActionMode::Zoom);
}

TEST_F(MainWindowTest, TitleNamesTheProjectAndTheCloseGuardDecides) {
    start();
    MainWindowView& main = mainWindow();
    app->document().setName("Maison bleue");
    ASSERT_TRUE(settle());
    EXPECT_EQ(main.windowTitle(), "Maison bleue - " + QGuiApplication::applicationDisplayName());
    EXPECT_FALSE(main.isLoading());
    EXPECT_EQ(app->selectionController().currentContext(), SelectionController::CameraContext);
    // Leaves a maximised state first, so that the size set next takes effect and the pictures have
    // the same size on each run.
    main.showNormal();
    main.resize(1600, 900);
    EXPECT_TRUE(saveThemedPictures(main, app->themeManager(), "main-window"));

    // An unmodified project closes at once.
    EXPECT_TRUE(main.close());
    EXPECT_FALSE(main.isVisible());
}

TEST_F(MainWindowTest, WelcomeGridSortsPinnedProjectsAndFiltersOnEveryWordOfThePath) {
    // Three projects in two folders, so that sorting by path and searching by folder give other
    // results than the file names alone would.
    const QString alpha = touch("Maison/alpha.slnx");
    const QString beta = touch("Bureau/Beta.slnx");
    const QString gamma = touch("Maison/gamma.slnx");
    start({alpha, beta, gamma});
    WelcomeWindowView& welcome = *windows().welcomeWindow();
    WelcomeWindowController& controller = welcome.controller();
    QAbstractItemModel& proxy = *controller.proxyModel();
    ASSERT_EQ(proxy.rowCount(), 3);
    EXPECT_EQ(controller.sortMode(), WelcomeWindowController::LastModificationReversed);
    auto* sort = welcome.findChild<QComboBox*>("sort");
    ASSERT_NE(sort, nullptr);
    // Each entry of the box carries its sort mode as data, so the test compares modes and does not
    // depend on the order or wording of the entries.
    EXPECT_EQ(sort->currentData().toInt(), WelcomeWindowController::LastModificationReversed);

    // The base names in the order the grid shows them. The model beneath keeps its own row order,
    // so the proxy has to be asked.
    const auto order = [&proxy] {
        QStringList names;
        for (int row = 0; row < proxy.rowCount(); ++row) {
            names << QFileInfo(proxy.index(row, 0).data(RecentFileModel::FilePath).toString()).baseName();
        }
        return names;
    };
    // Pin "alpha": it leads the descending modes and trails the ascending ones.
    RecentFileModel& model = *controller.model();
    // The pin is written to the source model, whose row numbers need not be those of the proxy, so
    // the row is found by its path.
    for (int row = 0; row < model.rowCount(); ++row) {
        if (model.index(row, 0).data(RecentFileModel::FilePath).toString() == alpha) {
            ASSERT_TRUE(model.setData(model.index(row, 0), true, RecentFileModel::Pinned));
        }
    }
    struct Case {
        WelcomeWindowController::SortMode mode;
        QStringList expected;
    };
    // Titles are full paths: by name the folder decides first (Bureau before Maison).
    for (const Case& c : {Case{WelcomeWindowController::Alphabetical, {"Beta", "gamma", "alpha"}},
                          Case{WelcomeWindowController::AlphabeticalReversed, {"alpha", "gamma", "Beta"}}}) {
        // Here the box is changed and the controller has to follow; the loop after this one goes
        // the other way. Upwards by path come Bureau/Beta and Maison/gamma, then the pinned alpha,
        // although Maison/alpha sorts before Maison/gamma. Downwards alpha leads, followed by
        // gamma and Beta.
        sort->setCurrentIndex(sort->findData(c.mode));
        EXPECT_EQ(controller.sortMode(), c.mode);
        EXPECT_EQ(order(), c.expected) << c.mode;
    }
    for (const WelcomeWindowController::SortMode mode :
         {WelcomeWindowController::LastModification, WelcomeWindowController::LastModificationReversed}) {
        controller.setSortMode(mode);
        EXPECT_EQ(sort->currentData().toInt(), mode) << "the box follows the controller";
        // Only the place of the pinned project is checked, 2 of 0 to 2 upwards and 0 downwards.
        // The files are written within moments of each other, so the times of the other two may
        // not tell them apart.
        EXPECT_EQ(order().indexOf("alpha"), mode == WelcomeWindowController::LastModification ? 2 : 0);
    }
    // A number the controller does not take as a mode leaves the last one set by the loop above in
    // force.
    controller.setSortMode(7);
    EXPECT_EQ(controller.sortMode(), WelcomeWindowController::LastModificationReversed);

    auto* pages = welcome.findChild<QStackedWidget*>("recentFiles");
    ASSERT_NE(pages, nullptr);
    // The page that lists the projects is told from the empty page by the list view inside it,
    // here and in the searches below.
    EXPECT_NE(pages->currentWidget()->findChild<QListView*>(), nullptr);
    welcome.resize(1048, 698);
    EXPECT_TRUE(saveThemedPictures(welcome, app->themeManager(), "welcome-tiles"));

    struct Search {
        QString text;
        int rows;
    };
    // Each word has to occur in the path, in any case. `maison` finds alpha and gamma, `MAISON
    // gamma` finds gamma alone, `gamma bureau` finds nothing because gamma lies in the other
    // folder, and an empty text brings all three back.
    for (const Search& s :
         {Search{"maison", 2}, Search{"MAISON gamma", 1}, Search{"gamma bureau", 0}, Search{"", 3}}) {
        controller.setSearchText(s.text);
        EXPECT_EQ(proxy.rowCount(), s.rows) << s.text.toStdString();
        // The stack turns to the page without a list as soon as a search leaves no row, and turns
        // back when rows return.
        EXPECT_EQ(pages->currentWidget()->findChild<QListView*>() != nullptr, s.rows > 0)
            << s.text.toStdString();
    }
}

// The grid's context menu acts on the tile right-clicked; over empty space it acts on none.
TEST_F(MainWindowTest, WelcomeGridMenuPinsAndActsOnlyOnTheTileUnderThePointer) {
    const QString alpha = touch("alpha.slnx");
    const QString beta = touch("beta.slnx");
    start({alpha, beta});
    WelcomeWindowView& welcome = *windows().welcomeWindow();
    welcome.resize(1048, 698);
    QApplication::processEvents();
    auto* grid = welcome.findChild<RecentFileWidget*>();
    ASSERT_NE(grid, nullptr);
    QListView* view = grid->view();
    QMenu* menu = grid->contextMenu();
    ASSERT_NE(menu, nullptr);
    QAbstractItemModel& proxy = *welcome.controller().proxyModel();
    ASSERT_EQ(proxy.rowCount(), 2);
    // The centre of the tile in the viewport's coordinates, as the request signal expects them. It
    // is looked up for each request, because pinning and removing change the order of the tiles.
    const auto tileOf = [&](const QString& path) {
        for (int row = 0; row < proxy.rowCount(); ++row) {
            if (proxy.index(row, 0).data(RecentFileModel::FilePath).toString() == path) {
                return view->visualRect(proxy.index(row, 0)).center();
            }
        }
        // Reported here with the path; the test then goes on with the point (0, 0).
        ADD_FAILURE() << "no tile for " << path.toStdString();
        return QPoint();
    };
    const auto pinned = [&](const QString& path) {
        for (int row = 0; row < proxy.rowCount(); ++row) {
            if (proxy.index(row, 0).data(RecentFileModel::FilePath).toString() == path) {
                return proxy.index(row, 0).data(RecentFileModel::Pinned).toBool();
            }
        }
        return false;
    };
    // The entries as "text" or "text (off)" for a disabled one.
    const auto entries = [menu] {
        QStringList shown;
        for (const QAction* action : menu->actions()) {
            shown << (action->isSeparator() ? QStringLiteral("-")
                                            : action->text() + (action->isEnabled() ? "" : " (off)"));
        }
        return shown;
    };
    const auto request = [&](const QPoint& point) {
        // Closes the menu left open by the request before. The signal is raised directly, without
        // a mouse event, so the handler gets exactly this point.
        menu->hide();
        emit view->customContextMenuRequested(point);
    };
    // By position, as the list of texts below confirms: 0 opens, 1 removes, 2 pins or unpins, 3 is
    // the separator and 4 clears the list.
    const auto entry = [menu](int at) { return menu->actions().at(at); };

    request(tileOf(beta));
    // The request itself makes the tile under the pointer current, with no click before it; the
    // entries then act on that tile.
    EXPECT_EQ(view->currentIndex().data(RecentFileModel::FilePath).toString(), beta);
    EXPECT_EQ(entries(), (QStringList{"Open", "Remove from recent files", "Pin", "-", "Clear recent files"}));
    EXPECT_TRUE(saveThemedPictures(*menu, app->themeManager(), "welcome-tile-menu"));
    entry(2)->trigger();
    EXPECT_TRUE(pinned(beta));
    EXPECT_FALSE(pinned(alpha));
    // Asked for again because the menu is prepared for the tile at each request: the entry that
    // read `Pin` now offers the opposite.
    request(tileOf(beta));
    EXPECT_EQ(entry(2)->text(), "Unpin");
    entry(2)->trigger();
    EXPECT_FALSE(pinned(beta));

    // Over empty space: nothing current, the tile entries off and doing nothing.
    request(QPoint(view->viewport()->width() - 4, view->viewport()->height() - 4));
    // Makes sure that the point, four pixels inside the lower right corner, really is empty. With
    // a tile there the checks that follow would say nothing about empty space.
    ASSERT_FALSE(view->indexAt(QPoint(view->viewport()->width() - 4, view->viewport()->height() - 4)).isValid());
    EXPECT_FALSE(view->currentIndex().isValid());
    EXPECT_EQ(entries(), (QStringList{"Open (off)", "Remove from recent files (off)", "Pin (off)", "-",
                                      "Clear recent files"}));
    // The two entries that would change something are triggered although they are off. The grid,
    // the pins and the File menu's recent entries must all stay as they were.
    entry(1)->trigger();
    entry(2)->trigger();
    EXPECT_EQ(proxy.rowCount(), 2) << "no tile is removed";
    EXPECT_FALSE(pinned(beta));
    EXPECT_EQ(file().recentFileActions().size(), 2);

    // Remove acts on the tile right-clicked.
    request(tileOf(alpha));
    entry(1)->trigger();
    ASSERT_EQ(proxy.rowCount(), 1);
    EXPECT_EQ(proxy.index(0, 0).data(RecentFileModel::FilePath).toString(), beta);
    menu->hide();
}

// Opening the tile of a project deleted since tells that the project no longer exists and offers
// to remove its tile, as the tile's menu does; kept, the tile stays. Nothing is opened.
TEST_F(MainWindowTest, WelcomeTileOfADeletedProjectOffersToRemoveTheTileInsteadOfOpeningIt) {
    // The folder's name holds a colon, a space and a letter outside ASCII, so the check of the
    // message below also covers a path that a careless conversion would alter.
    const QString alpha = touch("Client: Müller/alpha.slnx");
    const QString beta = touch("beta.slnx");
    start({alpha, beta});
    WelcomeWindowView& welcome = *windows().welcomeWindow();
    welcome.resize(1048, 698);
    welcome.show();
    QApplication::processEvents();
    // Deleted after the start, so the tile is in the grid while its file is gone.
    ASSERT_TRUE(QFile::remove(alpha));
    auto* grid = welcome.findChild<RecentFileWidget*>();
    ASSERT_NE(grid, nullptr);
    QListView* view = grid->view();
    QAbstractItemModel& proxy = *welcome.controller().proxyModel();
    const auto tileOf = [&](const QString& path) {
        for (int row = 0; row < proxy.rowCount(); ++row) {
            if (proxy.index(row, 0).data(RecentFileModel::FilePath).toString() == path) {
                return view->visualRect(proxy.index(row, 0)).center();
            }
        }
        return QPoint(-1, -1);
    };
    // What the box showed, copied while it was open, since it can no longer be read once
    // openTile() returns.
    struct Answer {
        QString text;
        QString informative;
        QStringList buttons;
    };
    // Opens the tile through its menu's Open; `choose` picks the button of the box that comes.
    const auto openTile = [&](const QString& path, const QString& choose, bool takePicture) {
        Answer answer;
        // Scheduled before the tile is opened. A modal box runs its own event loop inside the
        // trigger() below, and this zero timer fires within that loop, where the box is the active
        // modal widget. The references stay good because openTile() has not returned by then. If
        // no box is up, the answer stays empty.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) {
                return;
            }
            answer.text = box->text();
            answer.informative = box->informativeText();
            for (QAbstractButton* button : box->buttons()) {
                answer.buttons << button->text();
            }
            if (takePicture) {
                EXPECT_TRUE(saveThemedPictures(*box, app->themeManager(), "welcome-missing-project"));
            }
            for (QAbstractButton* button : box->buttons()) {
                if (button->text() == choose) {
                    button->click();
                    return;
                }
            }
            // No button has the wanted text. Rejecting the box lets the test go on to its checks
            // instead of waiting for ever in the box's loop.
            box->reject();
        });
        emit view->customContextMenuRequested(tileOf(path));
        // Entry 0 is Open. With the box up, this call returns only after the timer's function has
        // answered it.
        grid->contextMenu()->actions().at(0)->trigger();
        grid->contextMenu()->hide();
        return answer;
    };

    const Answer kept = openTile(alpha, "Cancel", true);
    // The sentence names the project by its file name without the extension; the full path is in
    // the informative text.
    EXPECT_EQ(kept.text, "The project alpha no longer exists.");
    EXPECT_TRUE(kept.informative.contains(alpha)) << kept.informative.toStdString();
    EXPECT_TRUE(kept.buttons.contains("Remove from recent files"));
    // Gives an opening that was started by mistake the time to show itself before the checks say
    // that there was none.
    ASSERT_TRUE(settle());
    EXPECT_EQ(proxy.rowCount(), 2) << "kept, the tile stays";
    // A main window that was never built counts as not shown, so the pointer is tested first.
    const auto mainWindowShown = [this] {
        return windows().mainWindow() != nullptr && windows().mainWindow()->isVisible();
    };
    EXPECT_FALSE(mainWindowShown()) << "nothing was opened";

    const Answer removed = openTile(alpha, "Remove from recent files", false);
    EXPECT_EQ(removed.text, "The project alpha no longer exists.");
    ASSERT_TRUE(settle());
    ASSERT_EQ(proxy.rowCount(), 1);
    EXPECT_EQ(proxy.index(0, 0).data(RecentFileModel::FilePath).toString(), beta);
    // The File menu lists the same recent files, so the removed project has to leave it as well.
    EXPECT_EQ(file().recentFileActions().size(), 1);
    EXPECT_FALSE(mainWindowShown());
    EXPECT_TRUE(welcome.isVisible());
}

TEST_F(MainWindowTest, WelcomeWithoutRecentFilesShowsTheEmptyPage) {
    start();
    WelcomeWindowView& welcome = *windows().welcomeWindow();
    auto* pages = welcome.findChild<QStackedWidget*>("recentFiles");
    ASSERT_NE(pages, nullptr);
    // The empty page is recognised by having no list view.
    EXPECT_EQ(pages->currentWidget()->findChild<QListView*>(), nullptr);
    EXPECT_TRUE(saveThemedPictures(welcome, app->themeManager(), "welcome-empty"));
}

// Every kind of entity the new document holds shows its own inspector page on the right, never
// "Unknown selection"; two kinds together do.
TEST_F(MainWindowTest, EachKindSelectedShowsItsInspectorPage) {
    start();
    InspectorSidebarWidget& inspectors = *mainWindow().editingPage()->rightSidebar()->inspectorSidebar();
    SelectionController& selection = app->selectionController();
    dawn::Document& document = app->document();
    using Type = dawn::Archetype::Type;
    selection.setCurrentContext(SelectionController::SceneGraphContext);
    // The stack holds the empty label, the unmatched label, then the pages.
    constexpr int firstPage = 2;
    // Each kind's page holds that kind's own inspector, so two kinds' pages swapped show here.
    const auto holds = [](const char* className) {
        // Returns a test for one class name. inherits() compares names through the meta-object,
        // which is why the table below spells them out with their namespaces; a class derived from
        // the named one matches too.
        return [className](QWidget* page) {
            const QList<QWidget*> children = page->findChildren<QWidget*>();
            return std::any_of(children.begin(), children.end(),
                               [className](QWidget* child) { return child->inherits(className); });
        };
    };
    const struct {
        Type kind;
        const char* inspector;
    } kinds[] = {
        {Type::Camera, "quorin::dusk::CameraInspectorWidget"},
        {Type::FreeCamera, "quorin::dusk::CameraInspectorWidget"},
        {Type::Environment, "quorin::dusk::EnvironmentInspectorWidget"},
        {Type::Material, "quorin::dusk::MaterialStandardInspectorWidget"},
        {Type::ProjectSettings, "quorin::dusk::ProjectSettingsInspectorWidget"},
        {Type::Baking, "quorin::dusk::BakingInspectorWidget"},
    };
    // Gathers the different pages met. The two kinds of camera use the same inspector class, so
    // the class check alone would not notice if they shared one page; six kinds must give six
    // pages.
    std::set<QWidget*> pages;
    for (const auto& each : kinds) {
        SCOPED_TRACE(each.inspector);
        const std::vector<dawn::Id> ids = document.entitiesOfType(each.kind);
        ASSERT_FALSE(ids.empty()) << static_cast<std::uint64_t>(each.kind);
        // One entity stands for its kind, so the first one the new document holds is enough.
        selection.select(SelectionController::SceneGraphContext, std::vector<dawn::Id>{ids.front()});
        EXPECT_GE(inspectors.currentIndex(), firstPage) << static_cast<std::uint64_t>(each.kind);
        EXPECT_TRUE(holds(each.inspector)(inspectors.currentWidget()));
        pages.insert(inspectors.currentWidget());
    }
    EXPECT_EQ(pages.size(), 6u) << "the camera and the free camera have a page each";
    const dawn::Id camera = document.entitiesOfType(Type::Camera).front();
    const dawn::Id environment = document.entitiesOfType(Type::Environment).front();
    selection.select(SelectionController::SceneGraphContext, std::vector<dawn::Id>{camera, environment});
    // No page serves two kinds at once, so the stack falls back to index 1, the unmatched label.
    EXPECT_EQ(inspectors.currentIndex(), 1);
}

TEST_F(MainWindowTest, SidebarButtonsChooseExclusivelyAndDrawTheirBadges) {
    start();
    MainWindowView& main = mainWindow();
    LeftSidebarWidget& left = *main.editingPage()->leftSidebar();
    SelectionController& selection = app->selectionController();
    using C = SelectionController;

    // Choosing a section makes its context current and shows its page; choosing it again
    // collapses the page area.
    const std::size_t environment = left.sectionOf(C::EnvironmentContext);
    const std::size_t camera = left.sectionOf(C::CameraContext);
    // Unchecked first, so that the click which follows is a fresh choice. If the section were
    // already chosen, the click would collapse the page area instead.
    left.selector()->button(environment)->setCheckedState(false);
    QTest::mouseClick(left.selector()->button(environment), Qt::LeftButton);
    EXPECT_EQ(selection.currentContext(), C::EnvironmentContext);
    EXPECT_TRUE(left.selector()->button(environment)->isChecked());
    EXPECT_FALSE(left.selector()->button(camera)->isChecked());
    EXPECT_FALSE(left.stack()->isHidden());
    EXPECT_EQ(left.stack()->currentWidget(), left.page(environment));
    QTest::mouseClick(left.selector()->button(environment), Qt::LeftButton);
    EXPECT_TRUE(left.stack()->isHidden());

    // A context made current elsewhere checks its section.
    selection.setCurrentContext(C::SceneGraphContext);
    const std::size_t scene = left.sectionOf(C::SceneGraphContext);
    EXPECT_TRUE(left.selector()->button(scene)->isChecked());
    EXPECT_FALSE(left.stack()->isHidden());
    EXPECT_EQ(left.stack()->currentWidget(), left.page(scene));

    // Project settings: no page, the inspector shows the project settings.
    const std::size_t project = left.sectionOf(0x8000000);
    QTest::mouseClick(left.selector()->button(project), Qt::LeftButton);
    EXPECT_TRUE(left.stack()->isHidden());
    EXPECT_EQ(selection.currentContext(), 0x8000000);

    // The debug-only section follows the interface level.
    const std::size_t visibility = left.sectionOf(C::VisibilityConfigContext);
    EXPECT_FALSE(left.selector()->button(visibility)->isEnabled());
    // Attached after the clicks above, so those choices are not counted.
    QSignalSpy chosen(&left, &SelectionSidebarWidget::sectionSelected);
    // Asks for the section directly, past its disabled button, so that the sidebar itself has to
    // refuse.
    left.setSectionChecked(visibility, true);
    EXPECT_EQ(chosen.count(), 0) << "a disabled section is left alone";
    EXPECT_FALSE(left.selector()->button(visibility)->isChecked());

    struct Badge {
        int count;
        QString text;
    };
    SelectorButtonWidget& tasks = *left.selector()->button(left.sectionOf(C::ActivityContext));
    // 100 is shown as `+99`, 7 as itself, and 0 leaves no text at all. The badges are set one
    // after the other on the same button, so each has to replace the one before.
    for (const Badge& b : {Badge{100, "+99"}, Badge{7, "7"}, Badge{0, ""}}) {
        tasks.setCount(b.count, 3);
        EXPECT_EQ(tasks.countText(), b.text) << b.count;
    }
    tasks.setCount(3, 3);
    // The error sign and the count are separate: a status of 4 raises the sign, a status of 0
    // takes it away, and the 3 set before is still there. clearBadges() then removes the count as
    // well.
    tasks.setStatus(4);
    EXPECT_TRUE(tasks.errorShown());
    tasks.setStatus(0);
    EXPECT_FALSE(tasks.errorShown());
    EXPECT_EQ(tasks.countText(), "3");
    tasks.clearBadges();
    EXPECT_EQ(tasks.countText(), "");
    EXPECT_EQ(SelectorButtonWidget::badgeColour(3), QColor("#e13541"));
    // A status that has no colour gives an invalid QColor, by which it can be told from a real
    // one.
    EXPECT_FALSE(SelectorButtonWidget::badgeColour(8).isValid());

    // Puts a count on one button and an error sign on another, so that the pictures below show
    // both kinds of badge.
    tasks.setCount(12, 3);
    left.selector()->button(camera)->setStatus(4);
    left.resize(40 + 1 + 338, 700);
    for (const std::size_t section :
         {scene, camera, environment, left.sectionOf(C::ResourceContext), left.sectionOf(C::LibraryContext),
          left.sectionOf(C::ActivityContext)}) {
        left.setSectionChecked(section, true);
        EXPECT_TRUE(
            saveThemedPictures(left, app->themeManager(), QStringLiteral("left-sidebar-%1").arg(section)));
    }
}

TEST_F(MainWindowTest, ViewMenuStepsThroughTheThemesAndChecksTheCurrentOne) {
    start();
    ViewMenuController& view = *app->menuBarManager()->viewMenuController();
    QStringList labels;
    for (const noon::Action* action : view.actions()) {
        labels << action->text();
    }
    EXPECT_EQ(labels, (QStringList{"Toggle theme", "Light Theme", "Dark Theme"}));
    EXPECT_EQ(view.toggleThemeAction()->shortcut(), QKeySequence("Ctrl+Alt+T"));
    EXPECT_EQ(view.toggleThemeAction()->shortcutContext(), Qt::ApplicationShortcut);

    noon::ThemeManager& themes = app->themeManager();
    // Joins the names of all the checked themes. With no mark, or with two, the result differs
    // from the name of any one theme, so comparing it with the current theme also proves that
    // there is exactly one mark.
    const auto checkedTheme = [&view] {
        QString checked;
        for (const noon::Action* action : view.themeActions()) {
            if (action->isChecked()) {
                checked += action->data().toString();
            }
        }
        return checked;
    };
    EXPECT_EQ(checkedTheme(), themes.currentTheme());
    const QString before = themes.currentTheme();
    view.toggleThemeAction()->trigger();
    EXPECT_NE(themes.currentTheme(), before);
    EXPECT_EQ(checkedTheme(), themes.currentTheme());
    // The toggle has to change the stored setting as well as the look, or the next start would
    // bring the old theme back.
    EXPECT_EQ(app->settings().interfaceSettings().theme(), themes.currentTheme());

    // Choosing the current theme changes nothing and keeps its mark.
    QSignalSpy changes(&app->settings().interfaceSettings(), &InterfaceSettings::themeChanged);
    for (noon::Action* action : view.themeActions()) {
        if (action->data().toString() == themes.currentTheme()) {
            // A plain checkable action loses its mark when it is triggered a second time; this one
            // has to keep it, and the setting must not announce a change.
            action->trigger();
        }
    }
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(checkedTheme(), themes.currentTheme());
    // Choosing the other one switches the theme through the setting.
    for (noon::Action* action : view.themeActions()) {
        // After the toggle, `before` names the theme that is not in force, so this is the other
        // entry.
        if (action->data().toString() == before) {
            action->trigger();
        }
    }
    EXPECT_EQ(themes.currentTheme(), before);
    EXPECT_EQ(checkedTheme(), before);
}

TEST_F(MainWindowTest, AboutIsReusedWhileOpenAndItsPagesStepWithinBounds) {
    start();
    HelpMenuController& help = *app->menuBarManager()->helpMenuController();
    EXPECT_EQ(help.aboutAction()->shortcut(), QKeySequence(Qt::Key_F3));
    help.aboutAction()->trigger();
    // A QPointer becomes null when its object is deleted, which the end of this test uses to show
    // that the closed dialog is really gone.
    QPointer<AboutDialogView> about = help.aboutDialog();
    ASSERT_NE(about, nullptr);
    help.aboutAction()->trigger();
    EXPECT_EQ(help.aboutDialog(), about.data()) << "one About dialog while it is open";
    EXPECT_TRUE(about->isVisible());
    EXPECT_GE(about->height(), 500);
    EXPECT_GE(about->centralWidget()->width(), 400);
    EXPECT_EQ(about->windowModality(), Qt::ApplicationModal);

    // The page keys clamp at both ends.
    const auto key = [&about](QKeySequence::StandardKey which) {
        const QKeySequence sequence(which);
        QTest::keyClick(about.data(), Qt::Key(sequence[0] & ~Qt::KeyboardModifierMask),
                        Qt::KeyboardModifiers(sequence[0] & Qt::KeyboardModifierMask));
    };
    about->activateWindow();
    // Pressed on the first page, where there is none before it, so the page stays 0.
    key(QKeySequence::PreviousChild);
    EXPECT_EQ(about->currentPage(), 0);
    // Goes through all four pages and ends on page 3, the last one, from where the next-page key
    // below has nowhere to go.
    for (int page = 0; page < 4; ++page) {
        about->pageSelector()->button(page)->click();
        EXPECT_EQ(about->currentPage(), page);
        about->resize(about->size());
        EXPECT_TRUE(
            saveThemedPictures(*about, app->themeManager(), QStringLiteral("about-page-%1").arg(page)));
    }
    key(QKeySequence::NextChild);
    EXPECT_EQ(about->currentPage(), 3);

    // Space, Return and Enter released in the licences list open the current row's page, once.
    about->pageSelector()->button(2)->click();
    UrlCatcher catcher("https");
    QListView* list = about->licensesView();
    // A row other than the first, so that opening the first row by mistake would give another
    // address.
    list->setCurrentIndex(list->model()->index(1, 0));
    for (const Qt::Key k : {Qt::Key_Space, Qt::Key_Return, Qt::Key_Enter, Qt::Key_A}) {
        QTest::keyRelease(list, k);
    }
    const QString site = ThirdPartyLicensesModel::rows().at(1).website;
    // Four keys but three addresses: the A is there to show that other keys open nothing.
    EXPECT_EQ(catcher.urls, (QStringList{site, site, site}));

    // Closed, it is gone; the next request builds a new one.
    about->close();
    // The closed dialog is deleted by a deferred deletion, which waits for control to return to an
    // event loop. Sending such events here makes the deletion happen before the checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(about.isNull());
    EXPECT_EQ(help.aboutDialog(), nullptr);
    help.aboutAction()->trigger();
    ASSERT_NE(help.aboutDialog(), nullptr);
    help.aboutDialog()->close();
}

// The licences page lists only third-party components, one row per component drawn with its
// licence and its link icon; a click opens the row's project page. The general page states the
// copyright once, with the year of the application information.
TEST_F(MainWindowTest, AboutLicencesShowLinksToThirdPartiesOnlyAndTheCopyrightOnce) {
    start();
    AboutDialogView& about = openAbout();

    QStringList names;
    // In lower case, so that the names below are compared without regard to how the rows spell
    // them.
    for (const ThirdPartyLicensesModel::Row& row : ThirdPartyLicensesModel::rows()) {
        names << row.name.toLower();
    }
    // Our own libraries under platform/ are no third party.
    for (const QString own : {"entt", "sol", "sol2", "cdt", "csln9", "redsdk", "sketchup"}) {
        EXPECT_FALSE(names.contains(own)) << own.toStdString();
    }

    about.pageSelector()->button(2)->click();
    QListView* list = about.licensesView();
    auto* delegate = qobject_cast<ThirdPartyLicensesDelegate*>(list->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    const QModelIndex first = list->model()->index(0, 0);
    EXPECT_EQ(first.data(Qt::DisplayRole).toString(), ThirdPartyLicensesModel::rows().front().name);
    EXPECT_TRUE(saveThemedPictures(about, app->themeManager(), "about-licences"));

    // The link icon sits in the square at the right of the row, in the row's text colour, at the
    // visible edge also when the view lays the row out wider than itself.
    const int h = list->style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing, nullptr, list);
    const int i = list->style()->pixelMetric(QStyle::PM_ListViewIconSize, nullptr, list);
    const int visible = list->viewport()->width();
    // Read from the list's own style. The cast relies on the program using its own style for all
    // widgets; another style here would make it invalid.
    const QColor text = static_cast<const noon::NoonStyle*>(list->style())
                            ->theme()
                            .itemViewItemForegroundColor(noon::MouseState::Normal, false, false, false);
    // Painted once as wide as the viewport and once twice as wide. The icon is looked for at the
    // same place both times, since that place is counted from the visible width and not from the
    // row's.
    for (const int width : {visible, 2 * visible}) {
        SCOPED_TRACE(width);
        QStyleOptionViewItem option;
        option.initFrom(list);
        option.widget = list;
        option.state = QStyle::State_Enabled;
        const QSize hint = delegate->sizeHint(option, first);
        EXPECT_GE(hint.height(), i + 2 * h);
        option.rect = QRect(0, 0, width, hint.height());
        QImage row(option.rect.size(), QImage::Format_ARGB32);
        // On a transparent image whatever the delegate does not paint keeps an alpha of 0, and the
        // count below passes over it.
        row.fill(Qt::transparent);
        QPainter painter(&row);
        delegate->paint(&painter, option, first);
        painter.end();
        // Counts the pixels that are more than half opaque and whose channels differ from the text
        // colour by 12 at most in sum. Text and icon cores pass this, while smoothed edges and the
        // ground mostly do not.
        const auto inked = [&row, &text](const QRect& area) {
            int count = 0;
            for (int y = area.top(); y <= area.bottom(); ++y) {
                for (int x = area.left(); x <= area.right(); ++x) {
                    const QColor pixel = row.pixelColor(x, y);
                    const int distance = std::abs(pixel.red() - text.red()) + std::abs(pixel.green() - text.green()) +
                                         std::abs(pixel.blue() - text.blue());
                    count += pixel.alpha() > 128 && distance <= 12 ? 1 : 0;
                }
            }
            return count;
        };
        // With a spacing of 6, an icon size of 16 and 400 visible pixels, the icon starts at 400 -
        // 18 - 16 = 366. The name's column starts at 12 and is 150 - 16 - 6 = 128 wide. The
        // licence starts at 12 + 128 + 6 = 146 and takes the 220 pixels up to the icon.
        const QRect icon(visible - 3 * h - i, (option.rect.height() - i) / 2, i, i);
        const int nameWidth = 150 - i - h;
        const QRect name(2 * h, 0, nameWidth, option.rect.height());
        const QRect licence(2 * h + nameWidth + h, 0, icon.left() - (3 * h + nameWidth), option.rect.height());
        // More inked pixels than the icon is wide, so a few stray ones do not pass for the icon.
        EXPECT_GT(inked(icon), i) << "the link icon";
        EXPECT_GT(inked(name), 0) << "the name";
        EXPECT_GT(inked(licence), 0) << "the licence in its own column";
    }

    UrlCatcher catcher("https");
    const QModelIndex third = list->model()->index(3, 0);
    // Row 3 may lie below the visible part of the list; its rectangle would then be outside the
    // viewport and the click would miss it.
    list->scrollTo(third);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(third).center());
    EXPECT_EQ(catcher.urls, QStringList{ThirdPartyLicensesModel::rows().at(3).website});

    const QString year = app::appInfo(app::AppInfoYear).toString();
    QStringList copyright;
    for (const QLabel* label : about.findChildren<QLabel*>()) {
        // Either the word or the sign U+00A9 makes a label count, so a second notice in either
        // form would make the list longer than the one entry expected.
        if (label->text().contains("Copyright", Qt::CaseInsensitive) || label->text().contains(QChar(0xa9))) {
            copyright << label->text();
        }
    }
    ASSERT_EQ(copyright.size(), 1);
    EXPECT_EQ(copyright.front().count("Copyright", Qt::CaseInsensitive), 1) << copyright.front().toStdString();
    EXPECT_FALSE(copyright.front().contains("(C)")) << copyright.front().toStdString();
    EXPECT_EQ(copyright.front().count(year), 1) << copyright.front().toStdString();
    about.close();
}

// Right after a click, and right after a theme switch, the segment painted as chosen is the page
// shown and every segment's text reads on its ground: no fade from the previous state or theme
// leaves the old highlight or white text on a light ground.
TEST_F(MainWindowTest, AboutSegmentsShowTheShownPageAndReadUnderEitherThemeAtOnce) {
    start();
    AboutDialogView& about = openAbout();
    SegmentedControl& segments = *about.pageSelector();
    noon::ThemeManager& themes = app->themeManager();
    struct Switch {
        QString from;
        QString to;
    };
    // Both directions are tried, since a leftover of the old theme looks different each way: light
    // text on a light ground, or dark text on a dark one.
    for (const Switch& change : {Switch{"Dark", "Light"}, Switch{"Light", "Dark"}}) {
        SCOPED_TRACE(change.to.toStdString());
        themes.setCurrentTheme(change.from);
        QApplication::processEvents();
        // Steps forward, back to the first page and on again. It ends on page 2, which must still
        // be the highlighted one after the theme switch.
        for (const int page : {1, 2, 3, 0, 2}) {
            segments.button(page)->click();
            ASSERT_EQ(about.currentPage(), page);
            EXPECT_EQ(segments.currentIndex(), page);
            // No events are processed between the click and this grab, so a highlight that moved
            // by a timed animation would still be seen on the old segment.
            EXPECT_EQ(highlightedSegment(segments), page) << "the highlight moved with the page";
        }
        themes.setCurrentTheme(change.to);
        QApplication::processEvents();
        // One round of events is allowed after the switch, but no waiting, so colours that fade in
        // over time would be caught half-way.
        const std::vector<SegmentLook> looks = segmentLooks(segments);
        for (std::size_t index = 0; index < looks.size(); ++index) {
            EXPECT_GE(looks[index].textContrast, 3.0)
                << "segment " << index << " on " << looks[index].ground.name().toStdString();
        }
        EXPECT_EQ(highlightedSegment(segments), 2);
    }
    themes.setCurrentTheme("Light");
    about.close();
}

// The credits page's word mark reads on the page's ground under either theme.
TEST_F(MainWindowTest, TheCreditsWordMarkReadsUnderEitherTheme) {
    start();
    AboutDialogView& about = openAbout();
    about.pageSelector()->button(3)->click();
    ASSERT_EQ(about.currentPage(), 3);
    // The word's fully covered pixels, right of the square mark.
    const QImage mark = QIcon(":/dusk/resources/logos/full/SolvaneNox.svg").pixmap(QSize(256, 64)).toImage();
    std::vector<QColor> ink;
    for (int y = 0; y < mark.height(); ++y) {
        // Starts at 76/240 of the width, to the right of the square mark. At a width of 256 pixels
        // that is column 256 * 76 / 240 = 81 in whole numbers.
        for (int x = mark.width() * 76 / 240; x < mark.width(); ++x) {
            // Partly covered pixels at the edges of the letters are left out, because they blend
            // with whatever ground they stand on.
            if (mark.pixelColor(x, y).alpha() == 255) {
                ink.push_back(mark.pixelColor(x, y));
            }
        }
    }
    // Without any ink the loops below would have nothing to check and would pass.
    ASSERT_FALSE(ink.empty());
    for (const QString theme : {"Light", "Dark"}) {
        SCOPED_TRACE(theme.toStdString());
        app->themeManager().setCurrentTheme(theme);
        QApplication::processEvents();
        const QImage page = about.grab().toImage();
        // The ground is read in the middle of the page, eight pixels above its lower edge, so that
        // place has to stay free of text.
        const QColor ground = page.pixelColor(page.width() / 2, page.height() - 8);
        for (const QColor& colour : ink) {
            // The ink comes from the picture itself and not from the grab, so the same colours are
            // held against the light ground and the dark one and have to read on both.
            EXPECT_GE(noon::contrastRatio(colour, ground), 3.0)
                << colour.name().toStdString() << " on " << ground.name().toStdString();
        }
    }
    app->themeManager().setCurrentTheme("Light");
    about.close();
}

// The credits page ends with its thanks to the user, naming the program, shown whole.
TEST_F(MainWindowTest, TheCreditsPageEndsWithItsThanks) {
    start();
    // Opening on page 3 also lets the page be laid out; before that the label's width would not be
    // its final one.
    AboutDialogView& about = openAbout(3);
    const auto* thanks = about.findChild<QLabel*>(QStringLiteral("thanks"));
    ASSERT_NE(thanks, nullptr);
    EXPECT_EQ(thanks->text(), QStringLiteral("Thank you for using %1!").arg(QGuiApplication::applicationDisplayName()));
    EXPECT_TRUE(thanks->isVisible());
    // A label narrower than its text in its own font would show it cut off.
    EXPECT_GE(thanks->width(), thanks->fontMetrics().horizontalAdvance(thanks->text()));
    about.close();
}

// The credits' "Development Team" is a heading of the fifth size, read from the left: its text,
// the contributors below it and the thanks start at one left edge, under either theme.
TEST_F(MainWindowTest, TheCreditsTeamHeadingAndItsContributorsReadFromTheLeft) {
    start();
    AboutDialogView& about = openAbout(3);
    const auto* team = about.findChild<noon::Label*>(QStringLiteral("team"));
    const auto* members = about.findChild<QLabel*>(QStringLiteral("members"));
    const auto* thanks = about.findChild<QLabel*>(QStringLiteral("thanks"));
    ASSERT_TRUE(team != nullptr && members != nullptr && thanks != nullptr);
    EXPECT_EQ(team->text(), QStringLiteral("Development Team"));
    EXPECT_EQ(team->role(), noon::Theme::H5);
    for (const QString theme : {"Light", "Dark"}) {
        SCOPED_TRACE(theme.toStdString());
        app->themeManager().setCurrentTheme(theme);
        QApplication::processEvents();
        // Read again in each round, since the style's theme has changed with the switch.
        const noon::Theme& look = static_cast<const noon::NoonStyle*>(team->style())->theme();
        // Qt fonts are sized either in pixels or in points and report -1 for the other unit, so
        // both are compared and it does not matter which one the theme uses.
        EXPECT_EQ(team->font().pixelSize(), look.fontH5.pixelSize());
        EXPECT_EQ(team->font().pointSize(), look.fontH5.pointSize());
        // Where each label's text begins on the page, in the page's pixels.
        const QImage page = about.grab().toImage();
        // Goes through the label's columns from the left, each from top to bottom, and returns the
        // first x whose pixel stands out from the ground by more than 1.5. The ground is taken
        // from the label's upper right corner, which text read from the left leaves free. -1 means
        // that no text was found.
        const auto textStart = [&](const QLabel& label) {
            const QRect box(label.mapTo(&about, QPoint(0, 0)), label.size());
            const QColor ground = page.pixelColor(box.right(), box.top());
            for (int x = box.left(); x <= box.right(); ++x) {
                for (int y = box.top(); y <= box.bottom(); ++y) {
                    if (noon::contrastRatio(page.pixelColor(x, y), ground) > 1.5) {
                        return x;
                    }
                }
            }
            return -1;
        };
        const int left = textStart(*thanks);
        // Without this check, three labels that all showed no text would agree with each other at
        // -1.
        ASSERT_GE(left, 0);
        // Letters differ in the blank they leave on their left, so texts that begin alike may
        // still differ by a pixel or two in their first inked column.
        EXPECT_NEAR(textStart(*team), left, 2) << "the heading starts where the thanks start";
        EXPECT_NEAR(textStart(*members), left, 2) << "the contributors start where the thanks start";
    }
    EXPECT_TRUE(saveThemedPictures(about, app->themeManager(), "about-credits"));
    app->themeManager().setCurrentTheme("Light");
    about.close();
}

// The banner's four buttons open what the Help menu's link entries open, from the welcome window
// and from About's general page; none takes the keyboard focus.
TEST_F(MainWindowTest, SocialBannersOpenTheHelpMenusLinks) {
    start();
    HelpMenuController& help = *app->menuBarManager()->helpMenuController();
    help.aboutAction()->trigger();
    AboutDialogView& about = *help.aboutDialog();
    struct Link {
        QString toolTip;
        const char* url;
        noon::Action* action;
    };
    // In the order of the banner's buttons: entry `index` is compared with button(index), so a new
    // button has to be added at the same place here.
    const Link links[] = {{"YouTube", HelpMenuController::youtubeUrl, help.youtubeAction()},
                          {"Facebook", HelpMenuController::facebookUrl, help.facebookAction()},
                          {"Instagram", HelpMenuController::instagramUrl, help.instagramAction()},
                          {"Tessary Website", HelpMenuController::websiteUrl, help.websiteAction()}};
    for (QWidget* window :
         {static_cast<QWidget*>(windows().welcomeWindow()), static_cast<QWidget*>(&about)}) {
        SCOPED_TRACE(window->metaObject()->className());
        SocialBannerWidget* banner = bannerOf(*window);
        ASSERT_NE(banner, nullptr);
        for (int index = 0; index < 4; ++index) {
            const Link& link = links[index];
            QAbstractButton* button = banner->button(index);
            ASSERT_NE(button, nullptr) << index;
            EXPECT_EQ(button->toolTip(), link.toolTip);
            EXPECT_EQ(button->focusPolicy(), Qt::NoFocus);
            EXPECT_FALSE(button->icon().isNull());
            // A new catcher for each click, so that its list holds the address of this click and
            // nothing from the ones before.
            UrlCatcher catcher("https");
            // Shows that the button runs the menu's own action, not merely that it opens the same
            // address.
            QSignalSpy triggered(link.action, &QAction::triggered);
            QTest::mouseClick(button, Qt::LeftButton);
            EXPECT_EQ(triggered.count(), 1);
            EXPECT_EQ(catcher.urls, QStringList{QString::fromLatin1(link.url)});
        }
        // The maker's mark keeps its proportions at the small icon size.
        const int small = banner->style()->pixelMetric(QStyle::PM_SmallIconSize);
        // The fourth button's icon is four times as wide as it is high: 64 by 16 when the small
        // icon size is 16.
        EXPECT_EQ(banner->button(3)->iconSize(), QSize(4 * small, small));
    }
    about.close();
}

// The welcome window's header ends with the account's avatar, with the Logout button in its
// popover; it shows the signed-in user.
TEST_F(MainWindowTest, WelcomeHeaderEndsWithTheAccountWidget) {
    start();
    WelcomeWindowView& welcome = *windows().welcomeWindow();
    auto* account = welcome.findChild<UserWidget*>("account");
    ASSERT_NE(account, nullptr);
    auto* sort = welcome.findChild<QComboBox*>("sort");
    ASSERT_NE(sort, nullptr);
    EXPECT_EQ(account->parentWidget(), sort->parentWidget()) << "in the header";
    // Both positions are mapped to the welcome window, so they can be compared. The avatar has to
    // start beyond the right edge of the sort box, and below its own right edge has to come within
    // 64 pixels of the window's.
    EXPECT_GT(account->mapTo(&welcome, QPoint()).x(), sort->mapTo(&welcome, QPoint()).x() + sort->width());
    EXPECT_GT(account->mapTo(&welcome, QPoint()).x() + account->width(), welcome.width() - 64)
        << "at the right end";
    EXPECT_NE(account->infoWidget()->logoutButton(), nullptr);

    // Signed out, a click opens no popover: this installation names no identity server, which
    // a box over the welcome window says.
    QTest::mouseClick(account, Qt::LeftButton);
    EXPECT_FALSE(account->popover()->isOpened());
    // The box is a child of the welcome window and does not block, so it can be looked up after
    // the click has returned.
    auto* box = welcome.findChild<QMessageBox*>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->text(), "Online services are not set up for this installation.");
    // Closed before the pictures are taken, so the box does not stay open over the window.
    box->accept();
    dawn::UserInfo info;
    info.firstName = "Ada";
    info.lastName = "Lovelace";
    info.email = "ada@example.com";
    info.avatar.acronym = "AL";
    info.avatar.color = {0.1F, 0.5F, 0.8F};
    // Raises the account controller's signal directly in place of a sign-in, so the widgets can be
    // checked without an identity server.
    emit app->accountController().userInfoAvailable(info);
    EXPECT_EQ(account->avatar()->initialsLabel()->text(), "AL");
    EXPECT_EQ(account->toolTip(), "ada@example.com");
    EXPECT_EQ(account->infoWidget()->nameLabel()->text(), "Ada Lovelace");
    EXPECT_TRUE(saveThemedPictures(welcome, app->themeManager(), "welcome-account"));
}

TEST_F(MainWindowTest, HelpOpensTheSupportPageFromTheMenuAndTheWelcomeWindow) {
    start();
    UrlCatcher catcher("https");
    HelpMenuController& help = *app->menuBarManager()->helpMenuController();
    help.helpAction()->trigger();
    windows().welcomeWindow()->controller().showHelp();
    const QString support = HelpMenuController::supportPageUrl;
    // One address from the menu and one from the welcome window, and they have to be the same.
    EXPECT_EQ(catcher.urls, (QStringList{support, support}));
    for (noon::Action* link :
         {help.instagramAction(), help.youtubeAction(), help.facebookAction(), help.websiteAction()}) {
        link->trigger();
    }
    // The two support pages and the four links of the loop make six; the website was triggered
    // last, so it is the last address caught.
    EXPECT_EQ(catcher.urls.size(), 6);
    EXPECT_EQ(catcher.urls.back(), HelpMenuController::websiteUrl);
}

// Every shared library the program, or one of our own libraries it loads, names as needed is a
// row of the About dialog's licences.
TEST(Licences, EveryNeededLibraryOfTheProgramHasARow) {
    // The path of the program and the build folder come from the build as macros, so the test
    // examines the binary that was just built.
    const QString program = QStringLiteral(SOLVANE_PROGRAM_PATH);
    // A search outwards from the program: `pending` holds the files still to be read, `seen` the
    // library names met so far, and `missing` the names that have no row.
    QStringList pending{program};
    QStringList seen;
    QStringList missing;
    const QString buildTree = QStringLiteral(SOLVANE_BUILD_DIR);
    while (!pending.isEmpty()) {
        const QString file = pending.takeFirst();
        QProcess readelf;
        readelf.start("readelf", {"-d", file});
        ASSERT_TRUE(readelf.waitForFinished(30000)) << file.toStdString();
        const QString output = QString::fromLocal8Bit(readelf.readAllStandardOutput());
        // A file that names no needed library at all is taken as a sign that readelf could not
        // read it.
        ASSERT_TRUE(output.contains("NEEDED")) << file.toStdString();
        // Takes the name between the square brackets of a line such as `(NEEDED) Shared library:
        // [libm.so.6]`, here `libm.so.6`. The dot does not match a line break, so each match stays
        // within one line.
        const QRegularExpression needed(R"(\(NEEDED\).*\[(.+)\])");
        for (auto match = needed.globalMatch(output); match.hasNext();) {
            const QString library = match.next().captured(1);
            // Each name is handled once. This saves repeated searches and also ends the loop when
            // two libraries need each other.
            if (seen.contains(library)) {
                continue;
            }
            seen << library;
            // Libraries of this project (a shared build) are searched in their turn.
            QProcess find;
            find.start("find", {buildTree, "-name", library, "-type", "f"});
            ASSERT_TRUE(find.waitForFinished(30000));
            // The first line of what find printed, or an empty text when the build tree holds no
            // such file.
            const QString own =
                QString::fromLocal8Bit(find.readAllStandardOutput()).section('\n', 0, 0).trimmed();
            // A library found in the build tree is the project's own: it needs no row, but what it
            // needs in turn is examined. Anything else has to have a row.
            if (!own.isEmpty()) {
                pending << own;
            } else if (ThirdPartyLicensesModel::rowOfLibrary(library) < 0) {
                missing << library;
            }
        }
    }
    EXPECT_TRUE(missing.isEmpty()) << missing.join(", ").toStdString();
    // Guards against a search that read too little to prove anything and would pass with nothing
    // missing.
    EXPECT_GT(seen.size(), 10);
    // Libraries are looked up by file name, version suffix included. An unknown name gives -1, the
    // value that counts as missing above.
    EXPECT_EQ(ThirdPartyLicensesModel::rowOfLibrary("libssl.so.3"), 1);
    EXPECT_EQ(ThirdPartyLicensesModel::rowOfLibrary("libunknown.so.1"), -1);
}

TEST_F(MainWindowTest, CommandPaletteSearchesSortsRunsAndKeepsItsText) {
    start();
    HelpMenuController& help = *app->menuBarManager()->helpMenuController();
    EXPECT_EQ(help.commandPaletteAction()->shortcut(), QKeySequence("Ctrl+Shift+P"));
    help.commandPaletteAction()->trigger();
    CommandPalettePopup* palette = help.commandPalette();
    ASSERT_NE(palette, nullptr);
    EXPECT_TRUE(palette->showsPlaceholder()) << "a blank search lists nothing";
    // Jumps to the end of the opening animation, so that the pictures show the palette fully
    // opaque and not part of the way in.
    palette->opacityAnimation().setCurrentTime(palette->opacityAnimation().duration());
    EXPECT_TRUE(saveThemedPictures(*palette, app->themeManager(), "palette-placeholder"));
    EXPECT_EQ(palette->size(), QSize(400, 280));
    // The hint is the search icon over its line, centred in the list.
    QWidget* hint = palette->placeholder();
    ASSERT_EQ(hint->parentWidget(), palette->list());
    auto* hintText = hint->findChild<QLabel*>();
    ASSERT_NE(hintText, nullptr);
    EXPECT_EQ(hintText->text(), "Type an action and press <b>Enter</b> to execute it.");
    EXPECT_EQ(hintText->textFormat(), Qt::RichText);
    EXPECT_NE(hint->findChild<noon::IconWidget*>(), nullptr);
    // The hint's geometry is given in the coordinates of its parent, which was checked to be the
    // list, so the two centres can be compared. A centre is rounded to whole pixels, hence the
    // allowance of one.
    const QRect listArea = palette->list()->rect();
    EXPECT_LE(std::abs(hint->geometry().center().x() - listArea.center().x()), 1);
    EXPECT_LE(std::abs(hint->geometry().center().y() - listArea.center().y()), 1);

    QAbstractItemModel& rows = *palette->controller().proxyModel();
    const auto texts = [&rows] {
        QStringList names;
        for (int row = 0; row < rows.rowCount(); ++row) {
            names << rows.index(row, 0).data(CommandListModel::Label).toString();
        }
        return names;
    };
    struct Search {
        QString text;
        QStringList expected;
    };
    // `theme` finds all three commands, sorted by their labels. `THEME li` asks for both parts in
    // any case and leaves `Light Theme`. Blanks count as no search, and both they and a text
    // without a match bring the placeholder back.
    for (const Search& s :
         {Search{"theme", {"Dark Theme", "Light Theme", "Toggle theme"}}, Search{"THEME li", {"Light Theme"}},
          Search{"   ", {}}, Search{"no such command", {}}}) {
        palette->searchField()->setText(s.text);
        EXPECT_EQ(texts(), s.expected) << s.text.toStdString();
        EXPECT_EQ(palette->showsPlaceholder(), s.expected.isEmpty());
    }

    // Down and Up move within the list; Enter runs the current command and the palette stays.
    palette->searchField()->setText("theme");
    EXPECT_FALSE(palette->showsPlaceholder());
    EXPECT_TRUE(saveThemedPictures(*palette, app->themeManager(), "palette-results"));
    // Taking the pictures has left the Light theme on. Dark is set so that running `Light Theme`
    // below makes a change that can be seen.
    app->themeManager().setCurrentTheme("Dark");
    QTest::keyClick(palette->searchField(), Qt::Key_Up);
    EXPECT_EQ(palette->list()->currentIndex().row(), 0);
    // From row 0 the three Downs go to 1 and 2 and then stay at 2, the last row. The Up that
    // follows goes to row 1, `Light Theme`.
    QTest::keyClick(palette->searchField(), Qt::Key_Down);
    QTest::keyClick(palette->searchField(), Qt::Key_Down);
    QTest::keyClick(palette->searchField(), Qt::Key_Down);
    EXPECT_EQ(palette->list()->currentIndex().row(), 2);
    QTest::keyClick(palette->searchField(), Qt::Key_Up);
    EXPECT_EQ(palette->list()->currentIndex().data(CommandListModel::Label).toString(), "Light Theme");
    QTest::keyClick(palette->searchField(), Qt::Key_Return);
    EXPECT_EQ(app->themeManager().currentTheme(), "Light");
    EXPECT_TRUE(palette->isOpened()) << "running a command leaves the palette open";

    // Up and Down pass over disabled rows; at an end the row stays even when disabled.
    const auto actionNamed = [&rows](const QString& label) {
        for (int row = 0; row < rows.rowCount(); ++row) {
            if (rows.index(row, 0).data(CommandListModel::Label).toString() == label) {
                return rows.index(row, 0).data(CommandListModel::Action).value<noon::Action*>();
            }
        }
        return static_cast<noon::Action*>(nullptr);
    };
    noon::Action* light = actionNamed("Light Theme");
    noon::Action* toggle = actionNamed("Toggle theme");
    ASSERT_NE(light, nullptr);
    ASSERT_NE(toggle, nullptr);
    // Rows 0 to 2 are Dark, Light and Toggle. With the middle one off, Down goes from 0 straight
    // to 2 and Up goes straight back to 0.
    light->setEnabled(false);
    palette->list()->setCurrentIndex(rows.index(0, 0));
    QTest::keyClick(palette->searchField(), Qt::Key_Down);
    EXPECT_EQ(palette->list()->currentIndex().row(), 2) << "Light Theme is skipped";
    QTest::keyClick(palette->searchField(), Qt::Key_Up);
    EXPECT_EQ(palette->list()->currentIndex().row(), 0);
    // Now both rows below the first are off. Down still ends on row 2, and Return there must not
    // run its command.
    toggle->setEnabled(false);
    QTest::keyClick(palette->searchField(), Qt::Key_Down);
    EXPECT_EQ(palette->list()->currentIndex().row(), 2) << "the last row, disabled, is the end";
    QSignalSpy toggles(toggle, &QAction::triggered);
    QTest::keyClick(palette->searchField(), Qt::Key_Return);
    EXPECT_EQ(toggles.count(), 0);
    // These are the menu's own actions, shared with the rest of the shell, so they are enabled
    // again before the palette is used further.
    light->setEnabled(true);
    toggle->setEnabled(true);

    // The list's own keys: Up on the first row and typing go back to the field; Enter runs.
    palette->list()->setFocus();
    palette->list()->setCurrentIndex(rows.index(0, 0));
    QTest::keyClick(palette->list(), Qt::Key_Up);
    EXPECT_EQ(palette->focusWidget(), palette->searchField());
    palette->searchField()->setText("dark");
    palette->list()->setFocus();
    // The list has the focus, yet what is typed goes on in the field: `dark`, the blank and `th`
    // make `dark th`, whose two words leave `Dark Theme` as the one row.
    QTest::keyClick(palette->list(), Qt::Key_Space);
    QTest::keyClicks(palette->list(), "th");
    EXPECT_EQ(palette->searchField()->text(), "dark th");
    EXPECT_EQ(palette->focusWidget(), palette->searchField());
    EXPECT_EQ(texts(), QStringList{"Dark Theme"});
    palette->list()->setFocus();
    QTest::keyClick(palette->list(), Qt::Key_Return);
    EXPECT_EQ(app->themeManager().currentTheme(), "Dark");
    EXPECT_TRUE(palette->isOpened());
    app->themeManager().setCurrentTheme("Light");

    // A disabled command is listed but Enter runs nothing.
    FileMenuController& files = file();
    files.saveAsAction()->setEnabled(false);
    palette->searchField()->setText("save as");
    ASSERT_EQ(rows.rowCount(), 1);
    // The row itself has to report the action's state, since the list draws and skips rows by
    // their flags.
    EXPECT_FALSE(rows.flags(rows.index(0, 0)) & Qt::ItemIsEnabled);
    QSignalSpy saves(files.saveAsAction(), &QAction::triggered);
    QTest::keyClick(palette->searchField(), Qt::Key_Enter);
    EXPECT_EQ(saves.count(), 0);

    // Escape closes it; opened again, the palette is the same and keeps its text.
    QTest::keyClick(palette->searchField(), Qt::Key_Escape);
    EXPECT_FALSE(palette->isOpened());
    help.commandPaletteAction()->trigger();
    // The palette was closed, not destroyed, so it is the same object and the text of the last
    // search is still in its field.
    EXPECT_EQ(help.commandPalette(), palette);
    EXPECT_EQ(palette->searchField()->text(), "save as");
}

// A row's shortcut is drawn as key caps (the theme's cap outline) in the column at the right;
// a row without one draws none there.
TEST_F(MainWindowTest, CommandRowsDrawTheirShortcutsAsKeyCaps) {
    start();
    HelpMenuController& help = *app->menuBarManager()->helpMenuController();
    help.commandPaletteAction()->trigger();
    CommandPalettePopup* palette = help.commandPalette();
    ASSERT_NE(palette, nullptr);
    QAbstractItemModel& rows = *palette->controller().proxyModel();
    // The delegate is called directly below and paints into an image of the test's own, so
    // selection, hover and scrolling do not disturb the count.
    auto* delegate = qobject_cast<CommandDelegate*>(palette->list()->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    EXPECT_FALSE(delegate->showDescription());
    const noon::Theme& theme = static_cast<const noon::NoonStyle*>(palette->list()->style())->theme();
    struct Case {
        QString search;
        bool caps;
    };
    // The toggle has the shortcut Ctrl+Alt+T and the light theme has none, so the same column is
    // read once with caps and once without.
    for (const Case& c : {Case{"toggle theme", true}, Case{"light theme", false}}) {
        palette->searchField()->setText(c.search);
        ASSERT_EQ(rows.rowCount(), 1) << c.search.toStdString();
        const QModelIndex index = rows.index(0, 0);
        QStyleOptionViewItem option;
        option.initFrom(palette->list());
        option.widget = palette->list();
        option.state = QStyle::State_Enabled;
        const QSize size = delegate->sizeHint(option, index);
        option.rect = QRect(QPoint(0, 0), QSize(380, size.height()));
        QImage image(option.rect.size(), QImage::Format_ARGB32);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        delegate->paint(&painter, option, index);
        painter.end();
        int outline = 0;
        // The area read begins 16 pixels left of the shortcut column. With a row of 380 and a
        // column of 100 pixels it starts at 380 - 100 - 16 = 264 and runs to the right edge.
        const int from = option.rect.width() - delegate->shortcutColumnWidth() - 16;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = from; x < image.width(); ++x) {
                // The exact colour is asked for, so blended pixels and text in another colour do
                // not count.
                outline += image.pixelColor(x, y) == theme.neutralAlternativeColor ? 1 : 0;
            }
        }
        // Caps count as drawn when there are more outline pixels than twice the row's height: over
        // 48 for a row 24 high. The upright sides of several caps exceed that easily.
        EXPECT_EQ(outline > 2 * size.height(), c.caps) << c.search.toStdString() << ": " << outline;
        EXPECT_GE(size.height(), noon::shortcutSizeHint(QKeySequence("Ctrl+Alt+T"), theme).height());
    }
}

// A recent file's path is found as it reads ("R&D", not the menu's "R&&D") and, having no
// shortcut, is drawn across the whole row rather than cut before an empty key-cap column.
TEST_F(MainWindowTest, CommandPaletteFindsAndShowsAPathAsItReads) {
    // The test does not create this file: a recent path is listed as it was stored, whether or not
    // the file exists.
    const QString path = QStringLiteral("/srv/R&D/Maison bleue, north front 2024.slnx");
    start({path});
    HelpMenuController& help = *app->menuBarManager()->helpMenuController();
    help.commandPaletteAction()->trigger();
    CommandPalettePopup* palette = help.commandPalette();
    ASSERT_NE(palette, nullptr);
    palette->opacityAnimation().setCurrentTime(palette->opacityAnimation().duration());
    QAbstractItemModel& rows = *palette->controller().proxyModel();
    // In small letters and with a single `&`. A search over the menu's text, where the sign is
    // doubled, would not find it.
    palette->searchField()->setText("r&d");
    ASSERT_EQ(rows.rowCount(), 1);
    const QModelIndex index = rows.index(0, 0);
    EXPECT_EQ(index.data(CommandListModel::Label).toString(), path);
    EXPECT_TRUE(saveThemedPictures(*palette, app->themeManager(), "palette-path"));

    auto* delegate = qobject_cast<CommandDelegate*>(palette->list()->itemDelegate());
    ASSERT_NE(delegate, nullptr);
    QStyleOptionViewItem option;
    option.initFrom(palette->list());
    option.widget = palette->list();
    option.state = QStyle::State_Enabled;
    const int width = palette->list()->viewport()->width();
    option.rect = QRect(QPoint(0, 0), QSize(width, delegate->sizeHint(option, index).height()));
    // If the path were wider than the row it would have to be cut, and the position of the last
    // ink would say nothing about the shortcut column.
    EXPECT_LE(delegate->sizeHint(option, index).width(), width) << "the path fits the row";
    QImage image(option.rect.size(), QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    delegate->paint(&painter, option, index);
    painter.end();
    int rightmostInk = -1;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Ink is any painted pixel that differs from the upper left corner, which serves as
            // the row's ground.
            if (image.pixelColor(x, y).alpha() > 0 && image.pixelColor(x, y) != image.pixelColor(0, 0)) {
                rightmostInk = std::max(rightmostInk, x);
            }
        }
    }
    // With a row of 380 and a shortcut column of 100 pixels, ink has to be found beyond x = 280.
    EXPECT_GT(rightmostInk, width - delegate->shortcutColumnWidth())
        << "the text runs into the column a shortcut would take";
}

// Only the Shortcut of an action whose shortcut may be edited takes a key sequence.
TEST_F(MainWindowTest, CommandListTakesOnlyEditableShortcuts) {
    start();
    CommandManager& commands = app->commandManager();
    // Built before the two actions are added, so the model also has to take up commands that
    // arrive later.
    CommandListModel model(&commands);
    noon::Action editable(QStringLiteral("Editable"), nullptr);
    editable.setShortcutEditable(true);
    noon::Action fixed(QStringLiteral("Fixed"), nullptr);
    commands.addAction(&editable);
    commands.addAction(&fixed);
    // The two were added last, so they hold the last two rows: of 42 rows, the editable one is row
    // 40 and the fixed one row 41.
    const int last = model.rowCount() - 1;
    const QModelIndex editableRow = model.index(last - 1, 0);
    const QModelIndex fixedRow = model.index(last, 0);
    const QKeySequence keys("Ctrl+Alt+K");
    struct Case {
        QModelIndex index;
        QVariant value;
        int role;
        bool taken;
    };
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    // Each case but the last breaks one condition: an action that is not editable, another role
    // twice, a value without a key sequence, no row. They come before the one that is taken, so a
    // shortcut set by any of them would show as a wrong answer.
    for (const Case& c : {Case{fixedRow, keys, CommandListModel::Shortcut, false},
                          Case{editableRow, keys, CommandListModel::Label, false},
                          Case{editableRow, keys, Qt::EditRole, false},
                          Case{editableRow, QVariant(), CommandListModel::Shortcut, false},
                          Case{QModelIndex(), keys, CommandListModel::Shortcut, false},
                          Case{editableRow, keys, CommandListModel::Shortcut, true}}) {
        EXPECT_EQ(model.setData(c.index, c.value, c.role), c.taken);
    }
    EXPECT_EQ(editable.shortcut(), keys);
    EXPECT_TRUE(fixed.shortcut().isEmpty());
    QList<QModelIndex> shortcutChanges;
    for (const QList<QVariant>& signal : changed) {
        // Other changes may be announced as well. Those that name the Shortcut role alone are
        // kept, by their first index, and a single one for the editable row must remain.
        if (signal.at(2).value<QVector<int>>() == QVector<int>{CommandListModel::Shortcut}) {
            shortcutChanges << signal.at(0).value<QModelIndex>();
        }
    }
    EXPECT_EQ(shortcutChanges, QList<QModelIndex>{editableRow});
    // Both actions live on this function's stack, so the manager has to let go of them before they
    // are destroyed.
    commands.removeAction(&editable);
    commands.removeAction(&fixed);
}

TEST_F(MainWindowTest, AFailedLoadShowsTheEditingPageThenABoxNamingTheFileAndTheReason) {
    start();
    MainWindowView& main = mainWindow();
    const QString broken = touch("broken.slnx");
    QFile out(broken);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    // The file exists and can be read, so the load fails on its content and not because the file
    // is absent.
    out.write("not a project");
    out.close();

    QString shown;
    // Starts with the value that fails the check, so it passes only if the box was shown and the
    // loading page had gone by then.
    bool loadingWhileAsked = true;
    QTimer answerer;
    // Set up before the file is opened, since the box can come with any tick after that and has to
    // be answered from inside.
    test::answerNextMessageBox(answerer, [&](QMessageBox& box) {
        shown = box.text() + "|" + box.informativeText();
        loadingWhileAsked = main.isLoading();
        box.button(QMessageBox::Ok)->click();
    });
    file().open(broken);
    ASSERT_TRUE(tickUntil([&] { return !shown.isEmpty(); }));
    EXPECT_TRUE(shown.startsWith("An error occurred while loading the file.|")) << shown.toStdString();
    EXPECT_TRUE(shown.contains(broken)) << shown.toStdString();
    // The first line of the informative text is the path, so everything after the first line break
    // is the reason.
    EXPECT_GT(shown.section('\n', 1).trimmed().size(), 0)
        << "the reason follows the path: " << shown.toStdString();
    EXPECT_FALSE(loadingWhileAsked) << "the editing page is back before the box opens";
    EXPECT_FALSE(main.menuBar()->isHidden());
}

// A project that opens with parts it could not read says which, in a warning over the loaded
// project; the load itself has ended.
TEST_F(MainWindowTest, AProjectOpenedWithPartsLeftOutShowsABoxNamingThem) {
    start();
    MainWindowView& main = mainWindow();
    const fs::path project = files.path() / "left out.slnx";
    // Saved by the program itself, so that everything but the one entry replaced below is a valid
    // project.
    ASSERT_TRUE(system().documentImpl().saveAs(project));
    ASSERT_TRUE(settle());
    {
        // The store lives only in this block, so the file is closed again before the program opens
        // it.
        dawn::SqlStorage store(project, dawn::SqlStorage::Mode::OpenExisting, false);
        // The length is given because the text holds zero bytes, at which a plain literal would
        // end.
        const std::string cut("\x01\x00\x00\x00\x07", 5);
        store.write("kAssetImporterDatabase", foundation::DataBuffer(cut.begin(), cut.end()), {},
                    dawn::Storage::defaultTable);
    }

    QString shown;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QTimer answerer;
    test::answerNextMessageBox(answerer, [&](QMessageBox& box) {
        shown = box.text() + "|" + box.informativeText();
        icon = box.icon();
        EXPECT_TRUE(saveThemedPictures(box, app->themeManager(), "parts-left-out"));
        box.button(QMessageBox::Ok)->click();
    });
    file().open(QString::fromStdString(project.string()));
    ASSERT_TRUE(tickUntil([&] { return !shown.isEmpty(); }));
    EXPECT_EQ(shown.section('|', 0, 0), "The project was opened, but some of its parts could not be read.");
    // The first line is the path and the second the one part that could not be read. Exactly two
    // lines means that nothing else in the project was reported.
    const QStringList lines = shown.section('|', 1).split('\n');
    ASSERT_EQ(lines.size(), 2) << shown.toStdString();
    EXPECT_EQ(lines[0], QString::fromStdString(project.string()));
    EXPECT_TRUE(lines[1].startsWith("The list of imported files could not be read")) << shown.toStdString();
    EXPECT_EQ(icon, QMessageBox::Warning);
    // In contrast to a failed load, the document really is the opened project, in spite of the
    // box.
    EXPECT_EQ(system().documentImpl().path(), project) << "the project stays open";
    EXPECT_FALSE(main.menuBar()->isHidden());
}

// An open overtaken by a new project in the same tick never reports: the new project ends the
// loading page that the open raised, and the menu bar comes back.
TEST_F(MainWindowTest, ANewProjectAskedForDuringAnOpenEndsTheLoadingPage) {
    start();
    MainWindowView& main = mainWindow();
    const fs::path project = files.path() / "overtaken.slnx";
    ASSERT_TRUE(system().documentImpl().saveAs(project));
    ASSERT_TRUE(settle());

    // The loading page comes up with the call itself; no tick has run when it is checked.
    file().open(QString::fromStdString(project.string()));
    EXPECT_TRUE(main.isLoading());
    // Asked for before any tick, so the open has not been carried out when the new project takes
    // its place.
    file().newAction()->trigger();
    ASSERT_TRUE(settle()) << "the document's replacement never ends";
    EXPECT_FALSE(main.isLoading()) << "the loading page stays";
    EXPECT_FALSE(main.menuBar()->isHidden());
    // A project that was never saved has no path, which tells it from the one that was to be
    // opened.
    EXPECT_TRUE(system().documentImpl().path().empty()) << "the new project is the last request";
}

// Every picture the windows, the sidebars and the About dialog name is compiled in.
// Every monochrome icon that the windows draw (a label's picture, a button's icon, an icon widget)
// takes the theme's colours: on every page of the main window, the welcome window, the About
// dialog, the render window with a render's panel and the 2D view's window, each reads against
// its ground at 3:1 or more in the light and the dark theme.
TEST_F(MainWindowTest, EveryIconOfEveryWindowAndPageReadsOnItsGroundInBothThemes) {
    start();
    MainWindowView& main = mainWindow();
    main.resize(1600, 1000);
    LeftSidebarWidget& left = *main.editingPage()->leftSidebar();
    // Only visible widgets are read, so the section is opened to bring its page and the icons on
    // it into view.
    left.setSectionChecked(left.sectionOf(SelectionController::SceneGraphContext), true);
    windows().showAuxiliaryWindowAction()->trigger();
    windows().showWelcomeWindowAction()->trigger();
    RenderWindowWidget renders(app.get());
    // Without a render the window would have no render panel, whose icons are counted separately
    // below.
    renders.addRender();
    ASSERT_TRUE(settle());
    renders.show();
    HelpMenuController& help = *app->menuBarManager()->helpMenuController();
    help.aboutAction()->trigger();
    QPointer<AboutDialogView> about = help.aboutDialog();
    ASSERT_NE(about, nullptr);
    const std::vector<QWidget*> shown = {&main, windows().welcomeWindow(), windows().auxiliaryWindow(),
                                         &renders, about.data()};
    for (const QString theme : {"Light", "Dark"}) {
        SCOPED_TRACE(theme.toStdString());
        app->themeManager().setCurrentTheme(theme);
        QApplication::processEvents();
        std::vector<IconReading> readings;
        for (QWidget* window : shown) {
            ASSERT_NE(window, nullptr);
            // A hidden window would have all its widgets skipped and would pass without a single
            // reading.
            ASSERT_TRUE(window->isVisible()) << window->metaObject()->className();
            readIconsOnEveryPage(*window, readings);
        }
        // Guards against a search that finds next to nothing and therefore has no icon to object
        // to.
        EXPECT_GT(readings.size(), 20U);
        for (const IconReading& reading : readings) {
            EXPECT_GE(reading.contrast, 3.0) << reading.where;
        }
        // Recognised by the window's class name, which describe() puts into the text of each
        // reading.
        const auto inRenderWindow =
            std::count_if(readings.begin(), readings.end(), [](const IconReading& reading) {
                return reading.where.find("RenderWindowWidget") != std::string::npos;
            });
        EXPECT_GE(inRenderWindow, 3) << "the render panel's icons are read";
    }
    EXPECT_TRUE(saveThemedPictures(renders, app->themeManager(), QStringLiteral("render-window")));
    about->close();
    renders.close();
}

// Paths that begin with a colon are looked up in the resources compiled into the program and not
// on the disk. The lookup is sensitive to case, so a picture renamed from `Folder.svg` to
// `folder.svg` would be missed and show up here as an absent one.
TEST(WindowResources, EveryNamedPictureExists) {
    for (const char* path : {":/dusk/resources/icons/24/Action/Plus.svg",
                             ":/dusk/resources/icons/24/Type/Folder.svg",
                             ":/dusk/resources/icons/24/Type/Support.svg",
                             ":/dusk/resources/icons/16/Action/Search.svg",
                             ":/dusk/resources/icons/16/Action/external-link.svg",
                             ":/dusk/resources/icons/16/Display/sort-alph-asc.svg",
                             ":/dusk/resources/icons/16/Display/sort-alph-desc.svg",
                             ":/dusk/resources/icons/16/Display/sort-time-asc.svg",
                             ":/dusk/resources/icons/16/Display/sort-time-desc.svg",
                             ":/dusk/resources/icons/16/Type/Layers.svg",
                             ":/dusk/resources/icons/16/Type/video-camera.svg",
                             ":/dusk/resources/icons/16/Type/environment.svg",
                             ":/dusk/resources/icons/16/Type/resources.svg",
                             ":/dusk/resources/icons/16/Type/2d-view.svg",
                             ":/dusk/resources/icons/16/Type/file-imported.svg",
                             ":/dusk/resources/icons/16/Type/Cloud.svg",
                             ":/dusk/resources/icons/16/Type/activity.svg",
                             ":/dusk/resources/icons/16/Nav/arrow-left.svg",
                             ":/dusk/resources/icons/8/Status/Error.svg",
                             ":/dusk/resources/logos/square/SolvaneNox.svg",
                             ":/dusk/resources/logos/full/SolvaneNox.svg",
                             ":/dusk/resources/icons/16/Store/Buy.svg",
                             ":/dusk/resources/icons/16/Status/missing.svg",
                             ":/dusk/resources/logos/square/youtube.svg",
                             ":/dusk/resources/logos/square/facebook.svg",
                             ":/dusk/resources/logos/square/instagram.svg",
                             ":/dusk/resources/logos/full/tessary.svg",
                             ":/quorin/dusk/License.html"}) {
        EXPECT_TRUE(QFile::exists(QString::fromLatin1(path))) << path;
    }
}

#include "MainWindowTest.moc"
