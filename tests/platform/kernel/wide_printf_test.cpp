// The wsprintf family: conversions, and size limits that are never
// overstepped.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ce/wstring.h"
#include "kernel/unicode_text.h"

namespace {

// The tests format into local buffers and compare the text as UTF-8 together with the returned
// count. Where a size limit is at stake, the buffer is first filled with this guard unit, and a
// guard still in place just past the limit shows that nothing was written there.
constexpr char16_t kGuard = u'#';

std::string Utf8(const char16_t* text) { return ppc::kernel::ToUtf8(text); }

TEST(WidePrintfTest, FormatsConversions) {
    char16_t buffer[256];
    // The formatting call is an argument, so the buffer is filled before this body reads it. The
    // result counts UTF-16 units, not bytes: "\xC3\xA9nwh" has 5 bytes but a result of 4.
    const auto check = [&](int result, const char* expected) {
        EXPECT_EQ(Utf8(buffer), expected);
        EXPECT_EQ(result, static_cast<int>(wcslen(buffer)));
    };
    check(wsprintf(buffer, u"%s|%ls|%S|%hs", u"wide", u"long", "narrow", "half"), "wide|long|narrow|half");
    // A null text is printed as "(null)" in both the wide and the narrow form.
    check(wsprintf(buffer, u"%s|%S", static_cast<const char16_t*>(nullptr), static_cast<const char*>(nullptr)),
          "(null)|(null)");
    // Here %c and %lc take a wide character, %C and %hc a narrow one.
    check(wsprintf(buffer, u"%c%C%lc%hc", u'\u00E9', 'n', u'w', 'h'), "\xC3\xA9nwh");
    check(wsprintf(buffer, u"[%5s][%-5s][%.2s][%*s]", u"ab", u"ab", u"abcd", 3, u"x"), "[   ab][ab   ][ab][  x]");
    check(wsprintf(buffer, u"%d %i %u %x %X %o", -5, 7, 4000000000u, 255, 255, 8), "-5 7 4000000000 ff FF 10");
    // %hd and %hu keep the low 16 bits: 70000 - 65536 = 4464.
    check(wsprintf(buffer, u"%ld %lu %lx %hd %hu", -5L, 7UL, 0xABCUL, 70000, 70000), "-5 7 abc 4464 4464");
    check(wsprintf(buffer, u"%lld %llu %I64d", -5000000000LL, 18000000000000000000ULL, 6000000000LL),
          "-5000000000 18000000000000000000 6000000000");
    check(wsprintf(buffer, u"[%05d][%-4d][%+d][% d][%#x][%.3d][%*d][%-*d]", 42, 7, 3, 3, 255, 5, 4, 1, 3, 2),
          "[00042][7   ][+3][ 3][0xff][005][   1][2  ]");
    check(wsprintf(buffer, u"%f %.2f %e %g %8.3f", 1.5, 3.14159, 12345.0, 0.0001, -2.0),
          "1.500000 3.14 1.234500e+04 0.0001   -2.000");
    // An unknown conversion loses its percent sign and keeps its letter.
    check(wsprintf(buffer, u"100%% %y"), "100% y");
    // A negative width from an argument means left-aligned: width 4 and precision 1 turn "abc"
    // into "a" and three spaces.
    check(wsprintf(buffer, u"%*.*s|", -4, 1, u"abc"), "a   |");
}

// wsprintf's result, as UTF-8.
template <typename... Arguments>
std::string Formatted(const char16_t* format, Arguments... arguments) {
    // Large enough for the short results of the table below; the returned string outlives it.
    char16_t buffer[256];
    wsprintf(buffer, format, arguments...);
    return Utf8(buffer);
}

TEST(WidePrintfTest, FormatsExtremeNumbersWithAndWithoutFlags) {
    // The rows cover limits and flag rules. %lx takes 32 bits, so -1 gives eight f's. A repeated
    // flag counts once, '-' goes before '0', and a sign uses up one place of a zero-padded width:
    // -3 in width 5 is "-0003".
    const struct {
        std::string text;
        const char* expected;
    } cases[] = {
        {Formatted(u"%d|%d|%i", INT32_MIN, INT32_MAX, 0), "-2147483648|2147483647|0"},
        {Formatted(u"%u|%x|%X|%o", UINT32_MAX, UINT32_MAX, 0xABCDEFu, 8u), "4294967295|ffffffff|ABCDEF|10"},
        {Formatted(u"%lld|%llX|%I64u", INT64_MIN, UINT64_MAX, UINT64_MAX),
         "-9223372036854775808|FFFFFFFFFFFFFFFF|18446744073709551615"},
        {Formatted(u"%ld|%lx|%hd|%hx", -1L, -1L, -1, -1), "-1|ffffffff|-1|ffff"},
        {Formatted(u"%-+5d|%#X|%#o|% 05d", 7, 255u, 8u, -3), "+7   |0XFF|010|-0003"},
        {Formatted(u"%--5d|%00d|%++d", 7, 3, 3), "7    |3|+3"},
    };
    for (const auto& entry : cases) EXPECT_EQ(entry.text, entry.expected);
}

TEST(WidePrintfTest, TheBufferMayBeAnArgumentAndResultsMayBeLong) {
    char16_t buffer[2048] = u"abc";
    // The arguments must be read before the buffer is overwritten: writing "[" straight into it
    // would destroy the "a" still to be copied.
    EXPECT_EQ(wsprintf(buffer, u"[%s]%s", buffer, buffer), 8);
    EXPECT_EQ(Utf8(buffer), "[abc]abc");
    std::fill_n(buffer, 4, u'x');
    // The terminator cuts off what the first call left behind, so the argument is just four x.
    buffer[4] = 0;
    EXPECT_EQ(_snwprintf(buffer, 2047, u"%s-%s", buffer, buffer), 9);
    EXPECT_EQ(Utf8(buffer), "xxxx-xxxx");

    // Results beyond any short room: texts, padding and a wide number.
    const std::u16string half(400, u'h');
    EXPECT_EQ(swprintf(buffer, 2048, u"%s|%s", half.c_str(), half.c_str()), 801);
    EXPECT_EQ(std::u16string(buffer), half + u"|" + half);
    // The width covers the argument itself: 699 spaces and "e" make 700, and with the 400 before
    // them 1100.
    EXPECT_EQ(swprintf(buffer, 2048, u"%s%700s", half.c_str(), u"e"), 1100);
    EXPECT_EQ(std::u16string(buffer), half + std::u16string(699, u' ') + u"e");
    EXPECT_EQ(swprintf(buffer, 2048, u"%s%0600d", half.c_str(), 42), 1000);
    EXPECT_EQ(std::u16string(buffer), half + std::u16string(598, u'0') + u"42");
}

TEST(WidePrintfTest, WidthsFromArgumentsAreHeldLikeWrittenOnes) {
    // A width or precision of two thousand million would first build a text
    // of four gigabytes; both are held to 100000, as written ones are.
    char16_t buffer[8];
    // The padded number does not fit, so the result is -1 and the buffer keeps the first 7 units,
    // all padding, and a terminator.
    EXPECT_EQ(swprintf(buffer, 8, u"%*d", 2000000000, 5), -1);
    EXPECT_EQ(Utf8(buffer), "       ");
    EXPECT_EQ(swprintf(buffer, 8, u"%.*f", 2000000000, 1.0), -1);
    EXPECT_EQ(Utf8(buffer), "1.00000");
    // Room for the full 100000 units and the terminator, so the result shows the held width
    // itself.
    std::vector<char16_t> large(100010);
    EXPECT_EQ(swprintf(large.data(), large.size(), u"%*d", 2000000000, 5), 100000);
}

TEST(WidePrintfTest, WsprintfWritesAtMost1024Characters) {
    std::vector<char16_t> buffer(1100, kGuard);
    const std::u16string longText(2000, u'a');
    // The text is cut without an error: 1024 units fill indexes 0 to 1023, the terminator goes to
    // 1024, and index 1025 must still hold the guard.
    EXPECT_EQ(wsprintf(buffer.data(), u"%s", longText.c_str()), 1024);
    EXPECT_EQ(buffer[1023], u'a');
    EXPECT_EQ(buffer[1024], 0);
    EXPECT_EQ(buffer[1025], kGuard);
}

// The two forms differ at the limit. swprintf keeps the last unit for the terminator and fails if
// the text and terminator do not fit; _snwprintf may fill the whole size, leaves out the
// terminator then, and fails only if the text itself is longer. With size 4, "abcd" gives -1 and
// "abc" from the first, 4 and "abcd" from the second.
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
        // The result may have no terminator, so exactly the given size is copied and then cut at
        // the first zero, if there is one; otherwise the minimum picks the size.
        const std::u16string written(buffer, entry.size);
        EXPECT_EQ(ppc::kernel::ToUtf8(written.substr(0, std::min(written.find(u'\0'), entry.size))),
                  entry.snwprintfText);
        EXPECT_EQ(buffer[entry.size], kGuard);
    }
    char16_t untouched = kGuard;
    // With no room at all both fail and write nothing, not even a terminator.
    EXPECT_EQ(swprintf(&untouched, 0, u"x"), -1);
    EXPECT_EQ(_snwprintf(&untouched, 0, u"x"), -1);
    EXPECT_EQ(untouched, kGuard);
}

}  // namespace
