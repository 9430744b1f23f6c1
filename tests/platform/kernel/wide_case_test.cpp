// Case mapping follows Unicode's simple mapping for every BMP unit,
// whatever the host's locale.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "ce/wstring.h"

namespace {

TEST(WideCaseTest, MapsSingleUnits) {
    const struct {
        char16_t lower, upper;
    } pairs[] = {
        {u'a', u'A'}, {u'z', u'Z'}, {u'\u00E9', u'\u00C9'}, {u'\u00FF', u'\u0178'}, {u'\u0101', u'\u0100'},
        {u'\u03C3', u'\u03A3'}, {u'\u0436', u'\u0416'}, {u'\uFF41', u'\uFF21'}, {u'\u01C6', u'\u01C4'},
    };
    for (const auto& pair : pairs) {
        EXPECT_EQ(towupper(pair.lower), pair.upper) << std::hex << +pair.lower;
        EXPECT_EQ(towlower(pair.upper), pair.lower) << std::hex << +pair.upper;
    }
    // No simple mapping, or not a letter: unchanged.
    for (const char16_t unit : {u'\u00DF', u'1', u'@', u'[', u'\u00D7', char16_t{0xD800}, u'\uFFFF'}) {
        EXPECT_EQ(towupper(unit), unit) << std::hex << +unit;
        EXPECT_EQ(towlower(unit), unit) << std::hex << +unit;
    }
    EXPECT_EQ(towupper(u'\u03C2'), u'\u03A3');  // final sigma
    EXPECT_EQ(towlower(u'\u0130'), u'i');       // dotted capital I
    EXPECT_EQ(towupper(u'\u1F80'), u'\u1F88');  // with ypogegrammeni
}

TEST(WideCaseTest, IgnoresTheHostLocale) {
    const char* previous = std::setlocale(LC_ALL, nullptr);
    const std::string saved = previous != nullptr ? previous : "C";
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(towupper(u'\u00E9'), u'\u00C9');
    std::setlocale(LC_ALL, saved.c_str());
}

TEST(WideCaseTest, ComparesAndConvertsStrings) {
    EXPECT_EQ(_wcsicmp(u"Caf\u00E9", u"CAF\u00C9"), 0);
    EXPECT_LT(_wcsicmp(u"apple", u"BANANA"), 0);
    EXPECT_GT(_wcsicmp(u"b", u"A"), 0);
    EXPECT_LT(_wcsicmp(u"ab", u"ABC"), 0);
    EXPECT_EQ(_wcsnicmp(u"\u00E9t\u00E9 x", u"\u00C9T\u00C9 y", 4), 0);
    EXPECT_NE(_wcsnicmp(u"\u00E9t\u00E9 x", u"\u00C9T\u00C9 y", 5), 0);

    char16_t text[] = u"Stra\u00DFe \u00FF";
    EXPECT_EQ(std::u16string(_wcsupr(text)), u"STRA\u00DFE \u0178");
    EXPECT_EQ(std::u16string(_wcslwr(text)), u"stra\u00DFe \u00FF");
}

TEST(WideStringTest, CopiesAndSearchesWithinBounds) {
    char16_t buffer[8];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    wcsncpy(buffer, u"ab", 5);
    EXPECT_EQ(std::u16string(buffer, 8), std::u16string(u"ab\0\0\0###", 8));  // padded, nothing beyond
    wcsncat(buffer, u"cdef", 2);
    EXPECT_EQ(std::u16string(buffer), u"abcd");
    EXPECT_EQ(wcsstr(buffer, u"cd"), buffer + 2);
    EXPECT_EQ(wcsstr(buffer, u""), buffer);
    EXPECT_EQ(wcsstr(buffer, u"de"), nullptr);
    const char16_t* dotted = u"a.b.c";
    EXPECT_EQ(wcsrchr(dotted, u'.'), dotted + 3);
    EXPECT_EQ(wcschr(dotted, u'\0'), dotted + 5);
    EXPECT_LT(wcscmp(u"a", u"\u00E9"), 0);  // 16-bit units compare unsigned
    char16_t* copy = _wcsdup(u"dup");
    EXPECT_EQ(std::u16string(copy), u"dup");
    free(copy);
}

}  // namespace
