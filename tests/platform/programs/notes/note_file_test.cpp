// Reading a note file for the Notes program: the encodings it takes, and
// what it refuses to open (outside the device folder, through a link, a
// folder, a pipe), each with its outcome.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "../../../../platform/programs/notes/note_file.h"
#include "kernel/device_root.h"
#include "folder_swapper.h"
#include "kernel/unicode_text.h"
#include "temporary_folder.h"

namespace ppc::testing {
namespace {

using notes::NoteFile;

// Gives each test a device of its own: the root is a subfolder of the temporary folder, so a test
// can also put files beside it, which exist on the host but lie outside the device.
class NoteFiles : public ::testing::Test {
protected:
    void SetUp() override {
        root = folder.path() / "device";
        // Creates the device folder along with its Temp; Write opens a stream, which makes no
        // folders, and relies on this one.
        std::filesystem::create_directories(root / "Temp");
        // ReadNoteFile takes a device path and no root, so the root must be set before a test
        // reads.
        kernel::SetDeviceRoot(root);
    }
    void Write(const std::string& name, const std::string& bytes) {
        // The stream is a temporary that closes at the end of the statement, so the bytes are in
        // the file before the test goes on to read it.
        std::ofstream(root / "Temp" / name, std::ios::binary) << bytes;
    }
    TemporaryFolder folder;
    std::filesystem::path root;
};

// In the first case 41 00 01 01 after the mark gives U+0041 and U+0101, low byte first; in the
// second the 42 has no partner and is dropped. In the Windows-1252 case EB would open a three-byte
// UTF-8 sequence, but a space follows, so the bytes can't be UTF-8 and 80 becomes the euro sign.
TEST(NoteText, DecodesUtf16Utf8AndWindows1252) {
    struct Case {
        const char* name;
        // Cases holding zero bytes pass their length, as a string built from a bare literal ends
        // at the first zero.
        std::string bytes;
        std::u16string text;
    } cases[] = {
        {"UTF-16 with its mark", std::string("\xFF\xFE" "A\0\x01\x01", 6), u"A\u0101"},
        {"UTF-16 with an odd last byte", std::string("\xFF\xFE" "A\0B", 5), u"A"},
        {"UTF-8 with its mark", "\xEF\xBB\xBFZo\xC3\xAB", u"Zo\u00EB"},
        {"UTF-8 without", "Zo\xC3\xAB", u"Zo\u00EB"},
        {"Windows-1252", "Zo\xEB \x80", u"Zo\u00EB \u20AC"},
        {"nothing", "", u""},
    };
    for (const Case& test : cases) EXPECT_EQ(notes::DecodeNoteText(test.bytes), test.text) << test.name;
}

TEST_F(NoteFiles, ANoteIsReadByItsDevicePathWhateverTheCaseOfItsNames) {
    Write("my note", "Bread\nMilk");
    for (const char16_t* path : {u"\\Temp\\my note", u"\\temp\\MY NOTE", u"/Temp/my note"}) {
        NoteFile note = notes::ReadNoteFile(path);
        EXPECT_EQ(note.outcome, NoteFile::Outcome::Opened) << kernel::ToUtf8(path);
        EXPECT_EQ(note.text, u"Bread\nMilk");
        EXPECT_FALSE(note.cut);
    }
}

TEST_F(NoteFiles, WhatIsMissingOrRefusedOpensNothing) {
    Write("secret target", "not to be read through a link");
    // The target exists inside the device, so the refusal must come from the link itself and not
    // from a missing file.
    std::filesystem::create_symlink(root / "Temp" / "secret target", root / "Temp" / "link");
    std::filesystem::create_directories(root / "Temp" / "folder");
    // A link that stays inside the device is refused too: no path is read through a link.
    std::filesystem::create_directory_symlink(root / "Temp", root / "inlink");
    // Opening a pipe that has no writer for plain reading blocks, so a reader that did so would
    // hang here instead of failing.
    ASSERT_EQ(mkfifo((root / "Temp" / "pipe").c_str(), 0600), 0);
    // Lies directly above the root, where "\..\outside" would find a real file if the dots were
    // followed.
    std::ofstream(folder.path() / "outside") << "outside the device";
    struct Case {
        const char16_t* path;
        NoteFile::Outcome outcome;
    } cases[] = {
        {u"\\Temp\\nothing here", NoteFile::Outcome::Missing},
        {u"\\No folder\\note", NoteFile::Outcome::Missing},
        {u"\\..\\outside", NoteFile::Outcome::Refused},
        {u"C:\\outside", NoteFile::Outcome::Refused},
        {u"\\Temp\\link", NoteFile::Outcome::Refused},
        {u"\\inlink\\secret target", NoteFile::Outcome::Refused},
        {u"\\Temp\\folder", NoteFile::Outcome::Refused},
        {u"\\Temp\\pipe", NoteFile::Outcome::Refused},
    };
    for (const Case& test : cases) {
        NoteFile note = notes::ReadNoteFile(test.path);
        EXPECT_EQ(note.outcome, test.outcome) << kernel::ToUtf8(test.path);
        EXPECT_EQ(note.text, u"") << kernel::ToUtf8(test.path);
    }
}

TEST_F(NoteFiles, ANoteIsNeverReadFromOutsideWhileAnotherProgramSwapsItsFolderForALink) {
    std::filesystem::create_directories(root / "notes");
    std::ofstream(root / "notes" / "n.txt") << "inside";
    std::filesystem::create_directories(folder.path() / "host");
    std::ofstream(folder.path() / "host" / "n.txt") << "outside the device";
    std::filesystem::create_directory_symlink(folder.path() / "host", root / "notes-swap");
    // Counts the rounds that found the real folder; without one, the test would pass on failed
    // reads alone.
    int read = 0;
    {
        FolderSwapper swapper(root / "notes", root / "notes-swap");
        // A loaded machine may hold the swapper back while the link is in place:
        // go on past the 1,000 rounds until the folder was met at least once.
        for (int round = 0; round < 1000 || (read == 0 && round < 200000); ++round) {
            const NoteFile note = notes::ReadNoteFile(u"\\notes\\n.txt");
            // Any outcome is allowed in a round, since the link may be in place at that moment;
            // only the outside text fails the test.
            ASSERT_NE(note.text, u"outside the device") << "round " << round;
            if (note.outcome == NoteFile::Outcome::Opened) ++read;
        }
        EXPECT_TRUE(swapper.Swapping());
    }
    EXPECT_GT(read, 0) << "the folder was never in place: the race was not run";
}

TEST_F(NoteFiles, ALongNoteShowsItsFirstMegabyteWithoutASplitCharacter) {
    // "é" is two bytes: the cut would fall inside the last one.
    std::string text = std::string(notes::MaximumNoteBytes - 1, 'a') + "\xC3\xA9" + "tail";
    // With limit N, the a's fill N-1 bytes, C3 is byte N and A9 the first one past it, so the half
    // character is dropped and N-1 letters remain.
    Write("long", text);
    NoteFile note = notes::ReadNoteFile(u"\\Temp\\long");
    EXPECT_EQ(note.outcome, NoteFile::Outcome::Opened);
    EXPECT_TRUE(note.cut);
    EXPECT_EQ(note.text, std::u16string(notes::MaximumNoteBytes - 1, u'a'));
    // The other side of the boundary: N bytes fill the limit without passing it, so nothing is
    // cut.
    Write("exact", std::string(notes::MaximumNoteBytes, 'b'));
    note = notes::ReadNoteFile(u"\\Temp\\exact");
    EXPECT_FALSE(note.cut) << "a file of exactly the limit is whole";
    EXPECT_EQ(note.text.size(), notes::MaximumNoteBytes);
}

}  // namespace
}  // namespace ppc::testing
