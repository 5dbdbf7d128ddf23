/*
 * Treats a plain vector of options as a small map keyed by kind: a linear search finds the first
 * match, and the setter overwrites or appends through that search. A list built only with the
 * setter therefore holds each kind once.
 */
#include "document/ImporterOption.h"

#include <algorithm>

namespace quorin::dawn {

std::vector<ImporterOption>::const_iterator findImporterOption(const std::vector<ImporterOption>& options,
                                                               ImporterOption::Kind kind) {
    return std::find_if(options.begin(), options.end(),
                        [kind](const ImporterOption& option) { return option.kind == kind; });
}

std::vector<ImporterOption>::iterator findImporterOption(std::vector<ImporterOption>& options,
                                                         ImporterOption::Kind kind) {
    return std::find_if(options.begin(), options.end(),
                        [kind](const ImporterOption& option) { return option.kind == kind; });
}

void setImporterOption(std::vector<ImporterOption>& options, const ImporterOption& option) {
    const auto found = findImporterOption(options, option.kind);
    if (found == options.end()) {
        // The append may reallocate, so iterators from an earlier search must not be kept across
        // this call.
        options.push_back(option);
        return;
    }
    *found = option;
}

} // namespace quorin::dawn
