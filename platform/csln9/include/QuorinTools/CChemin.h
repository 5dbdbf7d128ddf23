#pragma once

#include <cstdio>
#include <string>

namespace Quorin {

// A file path of the utility library (UTF-8 bytes, as the file system takes them).
class CChemin {
public:
    explicit CChemin(const char* text);
    CChemin(int kind, const char* text);

    [[nodiscard]] const char* c_str() const { return m_text.c_str(); }
    // Whether a regular file exists at the path.
    [[nodiscard]] bool FichierExiste() const;
    // The path as a "file://" URL (the rule of QuorinTools/FileURL.h).
    [[nodiscard]] std::string DonneURL() const;
    // Opens the file with a C library mode; on failure returns null and, when errorText is given,
    // stores the system's reason there.
    [[nodiscard]] FILE* OpenFile(const char* mode, std::string* errorText) const;

private:
    int m_kind = 0;
    std::string m_text;
};

} // namespace Quorin
