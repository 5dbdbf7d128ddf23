/*
 * Carries values both ways between a material handle and its editor. Binding through setMaterial
 * reads the value, texture and visibility. After that a user edit runs from the value widget's
 * signal to an edit method, which builds a handle and calls its setter, while document
 * notifications pass matches() and reach the show methods. Values and colours are shown with the
 * value widget's signals blocked, so showing one does not start another edit. The Kind traits
 * settle at compile time which of these paths a widget type has. Until setMaterial has bound a
 * material, notifications are ignored.
 */
#pragma once

// The building blocks of the material model editors: a channel widget edits one channel of one
// material model (its value, its texture or both, and in admin mode its public visibility), a
// value-or-texture widget adds a "Texture" page to a segmented value editor, and a channel
// section is the titled section that holds one of them and hides itself for a private channel
// outside admin mode. Every user change is one handle setter call; what is shown comes from the
// material and from the model's notifications, so undo, redo and scripts show as well.

#include "dusk/core/ItemRoles.h"
#include "dusk/core/Translate.h"
#include "dusk/inspectors/ColorSegmentedWidget.h"
#include "dusk/inspectors/IntensityWidget.h"
#include "dusk/inspectors/TextureWidget.h"
#include "dusk/inspectors/VisibilityWidget.h"
#include "dusk/widgets/DoubleSegmentedWidget.h"
#include "dusk/widgets/SegmentedControl.h"
#include "dusk/widgets/SectionWidget.h"

#include "api/EmissiveMaterial.h"
#include "api/OverlayMaterial.h"
#include "api/PbrMetallicMaterial.h"
#include "api/RealisticMaterial.h"
#include "api/WaterMaterial.h"
#include "document/Document.h"
#include "document/observers/EntityObservers.h"

#include <QSignalBlocker>
#include <QVBoxLayout>

#include <optional>
#include <type_traits>
#include <utility>

namespace quorin::dusk {

class AssetManagerModel;

// A segmented value editor with a "Texture" page: while a texture is set only that page can be
// used. T is ColorSegmentedWidget, NormalizedDoubleWidget or IorWidget.
template <typename T> class ValueTextureWidget : public T {
public:
    using ValueWidget = T;

    // The asset model goes to the texture page alone; `args` are passed on to T. T is fully built
    // before the texture page is added, so pages made by its constructor come first.
    template <typename... Args>
    ValueTextureWidget(QWidget* parent, dawn::Document* document, AssetManagerModel* model, Args&&... args)
        : T(parent, document, std::forward<Args>(args)...),
          m_textureWidget(new TextureWidget(this, document, model)) {
        T::addItem(m_textureWidget, translate("Material", "TXT_Texture", "Texture"));
        // With two value pages count() is now 3 and the texture page is 2. The index is stored
        // once, so a page inserted before it later would make it wrong.
        m_textureSegment = T::count() - 1;
        // Runs for a change made on the texture page. The value pages are switched before the
        // signal goes out, so a listener finds them already in step with the texture.
        QObject::connect(m_textureWidget, &TextureWidget::textureChanged, this, [this](dawn::Id id) {
            updateSegments(id);
            emit T::textureChanged(id);
        });
    }

    // Shows a material's texture (null for none) without emitting: the channel opens on what the
    // material holds, the texture page for a texture and a value page otherwise.
    void setTexture(dawn::Id texture) {
        // Keeps the page's textureChanged from reaching the constructor's lambda, which would pass
        // it on like a user edit. The lambda's call to updateSegments therefore has to be made
        // here.
        const QSignalBlocker blocker(m_textureWidget);
        m_textureWidget->setTexture(texture);
        updateSegments(texture);
        // The page is chosen after updateSegments, so the value pages are enabled again before one
        // is opened. With no texture, a value page that is already open stays open.
        if (texture != entt::null) {
            T::setCurrentIndex(m_textureSegment);
        } else if (T::currentIndex() == m_textureSegment) {
            showFirstValuePage();
        }
    }

    // Shows that the channel has no texture, without emitting; the chosen page stays.
    void clearTexture() {
        // ChannelWidget uses this for a notified removal, so a user who has just removed the
        // texture is not moved to a value page, as setTexture with null would do.
        const QSignalBlocker blocker(m_textureWidget);
        m_textureWidget->setTexture(entt::null);
        updateSegments(entt::null);
    }

    void setVisibility(dawn::MaterialVisibility visibility) override {
        T::setVisibility(visibility);
        T::setItemVisible(m_textureSegment,
                          !hasVisibility(visibility, dawn::MaterialVisibility::HideTexture));
    }

    [[nodiscard]] TextureWidget* textureWidget() const { return m_textureWidget; }
    [[nodiscard]] int textureSegment() const { return m_textureSegment; }

private:
    // Opens the lowest visible index other than the texture page: with value pages 0 and 1,
    // texture page 2 and page 0 hidden, it opens 1. If no value page is visible, the current page
    // stays.
    void showFirstValuePage() {
        for (int index = 0; index < T::count(); ++index) {
            if (index != m_textureSegment && T::control()->isSegmentVisible(index)) {
                T::setCurrentIndex(index);
                return;
            }
        }
    }

    // Disables the page widget as well as its segment, so a value page that is open at that moment
    // refuses input too. The texture page is skipped, as it is where the texture can be changed or
    // removed.
    void updateSegments(dawn::Id texture) {
        const bool free = texture == entt::null;
        for (int index = 0; index < T::count(); ++index) {
            if (index != m_textureSegment) {
                T::setItemEnabled(index, free);
                T::widget(index)->setEnabled(free);
            }
        }
    }

    TextureWidget* m_textureWidget;
    int m_textureSegment = -1;
};

namespace channel {

// How each model's handle reads and writes a channel.
inline glm::vec3 color(const dawn::RealisticMaterial& h, std::uint32_t) {
    return h.diffuse();
}
inline glm::vec3 color(const dawn::PbrMetallicMaterial& h, std::uint32_t) {
    return h.albedo();
}
inline glm::vec3 color(const dawn::EmissiveMaterial& h, std::uint32_t) {
    return h.color();
}
inline glm::vec3 color(const dawn::WaterMaterial& h, std::uint32_t) {
    return h.color();
}
// The overlay is the one model here whose colour is read by channel index; the other overloads
// take the index just to share the signature.
inline glm::vec3 color(const dawn::OverlayMaterial& h, std::uint32_t c) {
    return h.value(c);
}

// The setters are given the channel index even where the getter needs none. ChannelWidget does not
// use the returned bool.
inline bool setColor(dawn::RealisticMaterial& h, std::uint32_t c, const glm::vec3& v) {
    return h.setDiffuse(c, v);
}
inline bool setColor(dawn::PbrMetallicMaterial& h, std::uint32_t c, const glm::vec3& v) {
    return h.setAlbedo(c, v);
}
inline bool setColor(dawn::EmissiveMaterial& h, std::uint32_t c, const glm::vec3& v) {
    return h.setColor(c, v);
}
inline bool setColor(dawn::WaterMaterial& h, std::uint32_t c, const glm::vec3& v) {
    return h.setColor(c, v);
}
inline bool setColor(dawn::OverlayMaterial& h, std::uint32_t c, const glm::vec3& v) {
    return h.setColor(c, v);
}

inline double value(const dawn::RealisticMaterial& h, std::uint32_t c) {
    return h.value(c);
}
inline double value(const dawn::PbrMetallicMaterial& h, std::uint32_t c) {
    return h.value(c);
}
inline double value(const dawn::EmissiveMaterial& h, std::uint32_t c) {
    return h.intensity(c);
}
inline double value(const dawn::WaterMaterial& h, std::uint32_t c) {
    return h.value(c);
}
// The overlay has no number here: reading gives 0, and setValue returns false without touching the
// handle. The overloads let generic code name the same functions for this handle too.
inline double value(const dawn::OverlayMaterial&, std::uint32_t) {
    return 0.0;
}

inline bool setValue(dawn::RealisticMaterial& h, std::uint32_t c, double v) {
    return h.setValue(c, v);
}
inline bool setValue(dawn::PbrMetallicMaterial& h, std::uint32_t c, double v) {
    return h.setValue(c, v);
}
inline bool setValue(dawn::EmissiveMaterial& h, std::uint32_t c, double v) {
    return h.setIntensity(c, v);
}
inline bool setValue(dawn::WaterMaterial& h, std::uint32_t c, double v) {
    return h.setValue(c, v);
}
inline bool setValue(dawn::OverlayMaterial&, std::uint32_t, double) {
    return false;
}

inline std::optional<dawn::Texture> texture(const dawn::RealisticMaterial& h, std::uint32_t c) {
    return h.texture(c);
}
inline std::optional<dawn::Texture> texture(const dawn::PbrMetallicMaterial& h, std::uint32_t c) {
    return h.texture(c);
}
inline std::optional<dawn::Texture> texture(const dawn::EmissiveMaterial& h, std::uint32_t) {
    return h.texture();
}
inline std::optional<dawn::Texture> texture(const dawn::WaterMaterial& h, std::uint32_t) {
    return h.texture();
}
inline std::optional<dawn::Texture> texture(const dawn::OverlayMaterial&, std::uint32_t) {
    return std::nullopt;
}

inline bool setTexture(dawn::RealisticMaterial& h, std::uint32_t c, entt::entity t) {
    return h.setTexture(c, t);
}
inline bool setTexture(dawn::PbrMetallicMaterial& h, std::uint32_t c, entt::entity t) {
    return h.setTexture(c, t);
}
inline bool setTexture(dawn::EmissiveMaterial& h, std::uint32_t c, entt::entity t) {
    return h.setTexture(c, t);
}
inline bool setTexture(dawn::WaterMaterial& h, std::uint32_t c, entt::entity t) {
    return h.setTexture(c, t);
}
inline bool setTexture(dawn::OverlayMaterial&, std::uint32_t, entt::entity) {
    return false;
}

// The kinds of value widget a channel can have.
template <typename W> struct Kind {
    // A widget not derived from ColorSegmentedWidget counts as a number editor. A new widget of
    // another sort needs its own specialization, or ChannelWidget will connect its valueChanged as
    // a double.
    static constexpr bool texture = false;
    static constexpr bool textureOnly = false;
    static constexpr bool color = std::is_base_of_v<ColorSegmentedWidget, W>;
    static constexpr bool number = !color;
};
// Matches ValueTextureWidget<T> itself; a class derived from it would fall back to the general
// case and lose its texture handling. The wrapped T decides between colour and number.
template <typename T> struct Kind<ValueTextureWidget<T>> {
    static constexpr bool texture = true;
    static constexpr bool textureOnly = false;
    static constexpr bool color = std::is_base_of_v<ColorSegmentedWidget, T>;
    static constexpr bool number = !color;
};
// With neither colour nor number, ChannelWidget connects no valueChanged and calls neither
// setVisibility nor setValue on it.
template <> struct Kind<TextureWidget> {
    static constexpr bool texture = true;
    static constexpr bool textureOnly = true;
    static constexpr bool color = false;
    static constexpr bool number = false;
};

// The flags a channel's visibility editor offers.
template <typename W> constexpr dawn::MaterialVisibility offeredFlags() {
    using dawn::MaterialVisibility;
    // A number editor with a texture page gets Private, OnlyPresets and HideTexture, a colour
    // editor with one gets Private and HideTexture, and a bare TextureWidget gets Private alone.
    MaterialVisibility flags = MaterialVisibility::Private;
    if constexpr (Kind<W>::number) {
        flags = flags | MaterialVisibility::OnlyPresets;
    }
    if constexpr (Kind<W>::texture && !Kind<W>::textureOnly) {
        flags = flags | MaterialVisibility::HideTexture;
    }
    return flags;
}

// Turns the notifications of a model's observer interface into the channel widget's handlers;
// the overlay interface has no value notification.
template <typename Observer, typename Channel> class Notifications : public Observer {
public:
    using Observer::Observer;

    void channelValueChanged(entt::entity entity, Channel channel, const double& value) override {
        if (matches(entity, channel)) {
            showValue(value);
        }
    }
    void channelColorChanged(entt::entity entity, Channel channel, const glm::vec3& color) override {
        if (matches(entity, channel)) {
            showColor(color);
        }
    }
    void channelTextureChanged(entt::entity entity, Channel channel, entt::entity texture,
                               entt::entity) override {
        if (matches(entity, channel)) {
            showTexture(texture);
        }
    }
    void channelTextureRemoved(entt::entity entity, Channel channel, entt::entity) override {
        if (matches(entity, channel)) {
            showTexture(entt::null);
        }
    }
    void channelVisibilityChanged(entt::entity entity, Channel channel,
                                  dawn::MaterialVisibility visibility) override {
        if (matches(entity, channel)) {
            showVisibility(visibility);
        }
    }

protected:
    ~Notifications() = default;
    [[nodiscard]] virtual bool matches(entt::entity entity, Channel channel) const = 0;
    virtual void showValue(double value) = 0;
    virtual void showColor(const glm::vec3& color) = 0;
    virtual void showTexture(entt::entity texture) = 0;
    virtual void showVisibility(dawn::MaterialVisibility visibility) = 0;
};

// The general template would not compile for this observer, because an `override` needs a virtual
// function in the base to override.
template <typename Channel>
class Notifications<dawn::OverlayMaterialObserver, Channel> : public dawn::OverlayMaterialObserver {
public:
    using OverlayMaterialObserver::OverlayMaterialObserver;

    void channelColorChanged(entt::entity entity, Channel channel, const glm::vec3& color) override {
        if (matches(entity, channel)) {
            showColor(color);
        }
    }
    void channelVisibilityChanged(entt::entity entity, Channel channel,
                                  dawn::MaterialVisibility visibility) override {
        if (matches(entity, channel)) {
            showVisibility(visibility);
        }
    }

protected:
    ~Notifications() = default;
    [[nodiscard]] virtual bool matches(entt::entity entity, Channel channel) const = 0;
    // showValue and showTexture are declared although nothing in this specialization calls them,
    // so that the overrides in ChannelWidget compile for the overlay too.
    virtual void showValue(double value) = 0;
    virtual void showColor(const glm::vec3& color) = 0;
    virtual void showTexture(entt::entity texture) = 0;
    virtual void showVisibility(dawn::MaterialVisibility visibility) = 0;
};

} // namespace channel

// Edits channel `kChannel` of the model of `Handle` with the value widget W.
template <auto kChannel, typename Handle, typename Observer, typename W>
class ChannelWidget : public QWidget, public channel::Notifications<Observer, typename Handle::Channel> {
    using Channel = typename Handle::Channel;
    using Kind = channel::Kind<W>;

public:
    static constexpr std::uint32_t kIndex = static_cast<std::uint32_t>(kChannel);

    // The value widget is built with this widget as parent, the document and `args`.
    template <typename... Args>
    ChannelWidget(QWidget* parent, dawn::Document* document, bool admin, Args&&... args)
        : QWidget(parent), channel::Notifications<Observer, Channel>(*document),
          m_valueWidget(new W(this, document, std::forward<Args>(args)...)),
          m_visibilityWidget(new VisibilityWidget(this, channel::offeredFlags<W>(), true)),
          m_document(document) {
        // Outside admin mode the visibility editor still exists, so setMaterial and showVisibility
        // can fill it without a check.
        m_visibilityWidget->setVisible(admin);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(m_visibilityWidget);
        layout->addWidget(m_valueWidget);

        // Picks the signal's argument type, a vec3 or a double. The discarded branch is not
        // compiled, so a bare TextureWidget needs no valueChanged signal.
        if constexpr (Kind::color) {
            QObject::connect(m_valueWidget, &W::valueChanged, this,
                             [this](const glm::vec3& color) { editColor(color); });
        } else if constexpr (Kind::number) {
            QObject::connect(m_valueWidget, &W::valueChanged, this,
                             [this](double value) { editValue(value); });
        }
        if constexpr (Kind::texture) {
            QObject::connect(m_valueWidget, &W::textureChanged, this,
                             [this](dawn::Id id) { editTexture(id); });
        }
        QObject::connect(m_visibilityWidget, &VisibilityWidget::valueChanged, this,
                         [this](dawn::MaterialVisibility value) { editVisibility(value); });
    }

    // Shows the channel of a material (or unbinds the widget for any other entity).
    void setMaterial(entt::entity entity, dawn::MaterialVisibility visibility) {
        // Enabling depends on the entity being non-null, binding on its type. Unbinding returns
        // early and leaves the last values displayed, but matches() then turns notifications down.
        setEnabled(entity != entt::null);
        if (!isMaterial(entity)) {
            m_material = entt::null;
            return;
        }
        // Bound before the widgets are filled, so that a signal emitted on the way applies to the
        // new material and not to the previous one.
        m_material = entity;
        m_visibilityWidget->setValue(visibility);
        const Handle handle(entity, m_document);
        if constexpr (!Kind::textureOnly) {
            // Has to come before the texture step below, which may open the first visible value
            // page and so needs the new visibility in place.
            m_valueWidget->setVisibility(visibility);
            // Silences valueChanged, which would otherwise write the value just read back through
            // the handle.
            const QSignalBlocker blocker(m_valueWidget);
            if constexpr (Kind::color) {
                m_valueWidget->setValue(channel::color(handle, kIndex));
            } else {
                m_valueWidget->setValue(channel::value(handle, kIndex));
            }
        }
        if constexpr (Kind::texture) {
            const std::optional<dawn::Texture> texture = channel::texture(handle, kIndex);
            m_valueWidget->setTexture(texture ? texture->entity() : entt::null);
        }
    }

    [[nodiscard]] W* valueWidget() const { return m_valueWidget; }
    [[nodiscard]] VisibilityWidget* visibilityWidget() const { return m_visibilityWidget; }
    [[nodiscard]] entt::entity material() const { return m_material; }

protected:
    [[nodiscard]] bool matches(entt::entity entity, Channel channel) const override {
        // Without the null test, a notification for entt::null would match a widget that has no
        // material.
        return entity == m_material && m_material != entt::null && channel == kChannel;
    }
    void showValue(double value) override {
        if constexpr (Kind::number) {
            // Ends the loop between edit and notification: the user enters 0.5, editValue writes
            // it, and if the model reports 0.5 back, showing it raises no second valueChanged.
            const QSignalBlocker blocker(m_valueWidget);
            m_valueWidget->setValue(value);
        }
    }
    void showColor(const glm::vec3& color) override {
        if constexpr (Kind::color) {
            const QSignalBlocker blocker(m_valueWidget);
            m_valueWidget->setValue(color);
        }
    }
    void showTexture(entt::entity texture) override {
        if constexpr (Kind::textureOnly) {
            m_valueWidget->setTexture(texture);
        } else if constexpr (Kind::texture) {
            // Null goes to clearTexture so that the open page stays; a new texture goes to
            // setTexture, which opens the texture page.
            if (texture == entt::null) {
                m_valueWidget->clearTexture();
            } else {
                m_valueWidget->setTexture(texture);
            }
        }
    }
    void showVisibility(dawn::MaterialVisibility visibility) override {
        m_visibilityWidget->setValue(visibility);
    }

private:
    [[nodiscard]] bool isMaterial(entt::entity entity) const {
        return m_document->isOfType(dawn::Archetype::Type::Material, entity);
    }

    void editColor(const glm::vec3& color) {
        // The type is checked again at the time of the edit, because the bound entity may no
        // longer be a material since setMaterial. The handle lives for this one setter call.
        if (isMaterial(m_material)) {
            Handle handle(m_material, m_document);
            channel::setColor(handle, kIndex, color);
        }
    }
    void editValue(double value) {
        if (isMaterial(m_material)) {
            Handle handle(m_material, m_document);
            channel::setValue(handle, kIndex, value);
        }
    }
    void editTexture(dawn::Id id) {
        if (!isMaterial(m_material)) {
            return;
        }
        Handle handle(m_material, m_document);
        // An id that is not a texture becomes null, so choosing no texture goes through the same
        // setter and removes the current one.
        const bool isTexture = m_document->isOfType(dawn::Archetype::Type::Texture, id);
        channel::setTexture(handle, kIndex, isTexture ? id : entt::null);
    }
    void editVisibility(dawn::MaterialVisibility value) {
        if (isMaterial(m_material)) {
            Handle handle(m_material, m_document);
            handle.setVisibility(kIndex, value);
        }
    }

    W* m_valueWidget;
    VisibilityWidget* m_visibilityWidget;
    dawn::Document* m_document;
    entt::entity m_material = entt::null;
};

// The titled section of one channel widget (or of the model selector); hidden for a private part
// outside admin mode.
template <typename T> class ChannelSectionWidget : public SectionWidget {
public:
    ChannelSectionWidget(const QString& title, T* content, QWidget* parent = nullptr)
        : SectionWidget(title, content, parent), m_widget(content) {}

    void setMaterial(entt::entity entity, bool admin, dawn::MaterialVisibility visibility) {
        // Chosen at compile time: content whose setMaterial accepts a visibility, such as
        // ChannelWidget, gets it, and other content gets the entity alone. Content with neither
        // form does not compile.
        if constexpr (requires(T * t) { t->setMaterial(entity, visibility); }) {
            m_widget->setMaterial(entity, visibility);
        } else {
            m_widget->setMaterial(entity);
        }
        // Set again at each call, so a section hidden for a private channel comes back for the
        // next material whose channel is not private. In admin mode it is not hidden.
        setHidden(!admin && hasVisibility(visibility, dawn::MaterialVisibility::Private));
    }

    // Shows the material `handle` stands for, with the visibility it gives this section's channel.
    template <typename Handle> void setMaterial(entt::entity entity, bool admin, const Handle& handle) {
        // Needs T::kIndex, which ChannelWidget provides. The call does not recurse: for a
        // MaterialVisibility argument the non-template overload wins over this equally good
        // template.
        setMaterial(entity, admin, handle.visibility(T::kIndex));
    }

    [[nodiscard]] T* widget() const { return m_widget; }

private:
    T* m_widget;
};

// The margin-less column of a material editor's channel sections.
inline QVBoxLayout* createChannelColumn(QWidget* editor) {
    // Constructed with the editor, the layout installs itself on it; addChannelSection relies on
    // this to find the editor from the column.
    auto* column = new QVBoxLayout(editor);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    return column;
}

// Builds the section of one channel of the editor that owns `column`, its channel widget made from
// the editor and `channelArgs`, and appends it to the column.
template <typename Channel, typename... Args>
ChannelSectionWidget<Channel>* addChannelSection(QVBoxLayout* column, const QString& title,
                                                 Args&&... channelArgs) {
    QWidget* editor = column->parentWidget();
    // The editor is passed first, as the parent. For a ChannelWidget, `channelArgs` therefore
    // starts with the document and the admin flag, followed by what its value widget takes.
    auto* section = new ChannelSectionWidget<Channel>(
        title, new Channel(editor, std::forward<Args>(channelArgs)...), editor);
    column->addWidget(section);
    return section;
}

} // namespace quorin::dusk
