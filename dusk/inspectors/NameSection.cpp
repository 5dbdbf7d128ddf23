#include "dusk/inspectors/NameSection.h"

#include "dusk/app/Translate.h"
#include "dusk/inspectors/SectionWidget.h"

#include <QLineEdit>

namespace quorin::dusk {

SectionWidget* createNameSection(QLineEdit* edit, QWidget* parent) {
    return new SectionWidget(translate("Sidebar", "TXT_Name", "Name"), edit, parent);
}

} // namespace quorin::dusk
