#pragma once

#include "document/ImporterEnums.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace quorin::dawn {

// One setting of an import: which setting it is, where the import dialog lists it, whether the
// dialog shows it, and its value when the setting carries one. What a value means belongs to the
// importer that reads it.
struct ImporterOption {
    using Kind = ImporterOptionKind;
    using Value = std::variant<int, float, std::string>;

    // An Embedded option, first and shown, without a value.
    ImporterOption() = default;
    ImporterOption(Kind kind, std::uint32_t order, bool visible, std::optional<Value> value)
        : kind(kind), order(order), visible(visible), value(std::move(value)) {}

    friend bool operator==(const ImporterOption&, const ImporterOption&) = default;

    Kind kind = Kind::Embedded;
    // Position among the shown options, from 1.
    std::uint32_t order = 1;
    bool visible = true;
    std::optional<Value> value;
};

// The first option of `kind`, or the end of the list.
[[nodiscard]] std::vector<ImporterOption>::const_iterator
findImporterOption(const std::vector<ImporterOption>& options, ImporterOption::Kind kind);
[[nodiscard]] std::vector<ImporterOption>::iterator findImporterOption(std::vector<ImporterOption>& options,
                                                                       ImporterOption::Kind kind);

// Overwrites the first option of the same kind with `option`, or appends a copy when the list has
// none of that kind.
void setImporterOption(std::vector<ImporterOption>& options, const ImporterOption& option);

} // namespace quorin::dawn
