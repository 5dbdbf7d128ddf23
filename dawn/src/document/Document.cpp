#include "document/Document.h"

namespace quorin::dawn {

Document::~Document() = default;

} // namespace quorin::dawn
