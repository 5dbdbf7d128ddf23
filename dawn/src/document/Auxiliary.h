#pragma once

// The auxiliary view: six orthographic cameras looking at the origin from the front, back, left,
// right, top and bottom, and which of them is shown. A document has one auxiliary entity, made
// with its cameras on the first request by any of these functions.

#include "document/EntityEnums.h"

#include "entt/entt.hpp"

namespace quorin::dawn {

class Document;

// The auxiliary entity, made when the document has none: the last entity in the storage of
// AuxiliaryComponent. Making it places and aims its six cameras, which tells the
// TargetedTransformObservers and marks the document modified.
entt::entity auxiliaryEntity(Document& document);

// The orthographic camera of one view; null for a value that names no view.
[[nodiscard]] entt::entity auxiliaryCamera(Document& document, AuxiliaryCamera camera);

// The view shown; the top view at first.
[[nodiscard]] AuxiliaryCamera auxiliaryCurrentCamera(Document& document);

// Shows another view and tells the AuxiliaryObservers. Choosing a view is not an edit of the
// project: it fires no update signal, leaves no marker and never marks the document modified.
// False when the view is already shown or `camera` names no view.
bool setAuxiliaryCurrentCamera(Document& document, AuxiliaryCamera camera);

} // namespace quorin::dawn
