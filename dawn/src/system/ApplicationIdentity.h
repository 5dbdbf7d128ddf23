#pragma once

#include <string_view>

namespace quorin::dawn {

// The names under which the program presents itself and files its data.
struct ApplicationIdentity {
    static constexpr std::string_view organizationName = "Tessary";
    static constexpr std::string_view displayName = "Solvane Nox";
};

// The data directory's name below the local application-data folder: the organization name
// without spaces.
[[nodiscard]] std::string_view dataFolderName();

} // namespace quorin::dawn
