/*
 * Makes hexadecimal name endings from one generator shared by both functions, so each character
 * drawn moves the sequence on for later callers.
 */
#include "document/ArchetypeNames.h"

#include <random>
#include <string_view>

namespace quorin::dawn {
namespace {

constexpr std::string_view kAlphabet = "abcdef0123456789";

std::mt19937& nameGenerator() {
    static std::mt19937 generator; // default seed 5489
    return generator;
}

} // namespace

std::string makeArchetypeName(const std::string& prefix) {
    // Three characters allow 16 * 16 * 16 = 4096 endings, so two entities can get the same name.
    return prefix + randomHexString(3);
}

std::string randomHexString(std::size_t length) {
    std::mt19937& generator = nameGenerator();
    std::string text;
    text.reserve(length);
    for (std::size_t i = 0; i < length; ++i) {
        text.push_back(kAlphabet[generator() % kAlphabet.size()]);
    }
    return text;
}

} // namespace quorin::dawn
