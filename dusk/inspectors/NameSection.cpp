#include "dusk/inspectors/NameSection.h"

#include "dusk/core/EntityNames.h"
#include "dusk/core/Translate.h"
#include "dusk/widgets/SectionWidget.h"

#include "api/Archetype.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPalette>

namespace quorin::dusk {

namespace {

// Draws a read-only name edit's text in the theme's colour of disabled text, again after each
// change of theme; an editable one in the ordinary colour.
class GreyedNameText : public QObject {
public:
    explicit GreyedNameText(QLineEdit* edit) : QObject(edit) { setObjectName(name()); }

    static QString name() { return QStringLiteral("greyedNameText"); }

    static void apply(QLineEdit* edit) {
        if (!edit->isReadOnly()) {
            edit->setPalette(QPalette());
            return;
        }
        // The colour the edit would inherit, which its own palette no longer follows.
        const QPalette inherited = edit->parentWidget() != nullptr ? edit->parentWidget()->palette()
                                                                   : QApplication::palette();
        const QColor greyed = inherited.color(QPalette::Disabled, QPalette::Text);
        QPalette palette;
        palette.setColor(QPalette::Active, QPalette::Text, greyed);
        palette.setColor(QPalette::Inactive, QPalette::Text, greyed);
        palette.setColor(QPalette::Disabled, QPalette::Text, greyed);
        edit->setPalette(palette);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A new theme reaches the widgets as a palette and a style change each; the colour is
        // read once both have landed.
        if (event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::StyleChange) {
            auto* edit = static_cast<QLineEdit*>(watched);
            QMetaObject::invokeMethod(this, [edit] { apply(edit); }, Qt::QueuedConnection);
        }
        return false;
    }
};

} // namespace

SectionWidget* createNameSection(QLineEdit* edit, QWidget* parent) {
    return new SectionWidget(translate("Sidebar", "TXT_Name", "Name"), edit, parent);
}

void showEntityName(QLineEdit* edit, const dawn::Archetype& entity) {
    const QString name = QString::fromStdString(entity.name());
    edit->setText(name);
    // A name longer than the box starts at its first character, not at its end.
    edit->setCursorPosition(0);
    edit->setToolTip(name);
    const bool renamable = canRename(entity);
    edit->setReadOnly(!renamable);
    // A name that cannot be changed reads as the greyed value editors beside it: it takes no
    // focus (so draws no focus ring) and its text has their colour. It stays enabled, so that its
    // tool tip and its text remain readable whole.
    edit->setFocusPolicy(renamable ? Qt::StrongFocus : Qt::NoFocus);
    if (!renamable) {
        edit->clearFocus();
    }
    if (edit->findChild<QObject*>(GreyedNameText::name(), Qt::FindDirectChildrenOnly) == nullptr) {
        edit->installEventFilter(new GreyedNameText(edit));
    }
    GreyedNameText::apply(edit);
}

void commitEntityName(QLineEdit* edit, const dawn::Archetype& entity) {
    if (edit->text() == QString::fromStdString(entity.name())) {
        return;
    }
    // A taken name comes back through the page's name notification; a refused one is shown again
    // here, since nothing else will.
    if (!renameEntity(entity, edit->text())) {
        showEntityName(edit, entity);
    }
}

} // namespace quorin::dusk
