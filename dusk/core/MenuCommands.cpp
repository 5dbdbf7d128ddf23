/*
 * Gives the abstract command interface its constructor, which only passes the parent on to
 * QObject, and its destructor.
 */
#include "dusk/core/MenuCommands.h"

namespace quorin::dusk {

MenuCommands::MenuCommands(QObject* parent) : QObject(parent) {}

MenuCommands::~MenuCommands() = default;

} // namespace quorin::dusk
