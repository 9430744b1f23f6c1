// A zone's offsets from tz database files and POSIX rules, the wall-clock
// times the clocks skip or pass twice, malformed files refused, and zone
// names that cannot lead out of the zoneinfo folder.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "kernel/zone_database.h"
#include "kernel/zone_rules.h"
#include "temporary_folder.h"

namespace ppc::kernel {
namespace {

// Counts days since 1970-01-01 and adds the time of day, so Utc(1970, 1, 2, 1) is 86400 + 3600 =
// 90000. The same function builds the wall-clock values further down. It has no seconds, so the
// cases at a boundary compare minute 59 with the full hour.
int64_t Utc(int year, int month, int day, int hour = 0, int minute = 0) {
    using namespace std::chrono;
    const sys_days date = year_month_day(std::chrono::year(year), std::chrono::month(unsigned(month)),
                                         std::chrono::day(unsigned(day)));
    return int64_t(date.time_since_epoch().count()) * 86400 + hour * 3600 + minute * 60;
}

// A TZif file of version 2: its changes (instant, type), its types'
// offsets and its footer, each count and field as RFC 8536 lays them out.
struct ZoneFileParts {
    // The second of each pair is an index into offsets. A readable file needs the instants in
    // ascending order and the indexes below offsets.size(); the malformed cases break these rules
    // on purpose.
    std::vector<std::pair<int64_t, uint8_t>> changes;
    std::vector<int32_t> offsets = {3600};
    // Held without the newlines that ZoneFile puts around it.
    std::string footer;
    char version = '2';
};

// Most significant byte first: 3600 in four bytes is 00 00 0E 10. Negative values arrive converted
// to unsigned, and keeping their low bytes keeps their two's complement form at either width.
void Put(std::string& out, uint64_t value, int width) {
    for (int byte = width - 1; byte >= 0; --byte) out += char((value >> (8 * byte)) & 0xff);
}

// Width is the size of a change's instant, 4 bytes in the first block and 8 in the second. The
// header before the data takes 4 + 1 + 15 + 6 * 4 = 44 bytes either way.
std::string Block(const ZoneFileParts& parts, int width) {
    std::string out = "TZif";
    out += parts.version;
    out += std::string(15, '\0');
    // The order is fixed by the format: the UT/local indicators, standard/wall indicators and leap
    // seconds, all absent here, then changes, types and the bytes of abbreviations.
    for (uint64_t count : {uint64_t(0), uint64_t(0), uint64_t(0), uint64_t(parts.changes.size()),
                           uint64_t(parts.offsets.size()), uint64_t(4)}) {
        Put(out, count, 4);
    }
    for (const auto& change : parts.changes) Put(out, uint64_t(change.first), width);
    for (const auto& change : parts.changes) out += char(change.second);
    // Six bytes a type: the offset, a daylight flag left at 0, and index 0 into the abbreviations,
    // so all types share one.
    for (int32_t offset : parts.offsets) {
        Put(out, uint32_t(offset), 4);
        out += '\0';
        out += '\0';
    }
    // The length of 4 takes in the literal's terminator, matching the count of 4 in the header.
    out += std::string("ABC", 4);
    return out;
}

// Both blocks list the same changes, as a version 2 file repeats its data with 64-bit instants
// before the footer.
std::string ZoneFile(const ZoneFileParts& parts) {
    return Block(parts, 4) + Block(parts, 8) + "\n" + parts.footer + "\n";
}

// A file that cannot be opened gives an empty string, which the caller checks for.
std::string FileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The offset is in seconds east of UTC, so Berlin's winter is 3600 and New York's is -18000.
struct OffsetCase {
    const char* what;
    int64_t universal;
    int32_t offset;
};

TEST(ZoneRules, PosixRulesGiveTheOffsetOfEachSideOfTheirChanges) {
    // POSIX offsets count westwards, so CET-1 is +3600. M3.5.0 is the last Sunday of March, at
    // 02:00 by default. Change times are read on the clock in force before them: 02:00 CET and
    // October's 03:00 CEST both fall at 01:00 UTC.
    const auto berlin = PosixZoneRule::Parse("CET-1CEST,M3.5.0,M10.5.0/3");
    const auto newYork = PosixZoneRule::Parse("EST5EDT,M3.2.0,M11.1.0");
    // Summer starts in October and ends in April, so the start comes later in the year than the
    // end and January must still count as summer.
    const auto sydney = PosixZoneRule::Parse("AEST-10AEDT,M10.1.0,M4.1.0/3");
    ASSERT_TRUE(berlin && newYork && sydney);
    const struct {
        const PosixZoneRule& rule;
        OffsetCase test;
    } cases[] = {
        {*berlin, {"Berlin in winter", Utc(2027, 1, 15, 12), 3600}},
        {*berlin, {"Berlin a second before summer time (01:00 UTC, last Sunday of March)", Utc(2027, 3, 28, 0, 59), 3600}},
        {*berlin, {"Berlin at summer time", Utc(2027, 3, 28, 1), 7200}},
        {*berlin, {"Berlin's last hour of summer time", Utc(2027, 10, 31, 0, 59), 7200}},
        {*berlin, {"Berlin back in winter", Utc(2027, 10, 31, 1), 3600}},
        {*newYork, {"New York before its second Sunday of March", Utc(2027, 3, 14, 6, 59), -18000}},
        {*newYork, {"New York in summer time", Utc(2027, 3, 14, 7), -14400}},
        {*newYork, {"New York still in summer time on Berlin's winter day", Utc(2027, 11, 1, 12), -14400}},
        {*newYork, {"New York in winter after the first Sunday of November", Utc(2027, 11, 7, 6), -18000}},
        {*sydney, {"Sydney's summer across the new year", Utc(2027, 1, 1), 39600}},
        {*sydney, {"Sydney's winter in July", Utc(2027, 7, 1), 36000}},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(each.rule.OffsetAt(each.test.universal), each.test.offset) << each.test.what;
    }
    // Angle brackets let a zone's name hold digits and signs. The offset after them is 3 * 3600 +
    // 30 * 60 = 12600, and without a second name there is no summer offset.
    const auto quoted = PosixZoneRule::Parse("<+0330>-3:30");
    ASSERT_TRUE(quoted);
    EXPECT_EQ(quoted->OffsetAt(Utc(2027, 6, 1)), 12600);
    EXPECT_FALSE(quoted->summerOffset);
    // Among these are a name of two letters, a missing offset, summer time without its change
    // dates or with just one, month 13, an unclosed bracket and an offset beyond 24 hours.
    for (const char* bad : {"", "CE-1", "CET", "CET-1CEST", "CET-1CEST,M13.5.0,M10.5.0", "CET-1CEST,M3.5.0",
                            "CET-1CEST,M3.5.0,M10.5.0/200", "CET-1 CEST", "<+03-3", "CET-25"}) {
        EXPECT_FALSE(PosixZoneRule::Parse(bad)) << '"' << bad << '"';
    }
}

TEST(ZoneRules, TheHostsZoneFilesListTheirChangesAndRuleTheYearsAfter) {
    const auto berlin = ZoneNamed("Europe/Berlin");
    const auto newYork = ZoneNamed("America/New_York");
    ASSERT_TRUE(berlin && newYork) << "the tz database (Debian's tzdata) is missing";
    const struct {
        const ZoneRules& zone;
        OffsetCase test;
    } cases[] = {
        {*berlin, {"2027 in winter", Utc(2027, 1, 15, 11), 3600}},
        {*berlin, {"2027 in summer", Utc(2027, 7, 15, 10), 7200}},
        {*berlin, {"1979, before Germany's summer times", Utc(1979, 7, 1), 3600}},
        {*berlin, {"2090 in summer, past any listed change", Utc(2090, 7, 1), 7200}},
        {*newYork, {"New York in March after its change, Berlin's still to come", Utc(2027, 3, 20), -14400}},
        {*newYork, {"1900, local mean time until 1883 then standard time", Utc(1900, 1, 1), -18000}},
    };
    for (const auto& each : cases) {
        EXPECT_EQ(each.zone.OffsetAt(each.test.universal), each.test.offset) << each.test.what;
    }
    // Links of the database, where this Debian has them (later ones keep the
    // old names in tzdata-legacy).
    if (std::filesystem::is_symlink("/usr/share/zoneinfo/US/Eastern")) {
        // Compares the rules themselves, so a link must yield the same content as its target.
        EXPECT_TRUE(ZoneNamed("US/Eastern") && *ZoneNamed("US/Eastern") == *newYork) << "a link to a zone";
    }
    if (std::filesystem::is_symlink("/usr/share/zoneinfo/posix/Europe")) {
        EXPECT_TRUE(ZoneNamed("posix/Europe/Berlin") && *ZoneNamed("posix/Europe/Berlin") == *berlin)
            << "a folder that is a link";
    }
}

TEST(ZoneRules, WallClockTimesAreReadAsICalendarReadsThem) {
    const auto berlin = ZoneNamed("Europe/Berlin");
    ASSERT_TRUE(berlin);
    // A wall-clock time counts its seconds since 1970 as if it were UTC's.
    const struct {
        const char* what;
        // In March, 02:30 less the winter offset of 3600 is 01:30 UTC, which Berlin's clocks show
        // as 03:30. In October, 02:30 occurs at 00:30 and 01:30 UTC; the summer offset of 7200
        // picks the earlier.
        int64_t wall;
        int64_t universal;
    } cases[] = {
        {"noon in winter", Utc(2027, 1, 15, 12), Utc(2027, 1, 15, 11)},
        {"noon in summer", Utc(2027, 6, 15, 12), Utc(2027, 6, 15, 10)},
        {"02:30 skipped in March: the offset before the change", Utc(2027, 3, 28, 2, 30), Utc(2027, 3, 28, 1, 30)},
        {"02:30 passed twice in October: the first", Utc(2027, 10, 31, 2, 30), Utc(2027, 10, 31, 0, 30)},
        {"03:00 after October's change", Utc(2027, 10, 31, 3), Utc(2027, 10, 31, 2)},
    };
    for (const auto& each : cases) EXPECT_EQ(berlin->UniversalOf(each.wall), each.universal) << each.what;
}

TEST(ZoneRules, AMalformedFileIsNoZone) {
    // March's change selects type 1 (7200) and October's type 0 (3600). The footer agrees with
    // them, so the damaged copies below start from a consistent file.
    const ZoneFileParts good{{{Utc(2027, 3, 28, 1), 1}, {Utc(2027, 10, 31, 1), 0}}, {3600, 7200}, "CET-1CEST,M3.5.0,M10.5.0/3"};
    const auto read = ZoneRules::Read(ZoneFile(good));
    ASSERT_TRUE(read) << "the test's own file";
    EXPECT_EQ(read->OffsetAt(Utc(2027, 7, 1)), 7200);
    EXPECT_EQ(read->OffsetAt(Utc(2026, 7, 1)), 3600) << "before the first change: the first type";
    EXPECT_EQ(read->OffsetAt(Utc(2028, 7, 1)), 7200) << "after the last: the footer's rule";

    // Applies one change to a fresh copy of the good parts, so no case inherits another's damage.
    auto with = [&](void (*change)(ZoneFileParts&)) {
        ZoneFileParts parts = good;
        change(parts);
        return ZoneFile(parts);
    };
    const std::string whole = ZoneFile(good);
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"the header cut short", whole.substr(0, 30)},
        {"another magic", "TZIF" + whole.substr(4)},
        {"an unknown version", with([](ZoneFileParts& parts) { parts.version = '9'; })},
        {"the second block cut short", whole.substr(0, whole.size() - 40)},
        {"no footer", whole.substr(0, whole.size() - good.footer.size() - 2)},
        {"a footer without its end", whole.substr(0, whole.size() - 1)},
        {"a footer that is no rule", with([](ZoneFileParts& parts) { parts.footer = "CET-1CEST"; })},
        {"a change of a type it has not", with([](ZoneFileParts& parts) { parts.changes[1].second = 7; })},
        {"changes out of order", with([](ZoneFileParts& parts) { std::swap(parts.changes[0], parts.changes[1]); })},
        {"no type", with([](ZoneFileParts& parts) {
             // The changes go too; otherwise they would name missing types and the file could be
             // refused for that instead.
             parts.offsets.clear();
             parts.changes.clear();
         })},
        {"an offset of two days", with([](ZoneFileParts& parts) { parts.offsets[1] = 2 * 86400; })},
        {"larger than a zone file may be", whole + std::string(MostZoneFileBytes, '\0')},
    };
    for (const auto& each : cases) EXPECT_FALSE(ZoneRules::Read(each.bytes)) << each.what;
    // A count that says more than the file holds is refused without reading past it.
    std::string counted = whole;
    // Byte 35 is the low byte of the first block's fourth count, the number of changes. It goes
    // from 2 to 255, which would need 255 * 5 bytes of data, far more than the file has.
    counted[20 + 3 * 4 + 3] = char(0xff);
    EXPECT_FALSE(ZoneRules::Read(counted)) << "a count past the file's end";
}

TEST(ZoneRules, ANameNeverLeadsOutOfTheZoneFolder) {
    ppc::testing::TemporaryFolder temporary;
    const std::filesystem::path folder = temporary.path() / "zoneinfo", outside = temporary.path() / "outside";
    std::filesystem::create_directories(folder / "Europe");
    std::filesystem::create_directories(outside);
    const std::string berlin = FileBytes("/usr/share/zoneinfo/Europe/Berlin");
    ASSERT_FALSE(berlin.empty()) << "the tz database (Debian's tzdata) is missing";
    // A real zone inside, and the same zone outside where no name may reach.
    std::ofstream(folder / "Europe" / "Berlin", std::ios::binary) << berlin;
    // The bytes outside are a valid zone, so a lookup that escaped would succeed and fail the test
    // rather than be refused for its content.
    std::ofstream(outside / "Zone", std::ios::binary) << berlin;
    std::filesystem::create_symlink("Europe/Berlin", folder / "Alias");
    std::filesystem::create_symlink("../outside/Zone", folder / "Escape");
    std::filesystem::create_symlink(outside / "Zone", folder / "Absolute");
    std::filesystem::create_symlink(outside, folder / "Elsewhere");
    std::filesystem::create_symlink("Loop", folder / "Loop");
    // Opening a pipe for reading normally waits for a writer, and there is none, so a lookup that
    // did so would hang.
    ASSERT_EQ(mkfifo((folder / "Pipe").c_str(), 0600), 0);

    // Shows that the folder works at all; without it the refusals below could pass for the wrong
    // reason.
    ASSERT_TRUE(ZoneNamedIn(folder, "Europe/Berlin"));
    EXPECT_TRUE(ZoneNamedIn(folder, "Alias")) << "a link within the folder";
    const std::string outsideName = (outside / "Zone").string();
    // Some of these would reach the real Berlin file if handed to the system, such as the doubled
    // slash or the leading dot, yet are refused for their spelling. The length of 15 keeps the
    // zero byte and the x after it, which a C string would drop.
    for (const std::string& name : std::vector<std::string>{
             "../outside/Zone", "Europe/../../outside/Zone", outsideName, "Escape", "Absolute", "Elsewhere/Zone",
             "Loop", "Pipe", "Europe", "Mars/Olympus", "", "Europe//Berlin", "./Europe/Berlin", "Europe/Berlin/",
             "Europe/Berlin\n", std::string("Europe/Berlin\0x", 15), std::string(300, 'A')}) {
        EXPECT_FALSE(ZoneNamedIn(folder, name)) << '"' << name << '"';
    }
}

}  // namespace
}  // namespace ppc::kernel
