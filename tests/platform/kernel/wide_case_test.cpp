// Case mapping follows Unicode's simple mapping for every BMP unit,
// whatever the host's locale.
#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstring>
#include <memory>
#include <string>

#include "ce/wstring.h"
#include "kernel/unicode_text.h"

namespace {

using namespace std::literals;

TEST(WideCaseTest, MapsSingleUnits) {
    const struct {
        char16_t lower, upper;
    } pairs[] = {
        {u'a', u'A'}, {u'z', u'Z'}, {u'\u00E9', u'\u00C9'}, {u'\u00FF', u'\u0178'}, {u'\u0101', u'\u0100'},
        {u'\u03C3', u'\u03A3'}, {u'\u0436', u'\u0416'}, {u'\uFF41', u'\uFF21'}, {u'\u01C6', u'\u01C4'},
        // Across pages of 256 units, and in pages far apart.
        {u'\u0250', u'\u2C6F'}, {u'\u0561', u'\u0531'}, {u'\u2170', u'\u2160'}, {u'\u24D0', u'\u24B6'},
        {u'\uA641', u'\uA640'}, {u'\u0101', u'\u0100'},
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

// Texts are mapped several units at a time where they are ASCII: every unit,
// at every place among ASCII letters and others, maps as it does alone, and
// nothing past the text's terminator changes.
TEST(WideCaseTest, MapsEveryUnitWhereverItIsInAText) {
    std::u16string every;
    for (char32_t unit = 1; unit <= 0xFFFF; ++unit) {
        every.push_back(char16_t(unit));
        // Runs of ASCII of every length up to two blocks between the others.
        if (unit % 97 == 0) every.append(u"aZ@[`{zA09 mQ xY "sv.substr(0, unit % 17));
    }
    for (size_t offset = 0; offset < 9; ++offset) {
        const std::u16string text = every.substr(offset);
        std::u16string upper = text + u'\0' + u"tail", lower = upper;
        _wcsupr(upper.data());
        _wcslwr(lower.data());
        for (size_t index = 0; index < text.size(); ++index) {
            ASSERT_EQ(upper[index], towupper(text[index])) << std::hex << +text[index] << " at " << index;
            ASSERT_EQ(lower[index], towlower(text[index])) << std::hex << +text[index] << " at " << index;
        }
        EXPECT_EQ(upper.substr(text.size()), std::u16string(1, u'\0') + u"tail");
        EXPECT_EQ(lower.substr(text.size()), std::u16string(1, u'\0') + u"tail");
    }
}

// A text upper-cased once stays as it is when upper-cased again: the search
// upper-cases its query once for all the items it tests.
TEST(WideCaseTest, UpperCasingTwiceIsUpperCasingOnce) {
    for (char32_t unit = 1; unit <= 0xFFFF; ++unit) {
        const WCHAR upper = towupper(char16_t(unit));
        ASSERT_EQ(towupper(upper), upper) << std::hex << +unit;
    }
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

    const struct {
        const char16_t* text;
        const char16_t* part;
        int at;  // -1: not found
    } searches[] = {
        {u"aaab", u"aab", 1}, {u"abab", u"bab", 1}, {u"ab", u"abc", -1}, {u"", u"a", -1},
        {u"", u"", 0},        {u"xyz", u"z", 2},    {u"xyz", u"xz", -1},
    };
    for (const auto& search : searches) {
        const char16_t* found = wcsstr(search.text, search.part);
        EXPECT_EQ(found ? int(found - search.text) : -1, search.at) << ppc::kernel::ToUtf8(search.text);
    }
}

// Every start and length around the host's blocks of 8 and 16 units, and
// texts whose last unit ends a readable page.
TEST(WideStringTest, MeasuresAndCopiesAtEveryPlace) {
    alignas(64) char16_t text[128];
    alignas(64) char16_t copy[128];
    for (size_t start = 0; start < 17; ++start) {
        for (size_t length = 0; length < 40; ++length) {
            std::fill(std::begin(text), std::end(text), u'x');
            text[start + length] = 0;
            ASSERT_EQ(wcslen(text + start), length) << start;
            for (const size_t count : {size_t(0), length / 2, length, length + 1, length + 9}) {
                std::fill(std::begin(copy), std::end(copy), u'#');
                wcsncpy(copy, text + start, count);
                const size_t copied = std::min(count, length);
                ASSERT_EQ(std::u16string(copy, copied), std::u16string(copied, u'x')) << start << " " << count;
                ASSERT_EQ(std::u16string(copy + copied, count - copied), std::u16string(count - copied, u'\0'));
                ASSERT_EQ(copy[count], u'#');
            }
        }
    }
    // A unit that starts at an odd address.
    alignas(16) char bytes[64] = {};
    for (int index = 1; index < 21; ++index) bytes[index] = 'a';
    char16_t* odd = reinterpret_cast<char16_t*>(bytes + 1);
    EXPECT_EQ(wcslen(odd), 10u);

    // Nothing past the last unit is read: the next page cannot be.
    const long page = sysconf(_SC_PAGESIZE);
    void* pages = mmap(nullptr, size_t(page) * 2, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(pages, MAP_FAILED);
    ASSERT_EQ(mprotect(static_cast<char*>(pages) + page, size_t(page), PROT_NONE), 0);
    auto* end = reinterpret_cast<char16_t*>(static_cast<char*>(pages) + page);
    for (size_t length = 1; length < 20; ++length) {
        std::fill(end - length, end, u'y');
        end[-1] = 0;
        EXPECT_EQ(wcslen(end - length), length - 1);
        end[-1] = u'y';
        wcsncpy(copy, end - length, length);  // no terminator within the count
        EXPECT_EQ(std::u16string(copy, length), std::u16string(length, u'y'));
    }
    munmap(pages, size_t(page) * 2);
}

// A search looks for the part's first unit several units at a time: every
// start of the text and place of the part around the host's blocks, a text
// ending at a readable page's end, and one at an odd address.
TEST(WideStringTest, SearchesFromEveryPlace) {
    alignas(64) char16_t text[128];
    for (size_t start = 0; start < 17; ++start) {
        for (size_t length = 0; length < 40; ++length) {
            std::fill(std::begin(text), std::end(text), u'x');
            text[start + length] = 0;
            text[start + length + 1] = u'q';  // past the terminator: never found
            ASSERT_EQ(wcsstr(text + start, u"q"), nullptr) << start << " " << length;
            for (size_t at = 0; at + 1 < length; ++at) {
                text[start + at] = u'q';
                text[start + at + 1] = u'r';
                ASSERT_EQ(wcsstr(text + start, u"qr"), text + start + at) << start << " " << length << " " << at;
                ASSERT_EQ(wcsstr(text + start, u"qrx"), at + 2 < length ? text + start + at : nullptr);
                text[start + at] = text[start + at + 1] = u'x';
            }
        }
    }
    const long page = sysconf(_SC_PAGESIZE);
    void* pages = mmap(nullptr, size_t(page) * 2, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    ASSERT_NE(pages, MAP_FAILED);
    ASSERT_EQ(mprotect(static_cast<char*>(pages) + page, size_t(page), PROT_NONE), 0);
    auto* end = reinterpret_cast<char16_t*>(static_cast<char*>(pages) + page);
    for (size_t length = 1; length < 20; ++length) {
        std::fill(end - length, end, u'y');
        end[-1] = 0;
        EXPECT_EQ(wcsstr(end - length, u"z"), nullptr);
        EXPECT_EQ(wcsstr(end - length, u"y"), length > 1 ? end - length : nullptr);
    }
    munmap(pages, size_t(page) * 2);
    alignas(16) char bytes[64] = {};
    for (int index = 1; index < 21; ++index) bytes[index] = 'a';
    bytes[15] = 'b';  // in the eighth unit from the odd start
    const auto* odd = reinterpret_cast<const char16_t*>(bytes + 1);
    char16_t wanted[2] = {};
    std::memcpy(wanted, bytes + 15, 2);
    EXPECT_EQ(wcsstr(odd, wanted), odd + 7);
    EXPECT_EQ(wcsstr(odd, u"z"), nullptr);
}

// A text without its terminator is the caller's fault: a build with the
// address sanitizer must still catch the read past it, fast paths or not.
TEST(WideStringDeathTest, AReadPastAnUnterminatedTextIsCaughtUnderAddressSanitizer) {
#if defined(__SANITIZE_ADDRESS__)
    auto text = std::make_unique<char16_t[]>(5);
    std::fill(text.get(), text.get() + 5, u'z');
    EXPECT_DEATH(static_cast<void>(wcslen(text.get()) + 1), "AddressSanitizer");
    char16_t copy[16] = {};
    EXPECT_DEATH(wcsncpy(copy, text.get(), 16), "AddressSanitizer");
#else
    GTEST_SKIP() << "only a build with the address sanitizer can tell";
#endif
}

}  // namespace
