// The sync state as a text file of one line per item.
#include "sync_state.h"

#include <chrono>
#include <cstring>
#include <sstream>
#include <vector>

namespace ppc::pim::sync {

namespace {

constexpr const char* Header = "pim-sync-state 1";

class Hasher {
public:
    void Add(std::string_view bytes) {
        for (unsigned char byte : bytes) {
            value_ ^= byte;
            value_ *= 1099511628211ull;
        }
    }
    template <typename Number>
    void AddNumber(Number number) {
        char bytes[sizeof number];
        std::memcpy(bytes, &number, sizeof number);
        Add(std::string_view(bytes, sizeof bytes));
    }
    void AddText(std::u16string_view text) {
        AddNumber(uint64_t(text.size()));
        for (char16_t unit : text) AddNumber(unit);
    }
    void AddDate(const std::optional<double>& date) {
        AddNumber(date.has_value());
        AddNumber(date.value_or(0));
    }
    uint64_t Value() const { return value_; }

private:
    uint64_t value_ = 14695981039346656037ull;
};

// Names and UIDs may hold any byte: tab, line breaks and % are written as %XX.
std::string Encoded(std::string_view text) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char byte : text) {
        if (byte < 0x20 || byte == '%' || byte == 0x7F) {
            out += '%';
            out += digits[byte >> 4];
            out += digits[byte & 15];
        } else {
            out += char(byte);
        }
    }
    return out;
}

std::string Decoded(std::string_view text) {
    std::string out;
    for (size_t index = 0; index < text.size(); ++index) {
        if (text[index] == '%' && index + 2 < text.size()) {
            out += char(std::stoi(std::string(text.substr(index + 1, 2)), nullptr, 16));
            index += 2;
        } else {
            out += text[index];
        }
    }
    return out;
}

std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    size_t from = 0;
    for (size_t at; (at = line.find('\t', from)) != std::string_view::npos; from = at + 1) {
        fields.push_back(line.substr(from, at - from));
    }
    fields.push_back(line.substr(from));
    return fields;
}

}  // namespace

uint64_t HashOfBytes(std::string_view bytes) {
    Hasher hasher;
    hasher.Add(bytes);
    return hasher.Value();
}

uint64_t HashOfRecord(const pimstore::ItemRecord& record) {
    Hasher hasher;
    hasher.AddNumber(int(record.kind));
    for (const std::u16string& text : record.texts) hasher.AddText(text);
    hasher.AddDate(record.start);
    hasher.AddDate(record.end);
    hasher.AddDate(record.due);
    hasher.AddNumber(record.complete);
    hasher.AddNumber(record.reminderSet);
    hasher.AddNumber(record.reminderMinutes);
    hasher.AddText(record.uid);
    hasher.AddNumber(record.recurrence.has_value());
    if (const auto& pattern = record.recurrence) {
        hasher.AddNumber(int(pattern->type));
        for (int32_t number : {pattern->interval, pattern->dayOfWeekMask, pattern->dayOfMonth, pattern->monthOfYear,
                               pattern->instance, pattern->occurrences}) {
            hasher.AddNumber(number);
        }
        hasher.AddNumber(pattern->patternStart);
        hasher.AddDate(pattern->patternEnd);
        hasher.AddNumber(uint64_t(pattern->deletedDays.size()));
        for (int64_t day : pattern->deletedDays) hasher.AddNumber(day);
        hasher.AddNumber(uint64_t(pattern->exceptions.size()));
        for (const pimstore::OccurrenceException& exception : pattern->exceptions) {
            hasher.AddNumber(exception.originalDay);
            hasher.AddNumber(exception.start);
            hasher.AddNumber(exception.end);
            for (const auto* text : {&exception.subject, &exception.location, &exception.body}) {
                hasher.AddNumber(text->has_value());
                hasher.AddText(text->value_or(u""));
            }
            hasher.AddNumber(exception.reminderSet.has_value());
            hasher.AddNumber(exception.reminderSet.value_or(false));
            hasher.AddNumber(exception.reminderMinutes.has_value());
            hasher.AddNumber(exception.reminderMinutes.value_or(0));
        }
    }
    return hasher.Value();
}

bool IdentityTrusted(const StateEntry& entry, const FileIdentity& now, int64_t stateWrittenAt) {
    // Two seconds: the coarsest modification times (FAT's) among the folders a
    // desktop may sync.
    constexpr int64_t Margin = 2'000'000'000;
    return entry.identity == now && entry.identity.modifiedNanoseconds < stateWrittenAt - Margin;
}

SyncState ReadState(const ItemFolder& folder, const std::string& storeName, int64_t* writtenAt) {
    SyncState state;
    *writtenAt = 0;
    const auto text = folder.Read(StateFileName);
    if (!text) return state;
    std::istringstream lines(*text);
    std::string line;
    if (!std::getline(lines, line) || line != Header) return state;
    if (!std::getline(lines, line) || line != "store\t" + Encoded(storeName)) return state;
    if (!std::getline(lines, line) || line.rfind("written\t", 0) != 0) return state;
    try {
        *writtenAt = std::stoll(line.substr(8));
    } catch (const std::exception&) {
        return state;
    }
    while (std::getline(lines, line)) {
        const auto fields = Fields(line);
        if (fields.size() != 9) return {};  // a state that cannot be read is a first sync
        try {
            const auto kind = pimstore::KindOfNumber(std::stoll(std::string(fields[0])));
            if (!kind) return {};
            StateEntry entry;
            entry.fileName = Decoded(fields[2]);
            entry.identity.device = std::stoull(std::string(fields[3]));
            entry.identity.inode = std::stoull(std::string(fields[4]));
            entry.identity.size = std::stoull(std::string(fields[5]));
            entry.identity.modifiedNanoseconds = std::stoll(std::string(fields[6]));
            entry.contentHash = std::stoull(std::string(fields[7]), nullptr, 16);
            entry.itemHash = std::stoull(std::string(fields[8]), nullptr, 16);
            state[{*kind, Decoded(fields[1])}] = entry;
        } catch (const std::exception&) {
            return {};
        }
    }
    return state;
}

void WriteState(const ItemFolder& folder, const std::string& storeName, const SyncState& state) {
    std::ostringstream text;
    const int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                            std::chrono::system_clock::now().time_since_epoch()).count();
    text << Header << "\nstore\t" << Encoded(storeName) << "\nwritten\t" << now << "\n";
    for (const auto& [key, entry] : state) {
        text << int(key.first) << '\t' << Encoded(key.second) << '\t' << Encoded(entry.fileName) << '\t'
             << entry.identity.device << '\t' << entry.identity.inode << '\t' << entry.identity.size << '\t'
             << entry.identity.modifiedNanoseconds << '\t' << std::hex << entry.contentHash << '\t' << entry.itemHash
             << std::dec << '\n';
    }
    folder.Write(StateFileName, text.str());
}

}  // namespace ppc::pim::sync
