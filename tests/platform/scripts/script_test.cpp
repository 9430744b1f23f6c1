/*
 * Checks how script text becomes a list of commands, or an error that names its line, without
 * running any of them. Tables of single lines go through a helper that insists on exactly one
 * command and no error, and the fields of that command are then compared. Longer texts check the
 * line numbers and that parsing stops at the first bad line, keeping what came before it. The last
 * test loads a real file from a temporary folder, then tries paths that cannot be read.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "ce/user_styles.h"
#include "scripts/script.h"

namespace ppc::scripts {
namespace {

using Kind = ScriptCommand::Kind;

// Parses a text that must hold exactly one valid command. It uses EXPECT because the ASSERT macros
// return without a value and so do not fit a function that returns one. The error's message is
// read only when the check fails, which is just when there is an error. With no command parsed, a
// default one is returned, so front() is not called on an empty list.
ScriptCommand Only(const std::string& text) {
    const Script script = ParseScript(text);
    EXPECT_FALSE(script.error) << text << ": " << script.error->message;
    EXPECT_EQ(script.commands.size(), 1u) << text;
    return script.commands.empty() ? ScriptCommand{} : script.commands.front();
}

TEST(ScriptTest, PointCommands) {
    struct Case {
        const char* line;
        Kind kind;
        int x, y;
    };
    // The points include both corners of the 240 x 320 screen, (0, 0) and (239, 319). The last
    // line shows that tabs, repeated blanks and blanks at either end do not matter to a point
    // command.
    for (const Case& c : {Case{"tap 10 20", Kind::Tap, 10, 20}, Case{"down 0 0", Kind::Down, 0, 0},
                          Case{"up 239 319", Kind::Up, 239, 319}, Case{"  tap\t5   7  ", Kind::Tap, 5, 7}}) {
        const ScriptCommand command = Only(c.line);
        EXPECT_EQ(command.kind, c.kind) << c.line;
        EXPECT_EQ(command.x, c.x) << c.line;
        EXPECT_EQ(command.y, c.y) << c.line;
    }
}

TEST(ScriptTest, KeySpecs) {
    struct Case {
        const char* keyText;
        int virtualKey;
        char16_t character;
        bool control, shift;
    };
    // A character of 0 means that the key carries no text. Letters ignore the case they are
    // written in: "A" gives u'a', and only "shift+a" gives u'A'. Shift changes the character but
    // not the virtual key, so "shift+1" is still 0x31, with u'!'. Control removes the character
    // even when shift is held too. Of the keys with names, space alone has a character. Modifiers
    // may come in either order and, like key names, in either case.
    const Case cases[] = {
        {"a", 0x41, u'a', false, false},          {"A", 0x41, u'a', false, false},
        {"z", 0x5A, u'z', false, false},          {"0", 0x30, u'0', false, false},
        {"9", 0x39, u'9', false, false},          {"return", VK_RETURN, 0, false, false},
        {"enter", VK_RETURN, 0, false, false},    {"escape", VK_ESCAPE, 0, false, false},
        {"esc", VK_ESCAPE, 0, false, false},      {"tab", VK_TAB, 0, false, false},
        {"back", VK_BACK, 0, false, false},       {"backspace", VK_BACK, 0, false, false},
        {"left", VK_LEFT, 0, false, false},       {"right", VK_RIGHT, 0, false, false},
        {"up", VK_UP, 0, false, false},           {"down", VK_DOWN, 0, false, false},
        {"home", VK_HOME, 0, false, false},       {"end", VK_END, 0, false, false},
        {"delete", VK_DELETE, 0, false, false},   {"space", VK_SPACE, u' ', false, false},
        {"pageup", VK_PRIOR, 0, false, false},    {"pagedown", VK_NEXT, 0, false, false},
        {"Return", VK_RETURN, 0, false, false},   {"ctrl+q", 0x51, 0, true, false},
        {"shift+a", 0x41, u'A', false, true},     {"shift+1", 0x31, u'!', false, true},
        {"ctrl+shift+s", 0x53, 0, true, true},    {"shift+ctrl+s", 0x53, 0, true, true},
        {"shift+tab", VK_TAB, 0, false, true},    {"CTRL+Home", VK_HOME, 0, true, false},
        {"f1", VK_F1, 0, false, false},           {"F2", VK_F2, 0, false, false},
    };
    for (const Case& c : cases) {
        const ScriptCommand command = Only(std::string("key ") + c.keyText);
        EXPECT_EQ(command.kind, Kind::Key) << c.keyText;
        EXPECT_EQ(command.virtualKey, c.virtualKey) << c.keyText;
        EXPECT_EQ(command.character, c.character) << c.keyText;
        EXPECT_EQ(command.control, c.control) << c.keyText;
        EXPECT_EQ(command.shift, c.shift) << c.keyText;
    }
}

TEST(ScriptTest, TextCommandsKeepTheirText) {
    struct Case {
        const char* line;
        Kind kind;
        std::u16string text;
    };
    // Typed text and labels treat blanks differently. "type" drops just the one blank after the
    // word, so two blanks before "two" leave one in the text, and trailing blanks stay. "button"
    // trims both ends and keeps the blank inside "Save all". The UTF-8 bytes become UTF-16: C3 A9
    // is one unit, while the four bytes of U+1F600 become a surrogate pair.
    const Case cases[] = {
        {"type hello", Kind::Type, u"hello"},
        {"type  two  blanks  ", Kind::Type, u" two  blanks  "},  // one blank separates, the rest is typed
        {"type caf\xC3\xA9 \xF0\x9F\x98\x80", Kind::Type, u"caf\u00E9 \U0001F600"},
        {"type x\r", Kind::Type, u"x"},  // a line ending written on Windows is not text
        {"button   Save all  ", Kind::Button, u"Save all"},
    };
    for (const Case& c : cases) {
        const ScriptCommand command = Only(c.line);
        EXPECT_EQ(command.kind, c.kind) << c.line;
        EXPECT_EQ(command.text, c.text) << c.line;
    }
}

TEST(ScriptTest, WaitAndSnap) {
    const ScriptCommand wait = Only("wait 250");
    EXPECT_EQ(wait.kind, Kind::Wait);
    EXPECT_EQ(wait.milliseconds, 250);
    // Zero is a valid wait; only negative numbers are refused.
    EXPECT_EQ(Only("wait 0").milliseconds, 0);
    // The path is trimmed at both ends, but a blank inside it belongs to the name and needs no
    // quotes.
    const ScriptCommand snap = Only("snap  shots/first one.png ");
    EXPECT_EQ(snap.kind, Kind::Snap);
    EXPECT_EQ(snap.path, "shots/first one.png");
}

TEST(ScriptTest, StartTakesTheProgramsPathAndTheRestOfTheLineAsItsParameters) {
    struct Case {
        const char* line;
        const char16_t* path;
        const char16_t* parameters;
    };
    // An unquoted path ends at the first blank, so one with blanks must be quoted, and the quotes
    // are not part of the result. One blank after the path is dropped and the rest is kept
    // untouched: "start  Notes  two  blanks " gives "Notes" and " two  blanks ". Quotes and
    // backslashes among the parameters are plain text.
    const Case cases[] = {
        {"start \\Windows\\Notes.exe", u"\\Windows\\Notes.exe", u""},
        {"start \\Windows\\Notes.exe -opendoc \\My Documents\\a.txt", u"\\Windows\\Notes.exe", u"-opendoc \\My Documents\\a.txt"},
        {"start  Notes  two  blanks ", u"Notes", u" two  blanks "},
        {"start \"\\Program Files\\Brannik\\tessaly.exe\" PO O A 58|66858435", u"\\Program Files\\Brannik\\tessaly.exe",
         u"PO O A 58|66858435"},
        {"start \"\\Program Files\\x.exe\"", u"\\Program Files\\x.exe", u""},
        {"start x \"quoted\" \\ text", u"x", u"\"quoted\" \\ text"},
        {"start \\Windows\\Notes.exe Zo\xC3\xAB", u"\\Windows\\Notes.exe", u"Zo\u00EB"},
    };
    for (const Case& c : cases) {
        const ScriptCommand command = Only(c.line);
        EXPECT_EQ(command.kind, Kind::Start) << c.line;
        // The path arrives in the same field as the text of "type" and the label of "button".
        EXPECT_EQ(command.text, c.path) << c.line;
        EXPECT_EQ(command.parameters, c.parameters) << c.line;
    }
}

TEST(ScriptTest, CommentsAndBlankLinesAreSkippedButCounted) {
    const Script script = ParseScript("# start\n\n   \n  # indented comment\ntap 1 2\r\n\nkey a\n");
    ASSERT_FALSE(script.error);
    ASSERT_EQ(script.commands.size(), 2u);
    EXPECT_EQ(script.commands[0].line, 5);
    EXPECT_EQ(script.commands[1].line, 7);
    // An empty script is valid and does nothing.
    EXPECT_TRUE(ParseScript("").commands.empty());
    EXPECT_FALSE(ParseScript("").error);
}

TEST(ScriptTest, ErrorsNameTheLine) {
    struct Case {
        const char* line;
        const char* message;  // the whole message, line 2 after a good first line
    };
    // A number is read before its range is checked: "-1" is a number and fails as a point off the
    // screen, while "+1" is refused as no number at all. 240 and 320 are the first values past the
    // edges. "type " fails because its only blank is the separator, leaving no text. In "\xC3("
    // the first byte opens a two-byte UTF-8 sequence that "(" cannot complete.
    const Case cases[] = {
        {"tapp 1 2", "script line 2: unknown command \"tapp\""},
        {"Tap 1 2", "script line 2: unknown command \"Tap\""},
        {"tap 1", "script line 2: \"tap\" takes two numbers, X and Y"},
        {"down 1 2 3", "script line 2: \"down\" takes two numbers, X and Y"},
        {"up", "script line 2: \"up\" takes two numbers, X and Y"},
        {"tap x 2", "script line 2: \"x\" is not a number"},
        {"tap 1 2px", "script line 2: \"2px\" is not a number"},
        {"tap +1 2", "script line 2: \"+1\" is not a number"},
        {"tap 240 0", "script line 2: point (240, 0) is outside the 240 x 320 screen"},
        {"tap 0 320", "script line 2: point (0, 320) is outside the 240 x 320 screen"},
        {"tap -1 5", "script line 2: point (-1, 5) is outside the 240 x 320 screen"},
        {"tap 99999999999 5", "script line 2: number \"99999999999\" is too large"},
        {"key", "script line 2: \"key\" takes one key, such as a, return or ctrl+q"},
        {"key a b", "script line 2: \"key\" takes one key, such as a, return or ctrl+q"},
        {"key f3", "script line 2: unknown key \"f3\""},
        {"key ctrl+", "script line 2: unknown key \"ctrl+\""},
        {"key alt+a", "script line 2: unknown key \"alt+a\""},
        {"key ctrl+ctrl+a", "script line 2: key \"ctrl+ctrl+a\" repeats a modifier"},
        {"type", "script line 2: \"type\" needs the text to type"},
        {"type ", "script line 2: \"type\" needs the text to type"},
        {"type \xC3(", "script line 2: the text is not valid UTF-8"},
        {"button  ", "script line 2: \"button\" needs the button's label"},
        {"wait", "script line 2: \"wait\" takes one number of milliseconds"},
        {"wait 1 2", "script line 2: \"wait\" takes one number of milliseconds"},
        {"wait -5", "script line 2: cannot wait -5 milliseconds"},
        {"wait soon", "script line 2: \"soon\" is not a number"},
        {"snap", "script line 2: \"snap\" needs the file to write"},
        {"start", "script line 2: \"start\" needs the program's device path"},
        {"start  ", "script line 2: \"start\" needs the program's device path"},
        {"start \"\" x", "script line 2: \"start\" needs the program's device path"},
        {"start \"\\Program Files\\x.exe", "script line 2: the program's path has no closing quote"},
        {"start \"\\x.exe\"y", "script line 2: a blank must follow the program's quoted path"},
        {"start x \xC3(", "script line 2: the text is not valid UTF-8"},
    };
    for (const Case& c : cases) {
        const Script script = ParseScript(std::string("tap 1 1\n") + c.line + "\ntap 2 2\n");
        // This must be an ASSERT, since the next checks read through the error.
        ASSERT_TRUE(script.error) << c.line;
        EXPECT_EQ(script.error->line, 2) << c.line;
        EXPECT_EQ(script.error->message, c.message);
        // What came before the bad line is kept; nothing after it is read.
        ASSERT_EQ(script.commands.size(), 1u) << c.line;
        // An x of 1 proves that the command kept is the first tap and not "tap 2 2".
        EXPECT_EQ(script.commands[0].x, 1) << c.line;
    }
}

TEST(ScriptTest, LoadsAFileAndNamesAnUnreadableOne) {
    // The process id keeps test processes that run at the same time out of each other's folder.
    const auto folder = std::filesystem::path(::testing::TempDir()) / ("script_test_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const auto path = (folder / "demo.txt").string();
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before LoadScript opens it.
    std::ofstream(path) << "# demo\ntap 3 4\nsnap out.png\n";

    const Script script = LoadScript(path);
    ASSERT_FALSE(script.error) << script.error->message;
    ASSERT_EQ(script.commands.size(), 2u);
    // The path stays as the script wrote it and is not joined to the script's own folder.
    EXPECT_EQ(script.commands[1].path, "out.png");

    // A folder is tried as well as a missing file because on Linux a folder can be opened for
    // reading and fail only at the read itself.
    for (const auto& unreadable : {(folder / "missing.txt").string(), folder.string()}) {
        const Script failed = LoadScript(unreadable);
        ASSERT_TRUE(failed.error) << unreadable;
        // Only the quoted path is required, which leaves the rest of the wording free.
        EXPECT_NE(failed.error->message.find("\"" + unreadable + "\""), std::string::npos) << failed.error->message;
        EXPECT_TRUE(failed.commands.empty());
    }
    std::filesystem::remove_all(folder);
}

}  // namespace
}  // namespace ppc::scripts
