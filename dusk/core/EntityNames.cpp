/*
 * Decides which typed names an entity takes and prepares names for display. A row's edit passes
 * through renameFromRow to renameEntity, which makes both checks before it touches the entity; the
 * display helpers return new strings and leave the stored name alone.
 */
#include "dusk/core/EntityNames.h"

#include <QStandardItem>
#include <QString>
#include <QTextDocument>

namespace quorin::dusk {

bool isAcceptableName(const QString& text) {
    return !text.trimmed().isEmpty();
}

bool canRename(const dawn::Archetype& entity) {
    return entity.isAlive() && !entity.isLocked();
}

bool renameEntity(dawn::Archetype entity, const QString& text) {
    if (!isAcceptableName(text) || !canRename(entity)) {
        return false;
    }
    return entity.setName(text.toStdString());
}

void renameFromRow(QStandardItem& row, dawn::Archetype entity) {
    const QString name = QString::fromStdString(entity.name());
    // The equality test comes first: setText below makes the model report a change, and a handler
    // that calls back here then stops at once.
    if (row.text() == name || renameEntity(entity, row.text())) {
        return;
    }
    row.setText(name);
}

QString singleLineName(const QString& name) {
    QString line = name;
    // Joined before the loop, so that a pair gives one space, not two: "a\r\nb" becomes "a b".
    line.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    for (QChar& character : line) {
        const char16_t code = character.unicode();
        if (code == u'\n' || code == u'\r' || code == u'\t' || code == u'\v' || code == u'\f' ||
            code == u'\u0085' || code == u'\u2028' || code == u'\u2029') {
            character = QLatin1Char(' ');
        }
    }
    return line;
}

QString wrappingToolTip(const QString& text) {
    // A zero-width space after every character is a place where a line may break; a surrogate
    // pair stays whole.
    constexpr char16_t breakOpportunity = u'\u200b';
    QString breakable;
    // Room for the longest result, two units for each one of the text.
    breakable.reserve(text.size() * 2);
    for (const QChar character : text) {
        breakable.append(character);
        if (!character.isHighSurrogate()) {
            breakable.append(QChar(breakOpportunity));
        }
    }
    return Qt::convertFromPlainText(breakable, Qt::WhiteSpaceNormal);
}

} // namespace quorin::dusk
