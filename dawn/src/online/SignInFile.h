#pragma once

#include "foundation/buffer/BufferCipher.h"

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace quorin::dawn {

// A sign-in to the identity server: the user name given at sign-in, the tokens, and the expiry
// of the access token in whole seconds since 1970-01-01 00:00 UTC.
struct SignIn {
    std::string userName;
    std::string accessToken;
    std::string refreshToken;
    std::int64_t expiry = 0;

    bool operator==(const SignIn&) const = default;
};

// The account client's saved sign-in: the file "token" in the folder "id" of the data directory,
// holding four lines (refresh token, access token, expiry in decimal, user name), each ended by
// a line feed, enciphered in the layout of the buffer cipher with the configured key material.
class SignInFile {
public:
    using KeyBlock = std::array<std::uint8_t, foundation::kCipherKeyBlockSize>;

    SignInFile(std::filesystem::path path, const KeyBlock& keyBlock);

    // The file in the folder "id" of `rootPath`.
    [[nodiscard]] static std::filesystem::path pathIn(const std::filesystem::path& rootPath);

    // Writes the sign-in as the whole file. It goes to a temporary file beside it, readable and
    // writable by the owner only, which then replaces the file, so a failure never leaves half a
    // file. False, with the file as it was, when that fails or when a token or the user name
    // holds a line break, which would shift the lines of the file.
    [[nodiscard]] bool save(const SignIn& signIn) const;

    // The longest file read: a sign-in is a few kilobytes.
    static constexpr std::uint64_t kMaxFileBytes = std::uint64_t{1} << 20U;

    // The saved sign-in; nothing when there is no file or it cannot be read or deciphered. A
    // third line that is not a number gives an expiry of 0, long past. What stands there and is
    // no regular file within kMaxFileBytes is set aside (foundation/system/OwnFile.h).
    [[nodiscard]] std::optional<SignIn> load() const;

    // Deletes the file when it exists; false when it exists and cannot be deleted.
    [[nodiscard]] bool remove() const;

    [[nodiscard]] const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
    KeyBlock m_keyBlock;
};

} // namespace quorin::dawn
