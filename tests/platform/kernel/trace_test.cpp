// Trace lines: quoting of texts, and whole lines from concurrent processes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <fstream>
#include <map>
#include <sstream>

#include "kernel/trace.h"
#include "kernel/unicode_text.h"
#include "probe.h"
#include "temporary_folder.h"

namespace {

// The first test checks quoting directly, in this process; the other two start probes that write
// to the file named by PPC_TRACE and then read that file back. A trace line from the probe's
// "trace" command holds the process, a running index and the text, which lets the reader tell
// apart lines that several processes wrote to one file at once.
TEST(TraceTest, QuotesTexts) {
    const struct {
        std::u16string_view text;
        const char* quoted;
    } cases[] = {
        {u"plain", "\"plain\""},
        {u"say \"hi\"", "\"say \\\"hi\\\"\""},
        {u"C:\\dir\\", "\"C:\\\\dir\\\\\""},
        {u"two\nlines\tand\r", "\"two\\nlines\\tand\\r\""},
        {u"bell\x07", "\"bell\\x07\""},
        {u"caf\u00E9 \U0001F600", "\"caf\xC3\xA9 \xF0\x9F\x98\x80\""},
        {u"", "\"\""},
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(ppc::kernel::TraceQuote(entry.text), entry.quoted);
        // The UTF-8 form of the same text must quote to the same result as the UTF-16 form.
        EXPECT_EQ(ppc::kernel::TraceQuote(ppc::kernel::ToUtf8(entry.text)), entry.quoted);
    }
}

TEST(TraceTest, LinesOfConcurrentProcessesNeverTear) {
    ppc::testing::TemporaryFolder folder;
    const auto trace = folder.path() / "trace.log";
    // Longer than a pipe buffer, so a torn write would show.
    const std::string text(6000, 'x');
    const int processes = 4;
    const int lines = 300;
    std::vector<ppc::testing::StartedProgram> children;
    for (int index = 0; index < processes; ++index) {
        children.push_back(
            ppc::testing::StartProbe({"trace", std::to_string(lines), text}, {{"PPC_TRACE", trace.string()}}));
    }
    // All children are started before the first wait, so their writing can overlap, and all have
    // ended before the file is read.
    for (ppc::testing::StartedProgram& child : children) ASSERT_EQ(child.Wait(), 0);
    std::ifstream stream(trace);
    // Keyed by the process field; a process seen for the first time starts at index 0.
    std::map<std::string, int> nextIndex;
    std::string line;
    int count = 0;
    while (std::getline(stream, line)) {
        std::istringstream fields(line);
        std::string process, rest;
        int index = -1;
        fields >> process >> index >> rest;
        ASSERT_EQ(rest, text) << "line " << count << " is torn";
        // The end is reached while reading the text itself only if nothing follows it, not even a
        // space.
        ASSERT_TRUE(fields.eof()) << "line " << count << " is torn";
        EXPECT_EQ(index, nextIndex[process]++);  // each process's lines in order
        ++count;
    }
    // Lines missing from the end of a process's run leave no gap in the indexes, so the total of 4
    // * 300 = 1200 is what shows them.
    EXPECT_EQ(count, processes * lines);
}

TEST(TraceTest, AWarningForACauseIsGivenOnceAndTraced) {
    ppc::testing::TemporaryFolder folder;
    const auto trace = folder.path() / "trace.log";
    const auto result = ppc::testing::RunProbe({"warn-once", "31", "the disk \"x\" is full"},
                                               {{"PPC_TRACE", trace.string()}});
    EXPECT_EQ(result.exitCode, 0);
    // Comparing the whole error text, not searching it, is what shows that the warning came once.
    // The trace below quotes the same text, while this output leaves it as it is.
    EXPECT_EQ(result.errors, "kernel_probe: the disk \"x\" is full\n");
    std::ifstream stream(trace);
    std::ostringstream lines;
    lines << stream.rdbuf();
    EXPECT_EQ(lines.str(), "warning \"the disk \\\"x\\\" is full\"\n");
}

}  // namespace
