// Device scripts: the input a test or a demonstration feeds the device, one
// command per line, and the screenshots it takes.
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>

#include "display/display.h"
#include "scripts/key_name.h"
#include "scripts/script.h"
#include "kernel/unicode_text.h"

namespace ppc::scripts {
namespace {

// A carriage return is not a blank: ParseScript drops one at the end of a line, and anywhere else
// it counts as part of a word.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimStart(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    return text;
}

std::string_view Trim(std::string_view text) {
    text = TrimStart(text);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

// A run of blanks separates like a single one, so no word is ever empty: " 10 \t20 " gives "10"
// and "20". The words are views into `text` and last only as long as it does.
std::vector<std::string_view> SplitWords(std::string_view text) {
    std::vector<std::string_view> words;
    for (text = TrimStart(text); !text.empty(); text = TrimStart(text)) {
        size_t end = 0;
        while (end < text.size() && !IsBlank(text[end])) ++end;
        words.push_back(text.substr(0, end));
        text.remove_prefix(end);
    }
    return words;
}

// Texts go to the device as UTF-16; a line that is not UTF-8 would arrive garbled.
bool IsValidUtf8(std::string_view text) {
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        size_t length;
        char32_t value;
        // Leads 0x80 to 0xC1 and those above 0xF4 match no branch and are refused: they are
        // continuation bytes, starts of over-long pairs, or lead past U+10FFFF.
        if (lead < 0x80) { ++i; continue; }
        else if (lead >= 0xC2 && lead <= 0xDF) { length = 2; value = lead & 0x1F; }
        else if (lead >= 0xE0 && lead <= 0xEF) { length = 3; value = lead & 0x0F; }
        else if (lead >= 0xF0 && lead <= 0xF4) { length = 4; value = lead & 0x07; }
        else return false;
        // Checked before the loop below, which would otherwise read past the end when the text
        // stops in the middle of a character.
        if (i + length > text.size()) return false;
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            // Each continuation byte adds six bits: C3 A9 starts as 3 and becomes 3 * 64 + 0x29 =
            // 0xE9.
            value = (value << 6) | (next & 0x3F);
        }
        // Indexed by length, so the first two entries are only padding. E0 80 80 decodes to 0,
        // below 0x800, and is refused as over-long; ED A0 80 decodes to 0xD800, a surrogate, and
        // is refused as well.
        const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (value < smallest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return false;
        i += length;
    }
    return true;
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Parses one command; an empty return is success, anything else the reason it failed.
class LineParser {
public:
    // `rest` is either empty or starts with the blank that ended the command; Type and Start rely
    // on that. `out` must outlive the parser, which fills it in place.
    LineParser(std::string_view command, std::string_view rest, ScriptCommand& out)
        : command_(command), rest_(rest), out_(out) {}

    // Command names must match exactly, in lower case. A command that fails may leave `out` half
    // filled, so the caller must drop it.
    std::string Parse() {
        using Kind = ScriptCommand::Kind;
        if (command_ == "tap") return Point(Kind::Tap);
        if (command_ == "down") return Point(Kind::Down);
        if (command_ == "up") return Point(Kind::Up);
        if (command_ == "key") return Key();
        if (command_ == "type") return Type();
        if (command_ == "button") return Button();
        if (command_ == "wait") return Wait();
        if (command_ == "snap") return Snap();
        if (command_ == "start") return Start();
        return "unknown command " + Quoted(command_);
    }

private:
    std::string Point(ScriptCommand::Kind kind) {
        out_.kind = kind;
        const auto words = SplitWords(rest_);
        if (words.size() != 2) return Quoted(command_) + " takes two numbers, X and Y";
        if (auto problem = Integer(words[0], out_.x); !problem.empty()) return problem;
        if (auto problem = Integer(words[1], out_.y); !problem.empty()) return problem;
        // The far edges are outside: X ends at ScreenWidth - 1 and Y at ScreenHeight - 1. Negative
        // numbers pass Integer and are caught here.
        if (out_.x < 0 || out_.y < 0 || out_.x >= display::ScreenWidth || out_.y >= display::ScreenHeight) {
            return "point (" + std::to_string(out_.x) + ", " + std::to_string(out_.y) + ") is outside the " +
                   std::to_string(display::ScreenWidth) + " x " + std::to_string(display::ScreenHeight) + " screen";
        }
        return {};
    }

    std::string Key() {
        out_.kind = ScriptCommand::Kind::Key;
        const auto words = SplitWords(rest_);
        if (words.size() != 1) return "\"key\" takes one key, such as a, return or ctrl+q";
        std::string problem;
        const auto press = ParseKeyName(words[0], &problem);
        // Relies on ParseKeyName giving a reason whenever it returns nothing, since an empty
        // string from here would mean success.
        if (!press) return problem;
        out_.virtualKey = press->virtualKey;
        out_.character = press->character;
        out_.control = press->control;
        out_.shift = press->shift;
        return {};
    }

    // The text is everything after the one blank that ends the command: blanks are typed too.
    std::string Type() {
        out_.kind = ScriptCommand::Kind::Type;
        // substr(1) would throw on an empty view, hence the test. With two blanks after "type",
        // the second is the first character typed.
        const std::string_view text = rest_.empty() ? rest_ : rest_.substr(1);
        if (text.empty()) return "\"type\" needs the text to type";
        return Text(text);
    }

    std::string Button() {
        out_.kind = ScriptCommand::Kind::Button;
        const std::string_view label = Trim(rest_);
        // Blanks inside the label stay, so a label of several words needs no quotes.
        if (label.empty()) return "\"button\" needs the button's label";
        return Text(label);
    }

    std::string Wait() {
        out_.kind = ScriptCommand::Kind::Wait;
        const auto words = SplitWords(rest_);
        if (words.size() != 1) return "\"wait\" takes one number of milliseconds";
        if (auto problem = Integer(words[0], out_.milliseconds); !problem.empty()) return problem;
        // Zero is allowed. The word is quoted back as the script wrote it.
        if (out_.milliseconds < 0) return "cannot wait " + std::string(words[0]) + " milliseconds";
        return {};
    }

    std::string Snap() {
        out_.kind = ScriptCommand::Kind::Snap;
        const std::string_view path = Trim(rest_);
        if (path.empty()) return "\"snap\" needs the file to write";
        // Kept as the script's own bytes, with no UTF-8 check or conversion, as it names a file on
        // the host. Quotes would become part of the name.
        out_.path = std::string(path);
        return {};
    }

    // The program's device path, in double quotes when it holds blanks, then
    // its parameters: the rest of the line after one blank, exactly as written.
    std::string Start() {
        out_.kind = ScriptCommand::Kind::Start;
        std::string_view rest = rest_;
        while (!rest.empty() && IsBlank(rest.front())) rest.remove_prefix(1);
        std::string_view path;
        if (!rest.empty() && rest.front() == '"') {
            // There is no escape for a quote: the next one ends the path. From "\My App\a.exe" -x
            // the path is what lies between the quotes, and the rest is " -x" with its blank.
            const size_t close = rest.find('"', 1);
            if (close == std::string_view::npos) return "the program's path has no closing quote";
            path = rest.substr(1, close - 1);
            rest.remove_prefix(close + 1);
            if (!rest.empty() && !IsBlank(rest.front())) return "a blank must follow the program's quoted path";
        } else {
            size_t blank = 0;
            while (blank < rest.size() && !IsBlank(rest[blank])) ++blank;
            path = rest.substr(0, blank);
            rest.remove_prefix(blank);
        }
        // Catches both a bare "start" and an empty pair of quotes.
        if (path.empty()) return "\"start\" needs the program's device path";
        // Both branches leave `rest` empty or starting with a blank. Just that one goes, so
        // further blanks belong to the parameters.
        if (!rest.empty()) rest.remove_prefix(1);
        if (!IsValidUtf8(path) || !IsValidUtf8(rest)) return "the text is not valid UTF-8";
        out_.text = kernel::ToUtf16(path);
        out_.parameters = kernel::ToUtf16(rest);
        return {};
    }

    std::string Text(std::string_view text) {
        if (!IsValidUtf8(text)) return "the text is not valid UTF-8";
        out_.text = kernel::ToUtf16(text);
        return {};
    }

    static std::string Integer(std::string_view word, int& value) {
        // from_chars takes a minus sign but no plus sign and no leading blanks, and it needs no
        // terminating zero, which matters because the word is a view into the line. For "12x" it
        // stops at the x, so `end` falls short and the word is refused below.
        const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
        if (error == std::errc::result_out_of_range) return "number " + Quoted(word) + " is too large";
        if (error != std::errc() || end != word.data() + word.size()) return Quoted(word) + " is not a number";
        return {};
    }

    std::string_view command_;
    std::string_view rest_;
    ScriptCommand& out_;
};

}  // namespace

// Commands before a bad line are kept beside the error. StepScript looks at the error only once
// its commands have run out, so those would still be carried out before the script stops.
Script ParseScript(const std::string& text) {
    Script script;
    std::string_view remaining = text;
    // Blank lines and comments are counted too, because `continue` still runs the increment;
    // messages thus match the line numbers of an editor.
    for (int lineNumber = 1; !remaining.empty(); ++lineNumber) {
        const size_t newline = remaining.find('\n');
        std::string_view line = remaining.substr(0, newline);
        // The last line may lack its newline; then everything left is taken, as npos + 1 would
        // wrap to 0 and the loop would never end.
        remaining.remove_prefix(newline == std::string_view::npos ? remaining.size() : newline + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);  // written on Windows

        // Only the start is trimmed, since blanks at the end are part of what "type" types. A #
        // starts a comment only as the first character of a line: "tap 1 2 # x" fails for having
        // four words.
        line = TrimStart(line);
        if (line.empty() || line.front() == '#') continue;
        size_t commandEnd = 0;
        while (commandEnd < line.size() && !IsBlank(line[commandEnd])) ++commandEnd;

        ScriptCommand command;
        command.line = lineNumber;
        const std::string problem = LineParser(line.substr(0, commandEnd), line.substr(commandEnd), command).Parse();
        if (!problem.empty()) {
            script.error = ScriptError{lineNumber, "script line " + std::to_string(lineNumber) + ": " + problem};
            break;
        }
        script.commands.push_back(std::move(command));
    }
    return script;
}

// Failures come back as a script with an error and no commands. Its line is 0, which no real line
// has. An empty file is no failure and gives an empty script.
Script LoadScript(const std::string& path) {
    auto fail = [&path](const char* reason) {
        Script script;
        script.error = ScriptError{0, "cannot read script " + Quoted(path) + ": " + reason};
        return script;
    };
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file) return fail(std::strerror(errno));
    std::string text;
    char buffer[4096];
    size_t count;
    while ((count = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) text.append(buffer, count);
    // fread returns 0 at the end of the file and on an error alike. Without this test a script
    // read only in part would run as if it were whole.
    if (std::ferror(file.get())) return fail(std::strerror(errno));
    // The parser's views into `text` end with this call; the commands hold their own copies of
    // what they need.
    return ParseScript(text);
}

}  // namespace ppc::scripts
