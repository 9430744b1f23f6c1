// The wsprintf family: conversions, and size limits that are never
// overstepped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ce/wstring.h"
#include "kernel/unicode_text.h"

namespace {

constexpr char16_t kGuard = u'#';

std::string Utf8(const char16_t* text) { return ppc::kernel::ToUtf8(text); }

TEST(WidePrintfTest, FormatsConversions) {
    char16_t buffer[256];
    const auto check = [&](int result, const char* expected) {
        EXPECT_EQ(Utf8(buffer), expected);
        EXPECT_EQ(result, static_cast<int>(wcslen(buffer)));
    };
    check(wsprintf(buffer, u"%s|%ls|%S|%hs", u"wide", u"long", "narrow", "half"), "wide|long|narrow|half");
    check(wsprintf(buffer, u"%s|%S", static_cast<const char16_t*>(nullptr), static_cast<const char*>(nullptr)),
          "(null)|(null)");
    check(wsprintf(buffer, u"%c%C%lc%hc", u'\u00E9', 'n', u'w', 'h'), "\xC3\xA9nwh");
    check(wsprintf(buffer, u"[%5s][%-5s][%.2s][%*s]", u"ab", u"ab", u"abcd", 3, u"x"), "[   ab][ab   ][ab][  x]");
    check(wsprintf(buffer, u"%d %i %u %x %X %o", -5, 7, 4000000000u, 255, 255, 8), "-5 7 4000000000 ff FF 10");
    check(wsprintf(buffer, u"%ld %lu %lx %hd %hu", -5L, 7UL, 0xABCUL, 70000, 70000), "-5 7 abc 4464 4464");
    check(wsprintf(buffer, u"%lld %llu %I64d", -5000000000LL, 18000000000000000000ULL, 6000000000LL),
          "-5000000000 18000000000000000000 6000000000");
    check(wsprintf(buffer, u"[%05d][%-4d][%+d][% d][%#x][%.3d][%*d][%-*d]", 42, 7, 3, 3, 255, 5, 4, 1, 3, 2),
          "[00042][7   ][+3][ 3][0xff][005][   1][2  ]");
    check(wsprintf(buffer, u"%f %.2f %e %g %8.3f", 1.5, 3.14159, 12345.0, 0.0001, -2.0),
          "1.500000 3.14 1.234500e+04 0.0001   -2.000");
    check(wsprintf(buffer, u"100%% %y"), "100% y");
    check(wsprintf(buffer, u"%*.*s|", -4, 1, u"abc"), "a   |");
}

TEST(WidePrintfTest, WidthsFromArgumentsAreHeldLikeWrittenOnes) {
    // A width or precision of two thousand million would first build a text
    // of four gigabytes; both are held to 100000, as written ones are.
    char16_t buffer[8];
    EXPECT_EQ(swprintf(buffer, 8, u"%*d", 2000000000, 5), -1);
    EXPECT_EQ(Utf8(buffer), "       ");
    EXPECT_EQ(swprintf(buffer, 8, u"%.*f", 2000000000, 1.0), -1);
    EXPECT_EQ(Utf8(buffer), "1.00000");
    std::vector<char16_t> large(100010);
    EXPECT_EQ(swprintf(large.data(), large.size(), u"%*d", 2000000000, 5), 100000);
}

TEST(WidePrintfTest, WsprintfWritesAtMost1024Characters) {
    std::vector<char16_t> buffer(1100, kGuard);
    const std::u16string longText(2000, u'a');
    EXPECT_EQ(wsprintf(buffer.data(), u"%s", longText.c_str()), 1024);
    EXPECT_EQ(buffer[1023], u'a');
    EXPECT_EQ(buffer[1024], 0);
    EXPECT_EQ(buffer[1025], kGuard);
}

TEST(WidePrintfTest, SizedFormsNeverWritePastTheSize) {
    const struct {
        const char16_t* argument;
        size_t size;
        int swprintfResult;
        const char* swprintfText;
        int snwprintfResult;
        const char* snwprintfText;  // of the first min(size, length) units
    } cases[] = {
        {u"abc", 8, 3, "abc", 3, "abc"},
        {u"abcd", 4, -1, "abc", 4, "abcd"},  // exactly the size: no terminator
        {u"abcdef", 4, -1, "abc", -1, "abcd"},
        {u"abc", 1, -1, "", -1, "a"},
        {u"", 1, 0, "", 0, ""},
    };
    for (const auto& entry : cases) {
        char16_t buffer[16];
        std::fill(std::begin(buffer), std::end(buffer), kGuard);
        EXPECT_EQ(swprintf(buffer, entry.size, u"%s", entry.argument), entry.swprintfResult);
        EXPECT_EQ(Utf8(buffer), entry.swprintfText);
        EXPECT_EQ(buffer[entry.size], kGuard);

        std::fill(std::begin(buffer), std::end(buffer), kGuard);
        EXPECT_EQ(_snwprintf(buffer, entry.size, u"%s", entry.argument), entry.snwprintfResult);
        const std::u16string written(buffer, entry.size);
        EXPECT_EQ(ppc::kernel::ToUtf8(written.substr(0, std::min(written.find(u'\0'), entry.size))),
                  entry.snwprintfText);
        EXPECT_EQ(buffer[entry.size], kGuard);
    }
    char16_t untouched = kGuard;
    EXPECT_EQ(swprintf(&untouched, 0, u"x"), -1);
    EXPECT_EQ(_snwprintf(&untouched, 0, u"x"), -1);
    EXPECT_EQ(untouched, kGuard);
}

}  // namespace
