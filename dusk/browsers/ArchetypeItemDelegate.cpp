#include "dusk/browsers/ArchetypeItemDelegate.h"

#include "dusk/core/ArchetypeProxyModel.h"
#include "dusk/core/AssetHelper.h"
#include "dusk/core/AssetManagerModel.h"
#include "dusk/core/EntityNames.h"
#include "dusk/core/ItemRoles.h"
#include "dusk/core/SelectionController.h"
#include "dusk/core/Translate.h"
#include "dusk/widgets/BrowserPainting.h"

#include "api/VisibilityConfig.h"
#include "document/Document.h"
#include "document/SelectionManager.h"

#include "noon/paint/PixmapHelpers.h"
#include "noon/style/StyleState.h"
#include "noon/theme/Theme.h"

#include <QAction>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QTreeView>

#include <algorithm>
#include <optional>

namespace quorin::dusk {

namespace {

using Type = dawn::Archetype::Type;

constexpr int kIconSize = 16;
// The kind icon and its margin (56) and the lock and eye squares at the right (56 more).
constexpr int kMinimumRowWidth = 112;
const QString kLockIcon = QStringLiteral(":/dusk/resources/icons/16/Type/Lock.svg");
const QString kEyeIcon = QStringLiteral(":/dusk/resources/icons/16/Type/eye-slash.svg");
const QString kChevronDown = QStringLiteral(":/dusk/resources/icons/16/Nav/chevron-down-compact.svg");
const QString kChevronRight = QStringLiteral(":/dusk/resources/icons/16/Nav/chevron-right-compact.svg");

QRect centredSquare(int x, const QRect& rect) {
    return {x, rect.top() + (rect.height() - kIconSize) / 2, kIconSize, kIconSize};
}

// The least contrast of a lock or eye mark against its row, and the least by which an off mark
// stands apart from an on one.
constexpr double kStateMarkContrast = 3.0;
constexpr double kStatesApart = 1.5;

// The first of `ground` overlaid with `ink` at rising alpha, from `fromAlpha` on, that reads at
// kStateMarkContrast; none when even the full ink does not.
std::optional<QColor> firstReadableShade(const QColor& ground, const QColor& ink, int fromAlpha) {
    for (int alpha = fromAlpha;; alpha = std::min(alpha + 5, 255)) {
        const QColor shaded = noon::blendColors(ground, noon::withAlpha(ink, alpha));
        if (noon::contrastRatio(shaded, ground) >= kStateMarkContrast) {
            return shaded;
        }
        if (alpha >= 255) {
            return std::nullopt;
        }
    }
}

// The colour of a mark whose state is off, on an opaque ground: the theme's faint colour, made
// just strong enough to read. Where that comes too near the on colour to tell the states apart
// (no faint white reads on the primary colour, which white itself only just does), the ground is
// shaded away from the on colour instead.
QColor offStateColor(const QColor& faint, const QColor& onColor, const QColor& ground) {
    const std::optional<QColor> stronger = firstReadableShade(ground, faint, faint.alpha());
    if (stronger && noon::contrastRatio(*stronger, noon::blendColors(ground, onColor)) >= kStatesApart) {
        return *stronger;
    }
    const bool onIsLighter = onColor.lightnessF() > ground.lightnessF();
    const std::optional<QColor> shaded = firstReadableShade(ground, onIsLighter ? Qt::black : Qt::white, 0);
    return shaded ? *shaded : stronger.value_or(onColor);
}

} // namespace

ArchetypeItemDelegate::ArchetypeItemDelegate(BrowserServices services, std::int64_t context,
                                             std::uint64_t pinnedType, std::uint64_t type, QObject* parent)
    : QStyledItemDelegate(parent), m_services(std::move(services)), m_context(context),
      m_pinnedType(pinnedType), m_type(type) {}

ArchetypeItemDelegate::~ArchetypeItemDelegate() = default;

QRect ArchetypeItemDelegate::lockIconRect(const QRect& rect) {
    return centredSquare(rect.x() + rect.width() - 56, rect);
}

QRect ArchetypeItemDelegate::visibilityIconRect(const QRect& rect) {
    return centredSquare(rect.x() + rect.width() - 32, rect);
}

bool ArchetypeItemDelegate::isLockableType(std::optional<std::uint64_t> type) {
    return type && (*type == bit(Type::Camera) || isInstanceType(type));
}

bool ArchetypeItemDelegate::isInstanceType(std::optional<std::uint64_t> type) {
    return type && (*type == bit(Type::ObjectInstance) || *type == bit(Type::GroupInstance) ||
                    *type == bit(Type::LightInstance));
}

QRect ArchetypeItemDelegate::contentRect(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    if (m_pinnedType == 0 || index.row() > 1) {
        return option.rect;
    }
    const int offset = index.row() == 0 ? 0 : 8;
    return {option.rect.x(), option.rect.y() + offset, option.rect.width(), 40};
}

void ArchetypeItemDelegate::drawStateIcon(QPainter& painter, const QString& path, const QRect& rect, bool on,
                                          const noon::Theme& theme, bool active,
                                          noon::MouseState mouseState) {
    // An active row stands on the primary colour; a selected or hovered one on the faint highlight.
    const bool highlighted = active || mouseState == noon::MouseState::Hovered;
    if (!on && !highlighted) {
        return;
    }
    const QColor onColor = active ? theme.primaryColorForeground : theme.neutralColor;
    QColor color = onColor;
    if (!on) {
        const QColor ground = noon::blendColors(theme.backgroundColorMain2,
                                                active ? theme.primaryColor : theme.adaptativeColor2);
        color = offStateColor(active ? theme.primaryColorForegroundDisabled : theme.neutralColorDisabled,
                              onColor, ground);
    }
    drawColorizedIcon(painter, path, rect, color);
}

dawn::Id ArchetypeItemDelegate::currentVisibilityConfig(dawn::Document& document) {
    const std::vector<entt::entity> selected =
        document.selectionManager().selection(bit(Type::VisibilityConfig));
    if (selected.empty() || !document.isOfType(Type::VisibilityConfig, selected.front())) {
        return entt::null;
    }
    return selected.front();
}

QString ArchetypeItemDelegate::newAssetText() const {
    const auto kind = static_cast<Type>(m_type);
    if (m_services.createAction) {
        if (const QAction* action = m_services.createAction(kind)) {
            return action->text();
        }
    }
    switch (kind) {
    case Type::Camera:
        return translate("MenuBar", "TXT_CreateCamera", "Create camera");
    case Type::Environment:
        return translate("MenuBar", "TXT_CreateEnvironment", "Create environment");
    case Type::VisibilityConfig:
        return translate("MenuBar", "TXT_CreateVisibilityConfig", "Create visibility config");
    default:
        return QStringLiteral("New asset");
    }
}

QSize ArchetypeItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // A row is as wide as its view, whatever its name: a long name is elided within the row
    // instead of widening every row past the view's edge, where it would be cut and the lock and
    // eye squares lost from sight. The width asked for is what the icon and the squares need.
    size.setWidth(kMinimumRowWidth);
    size.setHeight(qobject_cast<const QTreeView*>(option.widget) != nullptr ? 32 : 40);
    if (m_pinnedType != 0 && index.row() == 0) {
        size.rheight() += 9;
    } else if (m_pinnedType != 0 && index.row() == 1) {
        size.rheight() += 8;
    }
    return size;
}

QWidget* ArchetypeItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& /*option*/,
                                             const QModelIndex& index) const {
    auto* editor = new QLineEdit(parent);
    editor->setAutoFillBackground(true);
    editor->setText(index.data(Qt::DisplayRole).toString());
    return editor;
}

void ArchetypeItemDelegate::setEditorData(QWidget* /*editor*/, const QModelIndex& /*index*/) const {}

void ArchetypeItemDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                                 const QModelIndex& index) const {
    editor->setGeometry(contentRect(option, index));
}

bool ArchetypeItemDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                                      const QStyleOptionViewItem& option, const QModelIndex& index) {
    if (showRowToolTip(event, view, index)) {
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

void ArchetypeItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                  const QModelIndex& index) const {
    const noon::Theme& theme = currentTheme();
    const noon::MouseState mouseState = noon::getItemMouseState(option.state);
    const bool selected = option.state.testFlag(QStyle::State_Selected);
    const bool hovered =
        mouseState == noon::MouseState::Hovered || option.state.testFlag(QStyle::State_MouseOver);
    const bool active =
        selected && m_services.selection != nullptr && m_services.selection->currentContext() == m_context;
    const std::optional<std::uint64_t> type = ArchetypeProxyModel::rowType(index);
    QRect content = contentRect(option, index);
    QRect highlight = content;
    highlight.setLeft(0);

    painter->save();
    const auto* tree = qobject_cast<const QTreeView*>(option.widget);
    if (qobject_cast<const QListView*>(option.widget) != nullptr) {
        painter->setRenderHint(QPainter::Antialiasing);
        QRect background = option.rect;
        if (index.row() == index.model()->rowCount() - 1) {
            background.setBottom(option.widget->height());
        }
        painter->fillRect(background, theme.backgroundColorMain2);
    }
    if (active) {
        painter->fillRect(highlight, theme.backgroundColorMain2);
        painter->fillRect(highlight, theme.primaryColor);
    } else if (selected || hovered) {
        painter->fillRect(highlight, theme.backgroundColorMain2);
        painter->fillRect(highlight, theme.adaptativeColor2);
    }
    // Icons and marks in the text's own colour: the secondary grey reads too faintly on the
    // light theme's rows.
    const QColor iconColor = active ? theme.primaryColorForeground : theme.neutralColor;
    if (tree != nullptr) {
        content.setLeft(content.left() - 20);
        if ((selected || hovered) && index.model()->hasChildren(index)) {
            drawColorizedIcon(*painter, tree->isExpanded(index) ? kChevronDown : kChevronRight,
                              centredSquare(content.x() + 4, content), iconColor);
        }
    }

    // The kind icon, or the camera's preview.
    bool drawn = false;
    if (type && (*type == bit(Type::Camera) || *type == bit(Type::FreeCamera))) {
        const QPixmap preview = index.data(AssetManagerModel::ThumbnailRole).value<QPixmap>();
        if (!preview.isNull()) {
            painter->drawPixmap(QRect(content.x() + 16, content.top() + (content.height() - 18) / 2, 32, 18),
                                preview);
            drawn = true;
        }
    } else if (type && (*type == bit(Type::Material) || isInstanceType(type))) {
        // The row's kind icon is drawn in black: it takes the theme's colour like every other mark.
        const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
        painter->drawPixmap(centredSquare(content.x() + 24, content),
                            noon::getCachedColorizedPixmap(icon.pixmap(kIconSize, kIconSize), iconColor));
        drawn = true;
    }
    if (!drawn && type) {
        drawColorizedIcon(*painter, AssetHelper::typeIconPath(static_cast<Type>(*type)),
                          centredSquare(content.x() + 24, content), iconColor);
    }

    if (type) {
        // A name given by a script or a file may hold line breaks: the row shows it on one line.
        const QString text = *type == kNewAssetTypeValue ? newAssetText()
                                                         : singleLineName(index.data(Qt::DisplayRole).toString());
        const int left = content.x() + 56;
        const QRect textRect(left, content.top() + (content.height() - 16) / 2,
                             lockIconRect(content).x() - 8 - left, 16);
        const QString elided =
            QFontMetrics(theme.fontBold).elidedText(text, Qt::ElideRight, textRect.width());
        painter->setFont(theme.fontRegular);
        painter->setPen(active ? theme.primaryColorForeground : theme.neutralColor);
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter, elided);
    }

    const std::optional<dawn::Id> id = identifierOf<dawn::Id>(index.data(ArchetypeIdRole));
    dawn::Document* document = m_services.document;
    if (id && document != nullptr && isLockableType(type) && document->isOfType(Type::Archetype, *id)) {
        drawStateIcon(*painter, kLockIcon, lockIconRect(content), dawn::Archetype(*id, document).isLocked(),
                      theme, active, mouseState);
    }
    if (id && document != nullptr && isInstanceType(type)) {
        // Without a current visibility configuration nothing is hidden.
        const dawn::Id config = currentVisibilityConfig(*document);
        bool hidden = false;
        if (config != entt::null) {
            const std::vector<entt::entity>& list = dawn::VisibilityConfig(config, document).hiddenEntities();
            hidden = std::find(list.begin(), list.end(), *id) != list.end();
        }
        drawStateIcon(*painter, kEyeIcon, visibilityIconRect(content), hidden, theme, active, mouseState);
    }
    if (m_pinnedType != 0 && index.row() == 0) {
        painter->setPen(QPen(theme.borderColor3, 1));
        const int h = option.rect.height();
        painter->drawLine(0, option.rect.top() + h, option.rect.width(), option.rect.top() + h);
    }
    painter->restore();
}

} // namespace quorin::dusk
