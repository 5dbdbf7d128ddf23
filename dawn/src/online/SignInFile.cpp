/*
 * Turns a sign-in into lines of text, enciphers them and has the result written to disk; loading
 * takes the same path backwards. Nothing is cached between calls: `save`, `load` and `remove`
 * share only the path and the key block given at construction. `plainText` and `load` must agree
 * on the order of the lines, since no line carries a label.
 */
#include "online/SignInFile.h"

#include "foundation/diagnostics/Log.h"
#include "foundation/system/OwnFile.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

namespace quorin::dawn {
namespace {

namespace fs = std::filesystem;

std::string plainText(const SignIn& signIn) {
    return signIn.refreshToken + "\n" + signIn.accessToken + "\n" + std::to_string(signIn.expiry) + "\n" +
           signIn.userName + "\n";
}

// Each part is one line of the file: a line break inside one would shift the lines after it.
bool fitsOnOneLine(const std::string& part) {
    return part.find_first_of("\r\n") == std::string::npos;
}

std::int64_t parseExpiry(const std::string& text) {
    std::int64_t value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // The whole line must be a number: "1700" gives 1700, while "1700x" stops at the x and gives
    // 0, as do an empty line and a value too large for 64 bits.
    return error == std::errc() && stop == end ? value : 0;
}

// One line of the text without its line feed (and without a carriage return before it).
std::string nextLine(std::istringstream& in) {
    // Past the end of the text this leaves the line empty, so a text with too few lines yields
    // empty strings and an expiry of 0, not a failure.
    std::string line;
    std::getline(in, line);
    if (!line.empty() && line.back() == '\r') {
        line.pop_back();
    }
    return line;
}

} // namespace

SignInFile::SignInFile(std::filesystem::path path, const KeyBlock& keyBlock)
    : m_path(std::move(path)), m_keyBlock(keyBlock) {}

std::filesystem::path SignInFile::pathIn(const std::filesystem::path& rootPath) {
    return rootPath / "id" / "token";
}

bool SignInFile::save(const SignIn& signIn) const {
    // The expiry needs no check, as its decimal form holds only digits and perhaps a minus sign.
    if (!fitsOnOneLine(signIn.refreshToken) || !fitsOnOneLine(signIn.accessToken) ||
        !fitsOnOneLine(signIn.userName)) {
        return false;
    }
    const std::string text = plainText(signIn);
    foundation::DataBuffer enciphered;
    try {
        enciphered = foundation::encrypt(foundation::DataBuffer(text.begin(), text.end()), m_keyBlock);
    } catch (const foundation::CipherError&) {
        return false;
    }
    // Owner only from its first byte; never written through a link standing at the place.
    return foundation::writeOwnFile(
        m_path, std::string_view(reinterpret_cast<const char*>(enciphered.data()), enciphered.size()),
        fs::perms::owner_read | fs::perms::owner_write);
}

std::optional<SignIn> SignInFile::load() const {
    const foundation::OwnFileContents read = foundation::readOwnFile(m_path, kMaxFileBytes);
    if (read.fault != foundation::FileFault::None) {
        if (!read.reason.empty()) {
            QUORIN_LOG("Sign-in: " + read.reason);
        }
        return std::nullopt;
    }
    const foundation::DataBuffer enciphered(read.bytes.begin(), read.bytes.end());
    foundation::DataBuffer plain;
    try {
        plain = foundation::decrypt(enciphered, m_keyBlock);
    } catch (const std::exception&) {
        // The file stays in place when it cannot be deciphered.
        return std::nullopt;
    }
    std::istringstream text(std::string(plain.begin(), plain.end()));
    SignIn signIn;
    // Each call consumes one line, so these four statements must keep the order in `plainText`.
    signIn.refreshToken = nextLine(text);
    signIn.accessToken = nextLine(text);
    signIn.expiry = parseExpiry(nextLine(text));
    signIn.userName = nextLine(text);
    return signIn;
}

bool SignInFile::remove() const {
    std::error_code error;
    fs::remove(m_path, error);
    // The error is tested because `fs::remove` also returns false for an absent file, which counts
    // as success here.
    return !error;
}

} // namespace quorin::dawn
