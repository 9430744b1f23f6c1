// Content lines read one after another: each comes out as it would alone,
// whatever the line before it held (a group, parameters, more values).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content_lines.h"
#include "text_source.h"

namespace ppc::pim::testing {
namespace {

// A line as text, every part of it, to compare two readings.
std::string Shown(const ContentLine& line) {
    std::string shown = std::to_string(line.line) + " [" + line.group + "] " + line.name;
    for (const ContentParameter& parameter : line.parameters) {
        shown += ";" + parameter.name + "=";
        for (const std::string& value : parameter.values) shown += "<" + value + ">";
    }
    return shown + ":" + line.value;
}

// Each line of `text` as ForEachContentLine hands it, copied, with `each`
// leaving the line as it was handed.
std::vector<std::string> ReadInTurn(const std::string& text) {
    TextOfBytes source(text);
    std::vector<std::string> lines;
    ForEachContentLine(source, true, [&](ContentLine& line, std::string_view) { lines.push_back(Shown(line)); });
    return lines;
}

TEST(ContentLines, EachLineReadsAsItWouldAloneWhateverTheLineBeforeHeld) {
    const struct {
        const char* what;
        std::vector<std::string> lines;
    } cases[] = {
        {"a group, then none", {"item1.TEL;TYPE=HOME:1", "TEL:2"}},
        {"parameters, then none", {"ADR;TYPE=HOME;LABEL=\"A, B\":;;x", "NOTE:plain"}},
        {"more parameters, then fewer", {"TEL;TYPE=HOME;X-A=1;X-B=2:1", "TEL;TYPE=WORK:2"}},
        {"more values, then fewer", {"TEL;TYPE=HOME,VOICE,PREF:1", "TEL;TYPE=CELL:2", "TEL;X=a,b:3"}},
        {"a bare 2.1 parameter, then a named one", {"TEL;HOME;QUOTED-PRINTABLE:1", "TEL;X-Y=z:2"}},
        {"an escaped value, then a plain one", {"X-A;X-Q=\"a^nb^^c\":1", "X-A;X-Q=plain:2"}},
        {"a long value, then a short one", {"NOTE:" + std::string(200, 'n'), "N:x"}},
        {"lower case, then upper", {"tel;type=home:1", "TEL;TYPE=WORK:2"}},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.what);
        std::string text;
        std::vector<std::string> alone;
        for (size_t index = 0; index < each.lines.size(); ++index) {
            text += each.lines[index] + "\r\n";
            // Alone, on the line number it has in the file.
            const std::vector<std::string> read = ReadInTurn(std::string(index, '\n') + each.lines[index] + "\r\n");
            ASSERT_EQ(read.size(), 1u);
            alone.push_back(read[0]);
        }
        EXPECT_EQ(ReadInTurn(text), alone);
    }
}

}  // namespace
}  // namespace ppc::pim::testing
