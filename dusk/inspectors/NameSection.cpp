#include "dusk/inspectors/NameSection.h"

#include "dusk/core/EntityNames.h"
#include "dusk/core/Translate.h"
#include "dusk/widgets/SectionWidget.h"

#include "api/Archetype.h"

#include <QLineEdit>

namespace quorin::dusk {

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
    // A name that cannot be changed takes no focus, so it draws no focus ring and no key reaches
    // it. It stays enabled, so that its tool tip and its text remain readable whole.
    edit->setFocusPolicy(renamable ? Qt::StrongFocus : Qt::NoFocus);
    if (!renamable) {
        edit->clearFocus();
    }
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
