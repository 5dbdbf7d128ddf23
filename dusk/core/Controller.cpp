/*
 * Stores the given document pointer and leaves the document alone at destruction.
 */
#include "dusk/core/Controller.h"

namespace quorin::dusk {

Controller::Controller(dawn::Document* document, QObject* parent) : QObject(parent), m_document(document) {}

Controller::~Controller() = default;

} // namespace quorin::dusk
