#include "online/SignInFile.h"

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
    return error == std::errc() && stop == end ? value : 0;
}

// One line of the text without its line feed (and without a carriage return before it).
std::string nextLine(std::istringstream& in) {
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
    fs::path temporary = m_path;
    temporary += ".tmp";
    std::error_code error;
    fs::remove(temporary, error);
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) {
            return false;
        }
        // Owner only before any byte is written.
        fs::permissions(temporary, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace,
                        error);
        if (error) {
            out.close();
            fs::remove(temporary, error);
            return false;
        }
        out.write(reinterpret_cast<const char*>(enciphered.data()),
                  static_cast<std::streamsize>(enciphered.size()));
        out.close();
        if (!out) {
            fs::remove(temporary, error);
            return false;
        }
    }
    fs::rename(temporary, m_path, error);
    if (error) {
        std::error_code ignored;
        fs::remove(temporary, ignored);
        return false;
    }
    return true;
}

std::optional<SignIn> SignInFile::load() const {
    std::error_code error;
    if (!fs::is_regular_file(m_path, error)) {
        return std::nullopt;
    }
    std::ifstream in(m_path, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    const foundation::DataBuffer enciphered{std::istreambuf_iterator<char>(in),
                                            std::istreambuf_iterator<char>()};
    foundation::DataBuffer plain;
    try {
        plain = foundation::decrypt(enciphered, m_keyBlock);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    std::istringstream text(std::string(plain.begin(), plain.end()));
    SignIn signIn;
    signIn.refreshToken = nextLine(text);
    signIn.accessToken = nextLine(text);
    signIn.expiry = parseExpiry(nextLine(text));
    signIn.userName = nextLine(text);
    return signIn;
}

bool SignInFile::remove() const {
    std::error_code error;
    fs::remove(m_path, error);
    return !error;
}

} // namespace quorin::dawn
