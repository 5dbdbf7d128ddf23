#include "dusk/inspectors/NameSection.h"

#include "dusk/core/EntityNames.h"
#include "dusk/core/Translate.h"
#include "dusk/widgets/SectionWidget.h"

#include "api/Archetype.h"

#include "noon/style/NoonStyle.h"
#include "noon/theme/Theme.h"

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
        // The theme's colour, read from the style that paints the edit: the parents' palettes
        // may not have taken a new theme yet while the application's palette announces it.
        const noon::Theme* theme = noon::themeOf(edit);
        const QPalette& themed = theme != nullptr ? theme->palette : QApplication::palette();
        const QColor greyed = themed.color(QPalette::Disabled, QPalette::Text);
        QPalette palette;
        palette.setColor(QPalette::Active, QPalette::Text, greyed);
        palette.setColor(QPalette::Inactive, QPalette::Text, greyed);
        palette.setColor(QPalette::Disabled, QPalette::Text, greyed);
        edit->setPalette(palette);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A new theme reaches every widget as an application palette change, sent once the
        // style holds the new theme: the colour is taken at once, before anything is drawn.
        if (event->type() == QEvent::ApplicationPaletteChange || event->type() == QEvent::StyleChange) {
            apply(static_cast<QLineEdit*>(watched));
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
