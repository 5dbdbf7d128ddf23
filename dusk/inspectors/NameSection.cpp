#include "dusk/inspectors/NameSection.h"

#include "dusk/core/EntityNames.h"
#include "dusk/core/Translate.h"
#include "dusk/widgets/SectionWidget.h"

#include "noon/widgets/LineEdit.h"

#include "api/Archetype.h"

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPalette>

namespace quorin::dusk {

namespace {

// Draws a read-only name in the colour that the disabled value editors beside it draw their text
// in: the disabled text of the palette the box inherits. The colour is taken as the box is
// painted, so a change of theme, which reaches widgets in no fixed order, never leaves it with the
// other theme's colour. An editable name goes back to the inherited colours.
class GreyedNameText final : public QObject {
public:
    explicit GreyedNameText(QLineEdit* edit) : QObject(edit), m_edit(edit) {
        setObjectName(QStringLiteral("greyedNameText"));
    }

    void follow() {
        if (!m_edit->isReadOnly()) {
            if (m_greyed) {
                m_greyed = false;
                m_edit->setPalette(QPalette());
            }
            return;
        }
        const QWidget* parent = m_edit->parentWidget();
        const QPalette inherited = parent != nullptr ? parent->palette() : QApplication::palette(m_edit);
        const QColor greyed = inherited.color(QPalette::Disabled, QPalette::Text);
        const QPalette& own = m_edit->palette();
        if (m_greyed && own.color(QPalette::Active, QPalette::Text) == greyed &&
            own.color(QPalette::Inactive, QPalette::Text) == greyed) {
            return;
        }
        m_greyed = true;
        QPalette palette;
        palette.setColor(QPalette::Active, QPalette::Text, greyed);
        palette.setColor(QPalette::Inactive, QPalette::Text, greyed);
        m_edit->setPalette(palette);
    }

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            follow();
        }
        return false;
    }

private:
    QLineEdit* m_edit;
    bool m_greyed = false;
};

} // namespace

QLineEdit* createNameEdit(QWidget* parent) {
    auto* edit = new noon::LineEdit(parent);
    edit->setCancellable(true);
    return edit;
}

SectionWidget* createNameSection(QLineEdit* edit, QWidget* parent) {
    return new SectionWidget(translate("Sidebar", "TXT_Name", "Name"), edit, parent);
}

void showEntityName(QLineEdit* edit, const dawn::Archetype& entity) {
    if (auto* box = qobject_cast<noon::LineEdit*>(edit)) {
        box->showRefusal(QString());
    }
    const QString name = QString::fromStdString(entity.name());
    edit->setText(name);
    // A name longer than the box starts at its first character, not at its end.
    edit->setCursorPosition(0);
    edit->setToolTip(name);
    const bool renamable = canRename(entity);
    edit->setReadOnly(!renamable);
    // A name that cannot be changed reads as the greyed value editors beside it: it takes no
    // focus, so it draws no focus ring and no key reaches it, and its text has their colour. It
    // stays enabled, so that its tool tip and its text remain readable whole.
    edit->setFocusPolicy(renamable ? Qt::StrongFocus : Qt::NoFocus);
    if (!renamable) {
        edit->clearFocus();
    }
    // The filter is the edit's only child of that name: it has no meta-object of its own to look
    // it up by.
    auto* greyed = static_cast<GreyedNameText*>(
        edit->findChild<QObject*>(QStringLiteral("greyedNameText"), Qt::FindDirectChildrenOnly));
    if (greyed == nullptr) {
        greyed = new GreyedNameText(edit);
        edit->installEventFilter(greyed);
    }
    greyed->follow();
}

void commitEntityName(QLineEdit* edit, const dawn::Archetype& entity) {
    const QString typed = edit->text();
    if (typed == QString::fromStdString(entity.name())) {
        return;
    }
    // A taken name comes back through the page's name notification; a refused one is shown again
    // here, since nothing else will, and the box says why, as a number box does.
    if (!renameEntity(entity, typed)) {
        showEntityName(edit, entity);
        auto* box = qobject_cast<noon::LineEdit*>(edit);
        if (box != nullptr && !isAcceptableName(typed)) {
            box->showRefusal(translate("Sidebar", "TXT_BlankName", "A name cannot be blank."));
        }
    }
}

} // namespace quorin::dusk
