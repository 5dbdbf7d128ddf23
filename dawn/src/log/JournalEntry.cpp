/*
 * Builds journal entries and converts them to and from the one-line text of the log file. The
 * constructor stamps the time and flattens the message, toString joins the fields with spaces, and
 * parseJournalLine splits them at those spaces again. The order and separators in toString and
 * parseJournalLine must therefore change together, just as timeFormat serves both the stamping and
 * parseTime.
 */
#include "log/JournalEntry.h"

#include "log/LogLevelNames.h"

#include <algorithm>
#include <array>
#include <sstream>
#include <stdexcept>

namespace quorin::dawn {

namespace {

std::string currentLocalTime() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::array<char, 80> buffer{};
    const std::size_t length = std::strftime(buffer.data(), buffer.size(), JournalEntry::timeFormat, &local);
    return std::string(buffer.data(), length);
}

// "[text]" without its first and last characters; the brackets themselves are not checked.
std::string unbracket(const std::string& word) {
    if (word.size() < 2) {
        return {};
    }
    return word.substr(1, word.size() - 2);
}

} // namespace

JournalEntry::JournalEntry(std::uint32_t code, LogLevel level, const std::string& name,
                           const std::string& category, const std::string& message)
    : code(code), level(level), name(name), category(category), message(message), time(currentLocalTime()) {
    // The parameter hides the member of the same name, so this-> is needed to change the stored
    // copy.
    std::replace(this->message.begin(), this->message.end(), '\n', ' ');
    std::replace(this->message.begin(), this->message.end(), '\r', ' ');
}

std::string JournalEntry::toString() const {
    std::string line = time;
    line += ' ';
    line += logLevelName(static_cast<int>(level));
    line += " [";
    line += name;
    line += "] [";
    line += category;
    line += "] ";
    line += std::to_string(count);
    line += "x ";
    line += message;
    return line;
}

std::time_t JournalEntry::parseTime() const {
    std::tm broken{};
    const char* end = strptime(time.c_str(), timeFormat, &broken);
    // Text left over after a complete time also counts as a failure, not just a mismatch.
    if (end == nullptr || *end != '\0') {
        return -1;
    }
    // Standard time for every entry, so that two times compare alike across a clock change.
    broken.tm_isdst = 0;
    return std::mktime(&broken);
}

void JournalEntry::parseJournalLine(JournalEntry& entry, const std::string& line) {
    std::istringstream words(line);
    std::string date, clock, levelWord, nameWord, categoryWord, countWord;
    if (!(words >> date >> clock >> levelWord >> nameWord >> categoryWord >> countWord)) {
        throw std::out_of_range("invalid string position");
    }
    // The rest still starts with the space after the count: "3x Done" leaves " Done", and an empty
    // message leaves " ", which is accepted.
    std::string rest;
    std::getline(words, rest);
    if (rest.empty()) {
        throw std::out_of_range("invalid string position");
    }
    countWord.pop_back(); // the "x"
    // Converted before the first assignment, so a count that stoi rejects leaves the entry
    // unchanged.
    const int count = std::stoi(countWord);

    entry.time = date + " " + clock;
    entry.message = rest.substr(1);
    entry.name = unbracket(nameWord);
    entry.category = unbracket(categoryWord);
    entry.level = logLevelFromName(levelWord);
    entry.count = count;
}

std::string JournalEntry::logLevelName(int level) {
    return dawn::logLevelName(static_cast<LogLevel>(level));
}

} // namespace quorin::dawn
