// What pim import refuses as beyond any real file (nesting, one property,
// one card, the file's size), read across the pieces it reads a file in,
// and what it passes over in a folder (links, FIFOs, sockets, folders).
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include "pim_process.h"

namespace ppc::pim::testing {
namespace {

using pimstore::TextField;

const std::string Fixtures = FIXTURES_PATH;
constexpr size_t PieceSize = size_t(1) << 20;  // what the import reads at a time

std::string Repeated(const std::string& text, size_t times) {
    std::string repeated;
    repeated.reserve(text.size() * times);
    for (size_t index = 0; index < times; ++index) repeated += text;
    return repeated;
}

// A value folded into lines of 75 characters, as writers fold them.
std::string Folded(const std::string& line) {
    std::string folded;
    folded.reserve(line.size() + line.size() / 74 * 3);
    for (size_t at = 0; at < line.size(); at += 74) {
        if (at > 0) folded += "\r\n ";
        folded += line.substr(at, 74);
    }
    return folded;
}

struct BeyondALimit {
    const char* what;
    const char* name;
    std::function<void(std::ofstream&)> write;
    uint64_t sparseSize;  // made as large without writing it, when not 0
    const char* message;  // what standard error holds after "FILE:"
};

TEST(ImportLimits, AFileBeyondALimitIsRefusedWithItsLineAndTheStoreKeepsWhatItHeld) {
    const std::string calendar = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nUID:a\r\nDTSTART:20270101T100000\r\n";
    const std::string card = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Deep;One;;;\r\n";
    const std::string fiftyMegabytes(50'000'000, 'A');
    const BeyondALimit cases[] = {
        // libical freed such a nesting by recursion and ran out of stack.
        {"components nested 300,000 deep", "deep.ics",
         [&](std::ofstream& file) {
             file << calendar << Repeated("BEGIN:X-PART\r\n", 300'000) << Repeated("END:X-PART\r\n", 300'000)
                  << "END:VEVENT\r\nEND:VCALENDAR\r\n";
         },
         0, ":36: components nested more than 32 deep (in the X-PART on line 35)"},
        {"cards nested 100,000 deep", "deep.vcf",
         [&](std::ofstream& file) {
             file << card << Repeated("BEGIN:VCARD\r\n", 100'000)
                  << Repeated("END:VCARD\r\n", 100'001);
         },
         0, ":35: vCards nested more than 32 deep (in the one on line 1)"},
        // libical's reading of it took time of the square of its length.
        {"a property of 50 MB on one line", "long.ics",
         [&](std::ofstream& file) {
             file << calendar << "DESCRIPTION:" << fiftyMegabytes << "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
         },
         0, ":6: the property that begins here is longer than the 16 MB pim import reads of one"},
        {"a photo of 50 MB, folded", "photo.vcf",
         [&](std::ofstream& file) {
             file << card << Folded("PHOTO;ENCODING=b;TYPE=JPEG:" + fiftyMegabytes) << "\r\nEND:VCARD\r\n";
         },
         0, ":4: the property that begins here is longer than the 16 MB pim import reads of one"},
        {"a card of 80 MB in properties of 10 MB", "large.vcf",
         [&](std::ofstream& file) {
             file << card;
             for (int index = 0; index < 8; ++index) file << "X-PART:" << fiftyMegabytes.substr(0, 10'000'000) << "\r\n";
             file << "END:VCARD\r\n";
         },
         0, ":1: the vCard that begins here is larger than the 64 MB pim import reads of one"},
        {"an event of 80 MB in properties of 10 MB", "large.ics",
         [&](std::ofstream& file) {
             file << calendar;
             for (int index = 0; index < 8; ++index) file << "X-PART:" << fiftyMegabytes.substr(0, 10'000'000) << "\r\n";
             file << "END:VEVENT\r\nEND:VCALENDAR\r\n";
         },
         0, ":3: the VEVENT that begins here is larger than the 64 MB pim import reads of one"},
        // What waits for the end of the file is bounded as one item is.
        {"time zones of 80 MB in eight calendars", "zones.ics",
         [&](std::ofstream& file) {
             for (int index = 0; index < 8; ++index) {
                 file << "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VTIMEZONE\r\nTZID:Zone\r\nX-PART:"
                      << fiftyMegabytes.substr(0, 10'000'000) << "\r\nEND:VTIMEZONE\r\nEND:VCALENDAR\r\n";
             }
         },
         0, ":45: the time zones of the file, to the one that begins here, are more than the 64 MB pim import holds"},
        {"changed occurrences of 80 MB", "changes.ics",
         [&](std::ofstream& file) {
             file << "BEGIN:VCALENDAR\r\nVERSION:2.0\r\n";
             for (int index = 0; index < 8; ++index) {
                 file << "BEGIN:VEVENT\r\nUID:series\r\nDTSTART:20270102T110000\r\nRECURRENCE-ID:20270102T100000\r\n"
                      << "X-PART:" << fiftyMegabytes.substr(0, 10'000'000) << "\r\nEND:VEVENT\r\n";
             }
             file << "END:VCALENDAR\r\n";
         },
         0, ":39: the changed occurrences (RECURRENCE-ID) and their series, to the one that begins here, are more than "
            "the 64 MB pim import holds of them until the end of the file"},
        // It was read whole into memory (2 GB: 8.4 GB at the peak).
        {"a file of 2 GB", "huge.vcf", [&](std::ofstream& file) { file << card; }, uint64_t(2) << 30,
         ":1: the file holds 2147483648 bytes, more than the 1 GB pim import reads of one"},
    };
    for (const BeyondALimit& test : cases) {
        SCOPED_TRACE(test.what);
        PimFolder folder;
        ASSERT_EQ(folder.Run({"import", Fixtures + "/folder/anna.vcf", Fixtures + "/folder/plants.ics"}).exitCode, 0);
        const std::string before = ::testing::PrintToString(folder.Items());
        const std::filesystem::path file = folder.root / test.name;
        {
            std::ofstream stream(file, std::ios::binary);
            test.write(stream);
        }
        if (test.sparseSize != 0) std::filesystem::resize_file(file, test.sparseSize);
        const PimResult result = folder.Run({"import", file.string()});
        std::filesystem::remove(file);
        EXPECT_EQ(result.exitCode, 1) << result.errors;
        EXPECT_NE(result.errors.find(file.string() + test.message), std::string::npos) << result.errors;
        EXPECT_NE(result.errors.find(file.string() + ": refused, nothing of it was stored"), std::string::npos);
        EXPECT_EQ(::testing::PrintToString(folder.Items()), before);
    }
}

// The file is read a piece at a time: a line, a line break and a UTF-16
// pair cut by the end of a piece read as a whole one, and lines are counted
// as in one piece.
TEST(ImportLimits, LinesCutByTheEndOfAPieceAreReadWhole) {
    PimFolder folder;
    // A note of 2.5 MB runs over three pieces; its "\r\n" is cut between
    // the third and the fourth; a bad line after it is told by its number.
    const std::string head = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Long;Note;;;\r\nNOTE:";
    const std::string cut = head + std::string(3 * PieceSize - 1 - head.size(), 'n') + "\r\nEND:VCARD\r\n" +
                            "BEGIN:VCARD\r\nVERSION:3.0\r\nN:After;The;;;\r\nEND:VCARD\r\n";
    ASSERT_EQ(cut[3 * PieceSize - 1], '\r');
    const std::filesystem::path good = folder.root / "cut.vcf";
    std::ofstream(good, std::ios::binary) << cut;
    const std::filesystem::path bad = folder.root / "bad.vcf";
    std::ofstream(bad, std::ios::binary) << cut << "BEGIN:VCARD\r\nno colon here\r\nEND:VCARD\r\n";

    // A UTF-16 file whose one pair (U+1F600) is cut between two pieces.
    const std::u16string before = u"BEGIN:VCARD\r\nVERSION:3.0\r\nNOTE:", after = u"\r\nN:\U0001F600x;Pair;;;\r\nEND:VCARD\r\n";
    std::u16string wide = before + std::u16string(PieceSize / 2 - 2 - before.size() - 4, u'w') + after;
    std::string bytes = "\xFF\xFE";
    for (char16_t unit : wide) bytes += {char(unit & 0xFF), char(unit >> 8)};
    ASSERT_EQ(bytes.substr(PieceSize - 2, 4), std::string("\x3D\xD8\x00\xDE", 4)) << "the pair is not cut";
    const std::filesystem::path pair = folder.root / "pair.vcf";
    std::ofstream(pair, std::ios::binary) << bytes;

    const PimResult result = folder.Run({"import", good.string(), bad.string(), pair.string()});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.errors.find(bad.string() + ":11: \"no colon here\" is not a property"), std::string::npos)
        << result.errors;
    const auto items = folder.Items();
    ASSERT_EQ(items.size(), 3u) << result.errors;
    EXPECT_EQ(items[0].Text(TextField::LastName), u"Long");
    EXPECT_EQ(items[1].Text(TextField::LastName), u"After");
    EXPECT_EQ(items[2].Text(TextField::LastName), u"\U0001F600x");
}

// A folder's links are not followed, into it or out of it: a link's target
// may change between the listing and the reading, and a link out of the
// folder imports what was never in it. Nothing in a folder is waited on.
TEST(ImportLimits, AFolderImportFollowsNoLinkWaitsOnNoFifoAndTellsWhatItPassedOver) {
    PimFolder folder;
    const std::filesystem::path cards = folder.root / "cards";
    std::filesystem::create_directories(cards / "inner.vcf");
    std::filesystem::copy_file(Fixtures + "/folder/anna.vcf", cards / "anna.vcf");
    std::filesystem::copy_file(Fixtures + "/folder/bo.vcf", cards / "inner.vcf" / "bo.vcf");
    const std::filesystem::path outside = folder.root / "outside.vcf";
    std::ofstream(outside, std::ios::binary) << "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Outside;The;;;\r\nEND:VCARD\r\n";
    std::filesystem::create_symlink(outside, cards / "out.vcf");
    std::filesystem::create_symlink("anna.vcf", cards / "again.vcf");
    ASSERT_EQ(mkfifo((cards / "pipe.vcf").c_str(), 0600), 0);
    const int server = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(server, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Made where its path is short enough for a socket's, then moved in.
    const std::filesystem::path socketPath =
        std::filesystem::temp_directory_path() / ("pim-socket-" + std::to_string(getpid()));
    std::filesystem::remove(socketPath);
    ASSERT_LT(socketPath.string().size(), sizeof address.sun_path);
    socketPath.string().copy(address.sun_path, socketPath.string().size());
    ASSERT_EQ(bind(server, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    std::filesystem::rename(socketPath, cards / "socket.vcf");
    std::ofstream(cards / "notes.txt") << "not a card\n";

    const PimResult result = folder.Run({"import", cards.string()});
    close(server);
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    const auto items = folder.Items();
    ASSERT_EQ(items.size(), 1u) << result.errors;
    EXPECT_EQ(items[0].Text(TextField::FirstName), u"Anna");
    const std::string prefix = cards.string() + "/";
    for (const std::string passed : {
             "again.vcf: passed over: a symbolic link (a folder's links are not followed)",
             "inner.vcf: passed over: a folder (the folders in a folder are not read)",
             "notes.txt: passed over: not named .vcf, .vcard, .ics, .ical or .ifb",
             "out.vcf: passed over: a symbolic link (a folder's links are not followed)",
             "pipe.vcf: passed over: a FIFO",
             "socket.vcf: passed over: a socket",
         }) {
        EXPECT_NE(result.errors.find(prefix + passed + "\n"), std::string::npos) << passed << "\n" << result.errors;
    }
}

}  // namespace
}  // namespace ppc::pim::testing
