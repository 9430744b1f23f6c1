#include "kernel/zone_rules.h"

#include <algorithm>
#include <cstdlib>

namespace ppc::kernel {
namespace {

// No zone is further from UTC than a day and a few hours.
constexpr int32_t MostOffset = 26 * 3600;
constexpr size_t HeaderBytes = 44;

// Reads the file's big-endian fields, never past its end.
class ZoneFile {
public:
    explicit ZoneFile(std::string_view bytes) : bytes_(bytes) {}

    bool Has(uint64_t count) const { return count <= bytes_.size() - at_; }
    size_t At() const { return at_; }
    void Skip(size_t count) { at_ += count; }
    std::string_view Take(size_t count) {
        const std::string_view taken = bytes_.substr(at_, count);
        at_ += count;
        return taken;
    }
    uint64_t Unsigned(size_t width) {
        uint64_t value = 0;
        for (size_t byte = 0; byte < width; ++byte) value = value << 8 | static_cast<unsigned char>(bytes_[at_ + byte]);
        at_ += width;
        return value;
    }
    int64_t Signed(size_t width) {
        const uint64_t value = Unsigned(width);
        return width == 4 ? int64_t(int32_t(uint32_t(value))) : int64_t(value);
    }

private:
    std::string_view bytes_;
    size_t at_ = 0;
};

struct Counts {
    uint64_t universalIndicators, standardIndicators, leapSeconds, changes, types, abbreviationBytes;

    // The bytes of the data block that follows, with times `width` bytes wide.
    uint64_t DataBytes(uint64_t width) const {
        return changes * width + changes + types * 6 + abbreviationBytes + leapSeconds * (width + 4) +
               standardIndicators + universalIndicators;
    }
};

// The header: "TZif", a version, fifteen bytes unused, six counts.
std::optional<Counts> ReadHeader(ZoneFile& file, char& version) {
    if (!file.Has(HeaderBytes)) return std::nullopt;
    if (file.Take(4) != "TZif") return std::nullopt;
    version = file.Take(1)[0];
    if (version != 0 && (version < '2' || version > '4')) return std::nullopt;
    file.Skip(15);
    Counts counts{};
    for (uint64_t* count : {&counts.universalIndicators, &counts.standardIndicators, &counts.leapSeconds,
                            &counts.changes, &counts.types, &counts.abbreviationBytes}) {
        *count = file.Unsigned(4);
    }
    // The indicators are one per type or none; a zone has at least one type.
    if (counts.types == 0 || (counts.universalIndicators != 0 && counts.universalIndicators != counts.types) ||
        (counts.standardIndicators != 0 && counts.standardIndicators != counts.types)) {
        return std::nullopt;
    }
    return counts;
}

}  // namespace

std::optional<ZoneRules> ZoneRules::Read(std::string_view bytes) {
    if (bytes.size() > MostZoneFileBytes) return std::nullopt;
    ZoneFile file(bytes);
    char version = 0;
    auto counts = ReadHeader(file, version);
    if (!counts || !file.Has(counts->DataBytes(4))) return std::nullopt;
    size_t width = 4;
    if (version != 0) {
        // The first block's 32-bit times are for older readers: the second
        // one's 64-bit times cover every year.
        file.Skip(counts->DataBytes(4));
        counts = ReadHeader(file, version);
        if (!counts || version == 0 || !file.Has(counts->DataBytes(8))) return std::nullopt;
        width = 8;
    }
    ZoneRules rules;
    std::vector<int64_t> changes(counts->changes);
    for (int64_t& change : changes) change = file.Signed(width);
    if (!std::is_sorted(changes.begin(), changes.end()) ||
        std::adjacent_find(changes.begin(), changes.end()) != changes.end()) {
        return std::nullopt;
    }
    std::vector<uint8_t> typeOfChange(counts->changes);
    for (uint8_t& type : typeOfChange) {
        type = uint8_t(file.Unsigned(1));
        if (type >= counts->types) return std::nullopt;
    }
    std::vector<int32_t> typeOffsets(counts->types);
    for (int32_t& offset : typeOffsets) {
        const int64_t read = file.Signed(4);
        file.Skip(2);  // whether it is summer time, its abbreviation
        if (read < -MostOffset || read > MostOffset) return std::nullopt;
        offset = int32_t(read);
    }
    // The abbreviations, leap seconds (the "right/" zones count them; the
    // device's clock does not) and indicators say nothing of the offsets.
    file.Skip(counts->DataBytes(width) - counts->changes * (width + 1) - counts->types * 6);
    rules.changes_ = std::move(changes);
    for (uint8_t type : typeOfChange) rules.offsets_.push_back(typeOffsets[type]);
    rules.firstOffset_ = typeOffsets[0];
    if (width == 8) {
        // The footer: the rule for the years after the last change, between
        // two newlines; empty when there is none.
        if (!file.Has(2) || file.Take(1) != "\n") return std::nullopt;
        const std::string_view rest = bytes.substr(file.At());
        const size_t end = rest.find('\n');
        if (end == std::string_view::npos) return std::nullopt;
        if (end > 0) {
            rules.later_ = PosixZoneRule::Parse(rest.substr(0, end));
            if (!rules.later_) return std::nullopt;
        }
    }
    return rules;
}

std::optional<ZoneRules> ZoneRules::OfRule(std::string_view text) {
    auto rule = PosixZoneRule::Parse(text);
    if (!rule) return std::nullopt;
    ZoneRules rules;
    rules.firstOffset_ = rule->standardOffset;
    rules.later_ = std::move(rule);
    return rules;
}

int32_t ZoneRules::OffsetAt(int64_t universal) const {
    const auto after = std::upper_bound(changes_.begin(), changes_.end(), universal);
    if (after == changes_.begin()) {
        // Before the first change, or a zone of a rule alone.
        return changes_.empty() && later_ ? later_->OffsetAt(universal) : firstOffset_;
    }
    if (after == changes_.end() && later_) return later_->OffsetAt(universal);
    return offsets_[size_t(after - changes_.begin()) - 1];
}

int64_t ZoneRules::UniversalOf(int64_t local) const {
    // The offsets of a day before and a day after: a zone changes its offset
    // less often than that, so the time is one of them, or both around a
    // change that repeats an hour, or neither in the hour it skips.
    const int32_t before = OffsetAt(local - MostOffset - 86400);
    const int32_t after = OffsetAt(local + MostOffset + 86400);
    const bool beforeHolds = OffsetAt(local - before) == before;
    const bool afterHolds = OffsetAt(local - after) == after;
    if (beforeHolds && afterHolds) return std::min(local - before, local - after);
    if (afterHolds) return local - after;
    return local - before;
}

}  // namespace ppc::kernel
