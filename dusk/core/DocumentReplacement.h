#pragma once

#include "document/observers/DocumentObserver.h"

#include <functional>
#include <utility>

namespace quorin::dusk {

// Runs `show` each time the document's content has been replaced and stands whole again: a new
// project's defaults made, a project or a backup loaded. A page or a panel that shows the
// document itself, not a selection in it, reads the document again there, so that nothing of the
// replaced project stays on show, nor goes from its boxes into the new one.
class DocumentReplacementFollower final : public dawn::DocumentObserver {
public:
    DocumentReplacementFollower(dawn::Document& document, std::function<void()> show)
        : dawn::DocumentObserver(document), m_show(std::move(show)) {}

    void defaultsCreated() override { m_show(); }
    void loaded(const std::filesystem::path& /*path*/) override { m_show(); }

private:
    std::function<void()> m_show;
};

} // namespace quorin::dusk
