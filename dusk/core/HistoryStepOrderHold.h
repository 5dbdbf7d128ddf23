#pragma once

#include "dusk/core/SearchProxyModel.h"

#include "document/observers/DocumentObserver.h"

namespace quorin::dusk {

// Holds the order of a proxy over the document's rows while a step of the history is applied
// (an undo, a redo, a batch such as a placement), so that the rows the step adds or names are
// sorted once when it is applied in full rather than once each.
class HistoryStepOrderHold final : public dawn::DocumentObserver {
public:
    HistoryStepOrderHold(dawn::Document& document, SearchProxyModel& proxy)
        : dawn::DocumentObserver(document), m_proxy(&proxy) {}
    ~HistoryStepOrderHold() {
        while (m_depth > 0) {
            --m_depth;
            m_proxy->releaseOrder();
        }
    }
    HistoryStepOrderHold(const HistoryStepOrderHold&) = delete;
    HistoryStepOrderHold& operator=(const HistoryStepOrderHold&) = delete;

    void historyStepStarting() override {
        ++m_depth;
        m_proxy->holdOrder();
    }
    void historyStepApplied() override {
        if (m_depth > 0) {
            --m_depth;
            m_proxy->releaseOrder();
        }
    }

private:
    SearchProxyModel* m_proxy;
    // The steps begun since this hold was made and not yet applied.
    int m_depth = 0;
};

} // namespace quorin::dusk
