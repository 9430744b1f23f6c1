// The sync state as a text file of one line per item, in key order.
#include "sync_state.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstring>
#include <sstream>
#include <vector>

#include "kernel/unicode_text.h"
#include "store_access.h"

namespace ppc::pim::sync {

namespace {

// The first line of every state StateWriter begins. StateReader compares the whole line, so a
// state with any other first line counts as none.
constexpr const char* Header = "pim-sync-state 1";

// The hashes are written into the state and read back by a later sync, so changing the constants,
// the order of the two steps in Add or the order of the calls in HashOfRecord makes every stored
// hash differ.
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
        // The number goes in as its bytes in memory, so its width counts as well as its value: 1
        // as an int32_t adds four bytes, as an int64_t eight. Doubles are told apart by their
        // bits.
        char bytes[sizeof number];
        std::memcpy(bytes, &number, sizeof number);
        Add(std::string_view(bytes, sizeof bytes));
    }
    void AddText(std::u16string_view text) {
        // The length goes first so that neighbouring texts cannot run together: "ab" then "c"
        // starts with 2, "a" then "bc" with 1, though the units that follow are the same.
        AddNumber(uint64_t(text.size()));
        for (char16_t unit : text) AddNumber(unit);
    }
    void AddDate(const std::optional<double>& date) {
        // The flag keeps a missing date apart from a date of 0, which both add the same number
        // after it.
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
        // A tab becomes %09 and a percent sign %25, so an encoded text never holds the separator
        // of fields or lines. Bytes from 0x80 up pass unchanged, which leaves UTF-8 as it is.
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
        // A percent sign with fewer than two characters after it is kept as it stands. Where the
        // two characters give no number, std::stoi throws, and ParseEntry takes that as a line
        // that does not read.
        if (text[index] == '%' && index + 2 < text.size()) {
            out += char(std::stoi(std::string(text.substr(index + 1, 2)), nullptr, 16));
            index += 2;
        } else {
            out += text[index];
        }
    }
    return out;
}

// Empty fields are kept, so n tabs give n + 1 fields: an item without a UID still has its place in
// the line. The views point into `line`, which must outlive them.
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
    // Each optional part is preceded by its flag and each list by its count, so that a value
    // moving from one field to the next, or an absent text turning into an empty one, changes the
    // hash.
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
    // With a state written at 10 s, a file of the same identity modified at 7.9 s passes and one
    // modified at 8 s does not. Without a state the time is 0, which no file modified since 1970
    // passes.
    return entry.identity == now && entry.identity.modifiedNanoseconds < stateWrittenAt - Margin;
}

bool KeyLess(const ItemKey& one, const ItemKey& other) {
    if (one.first != other.first) return int(one.first) < int(other.first);
    const std::u16string& left = one.second;
    const std::u16string& right = other.second;
    const size_t common = std::min(left.size(), right.size());
    for (size_t index = 0; index < common; ++index) {
        if (left[index] != right[index]) {
            // The low byte first, as UTF-16LE lays a unit out.
            const auto swapped = [](char16_t unit) { return uint16_t((unit << 8) | (unit >> 8)); };
            // Units are compared by their bytes, not their values: U+0100 swaps to 0x0001 and "A"
            // (U+0041) to 0x4100, so U+0100 comes first. StoreWalk throws when the store's items
            // come in another order than this one.
            return swapped(left[index]) < swapped(right[index]);
        }
    }
    return left.size() < right.size();
}

namespace {

// A line of the state: longer ones are no state of ours.
constexpr size_t LongestLine = 1 << 20;

template <typename Number>
bool NumberOf(std::string_view text, Number& number, int base = 10) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number, base);
    // The number must fill the whole field: "12x", a leading space, an empty field and a value too
    // large for the type are all refused.
    return error == std::errc() && end == text.data() + text.size() && !text.empty();
}

bool ParseEntry(const std::string& line, ItemKey& key, StateEntry& entry) {
    const auto fields = Fields(line);
    // The nine fields in the order StateWriter::Add writes them: kind, UID, file name, device,
    // inode, size, modification time, and the two hashes in hexadecimal. On false, `entry` may
    // already be partly filled.
    if (fields.size() != 9) return false;
    int64_t kindNumber = 0;
    if (!NumberOf(fields[0], kindNumber)) return false;
    const auto kind = pimstore::KindOfNumber(kindNumber);
    if (!kind) return false;
    if (!NumberOf(fields[3], entry.identity.device) || !NumberOf(fields[4], entry.identity.inode) ||
        !NumberOf(fields[5], entry.identity.size) || !NumberOf(fields[6], entry.identity.modifiedNanoseconds) ||
        !NumberOf(fields[7], entry.contentHash, 16) || !NumberOf(fields[8], entry.itemHash, 16)) {
        return false;
    }
    try {
        entry.fileName = Decoded(fields[2]);
        key = {*kind, kernel::ToUtf16(Decoded(fields[1]))};
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace

StateReader::StateReader(const ItemFolder& folder, const std::string& storeName) : folder_(folder) {
    auto lines = folder_.ReadLines(StateFileName);
    // Each early return leaves `present_` false, and Next and Holds then answer false without
    // touching a file.
    if (!lines) return;
    std::string line;
    if (!lines->Next(line, LongestLine) || line != Header) return;
    // The names are compared in their encoded form, so a store name with a tab or a percent sign
    // in it still matches.
    if (!lines->Next(line, LongestLine) || line != "store\t" + Encoded(storeName)) return;
    if (!lines->Next(line, LongestLine) || line.rfind("written\t", 0) != 0) return;
    try {
        writtenAt_ = std::stoll(line.substr(8));
    } catch (const std::exception&) {
        writtenAt_ = 0;
        return;
    }
    // The entries begin after the three heading lines. `present_` has to be set before Check,
    // because Rewind opens the file only when it is.
    firstEntry_ = lines->Offset();
    present_ = true;
    bool ordered = true;
    // One unreadable line drops the whole state, along with the time and the count Check has
    // gathered so far.
    if (!Check(ordered)) {
        present_ = false;
        writtenAt_ = 0;
        entries_ = 0;
        return;
    }
    if (!ordered) {
        // Read whole, once: the next state is written in order.
        Rewind();
        ItemKey key;
        // `fromSorted_` is still false here, so Next reads from the file and not from the list
        // being filled.
        StateEntry entry;
        while (Next(key, entry)) sorted_.emplace_back(std::move(key), std::move(entry));
        // The sort must be stable: entries of one key stay in file order, and the loop below
        // relies on that to keep the later one.
        std::stable_sort(sorted_.begin(), sorted_.end(),
                         [](const auto& one, const auto& other) { return KeyLess(one.first, other.first); });
        // Of two entries of one key, the later one, as the earlier reader kept it.
        std::vector<std::pair<ItemKey, StateEntry>> unique;
        for (auto& item : sorted_) {
            // In a sorted list, a key that is not greater than the one before it is equal to it.
            if (!unique.empty() && !KeyLess(unique.back().first, item.first)) {
                unique.back() = std::move(item);
            } else {
                unique.push_back(std::move(item));
            }
        }
        sorted_ = std::move(unique);
        fromSorted_ = true;
    }
    Rewind();
}

bool StateReader::Check(bool& ordered) {
    Rewind();
    ItemKey key, previous;
    StateEntry entry;
    bool first = true;
    std::string line;
    while (lines_->Next(line, LongestLine)) {
        if (!ParseEntry(line, key, entry)) return false;
        // Two equal keys in a row count as out of order too, which sends the state through the
        // sorting that drops duplicates.
        if (!first && !KeyLess(previous, key)) ordered = false;
        first = false;
        ++entries_;
        previous = std::move(key);
    }
    // The loop ends at the end of the file and at an overlong line alike; only the first makes a
    // good state.
    return !lines_->TooLong();
}

void StateReader::Rewind() {
    next_ = 0;
    // A call of Holds before the first Next then searches from the first entry.
    lastEntry_ = firstEntry_;
    lines_.reset();
    if (present_ && !fromSorted_) {
        lines_ = folder_.ReadLines(StateFileName, firstEntry_);
        if (!lines_) throw StoreError((folder_.Path() / StateFileName).string() + " went away during the sync");
    }
}

bool StateReader::Next(ItemKey& key, StateEntry& entry) {
    if (!present_) return false;
    if (fromSorted_) {
        if (next_ >= sorted_.size()) return false;
        key = sorted_[next_].first;
        entry = sorted_[next_].second;
        ++next_;
        return true;
    }
    // Taken before the line is read, so it marks the start of the entry about to be given, where
    // Holds begins its search.
    lastEntry_ = lines_->Offset();
    std::string line;
    if (!lines_->Next(line, LongestLine)) return false;
    if (!ParseEntry(line, key, entry)) {
        // Check has read every line once when the reader was made, so a line that fails now was
        // altered since.
        throw StoreError((folder_.Path() / StateFileName).string() + " changed during the sync; sync again");
    }
    return true;
}

bool StateReader::Holds(const ItemKey& wanted) const {
    if (!present_) return false;
    if (fromSorted_) {
        // `next_` is already past the entry last given. That one may itself be the key wanted, so
        // the search starts one back.
        const size_t from = next_ == 0 ? 0 : next_ - 1;
        const auto found = std::lower_bound(sorted_.begin() + ptrdiff_t(from), sorted_.end(), wanted,
                                            [](const auto& item, const ItemKey& key) { return KeyLess(item.first, key); });
        return found != sorted_.end() && !KeyLess(wanted, found->first);
    }
    // From the last entry given on: the keys wanted lie a few entries ahead.
    auto lines = folder_.ReadLines(StateFileName, lastEntry_);
    if (!lines) return false;
    std::string line;
    ItemKey key;
    StateEntry entry;
    while (lines->Next(line, LongestLine) && ParseEntry(line, key, entry)) {
        // The first key not below the wanted one decides: it is either equal or already past. With
        // B and D ahead, a search for C stops at D and gives false.
        if (!KeyLess(key, wanted)) return !KeyLess(wanted, key);
    }
    return false;
}

StateWriter::StateWriter(const ItemFolder& folder, const std::string& storeName) : file_(folder.Create(StateFileName)) {
    // The time is that of the writer's making, not of Commit, so a file modified while the entries
    // are being added fails the comparison in IdentityTrusted.
    const int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                            std::chrono::system_clock::now().time_since_epoch()).count();
    file_->Append(std::string(Header) + "\nstore\t" + Encoded(storeName) + "\nwritten\t" + std::to_string(now) + "\n");
}

void StateWriter::Add(const ItemKey& key, const StateEntry& entry) {
    line_.clear();
    auto number = [&](auto value, int base = 10) {
        // Enough for any 64-bit number: at most 20 characters in base 10, and 16 for a hash in
        // base 16.
        char digits[24];
        const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value, base);
        line_.append(digits, end);
        line_ += '\t';
    };
    number(int(key.first));
    line_ += Encoded(kernel::ToUtf8(key.second));
    line_ += '\t';
    line_ += Encoded(entry.fileName);
    line_ += '\t';
    number(entry.identity.device);
    number(entry.identity.inode);
    number(entry.identity.size);
    number(entry.identity.modifiedNanoseconds);
    number(entry.contentHash, 16);
    number(entry.itemHash, 16);
    // Each number leaves a tab behind it; the last one becomes the line's end, which leaves the
    // eight tabs between nine fields that ParseEntry asks for.
    line_.back() = '\n';
    file_->Append(line_);
}

void StateWriter::Commit() { file_->Commit(); }

}  // namespace ppc::pim::sync
