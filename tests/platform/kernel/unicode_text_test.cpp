// UTF-16 <-> UTF-8: malformed input becomes U+FFFD, never lost neighbours.
#include <gtest/gtest.h>

#include "kernel/unicode_text.h"

namespace {

using ppc::kernel::ToUtf16;
using ppc::kernel::ToUtf8;

TEST(UnicodeTextTest, ConvertsBothWays) {
    const std::u16string text = u"A\u00E9\u20AC\U0001F600z";
    EXPECT_EQ(ToUtf8(text), "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z");
    EXPECT_EQ(ToUtf16(ToUtf8(text)), text);
}

TEST(UnicodeTextTest, LoneSurrogatesBecomeReplacementCharacters) {
    EXPECT_EQ(ToUtf8(std::u16string{u'a', 0xD800, u'b'}), "a\xEF\xBF\xBD" "b");
    EXPECT_EQ(ToUtf8(std::u16string{0xDC00, 0xD800}), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(UnicodeTextTest, InvalidUtf8BecomesReplacementCharacters) {
    const struct {
        std::string_view utf8;
        std::u16string_view utf16;
    } cases[] = {
        {"a\xFF" "b", u"a\uFFFDb"},
        {"\xC3", u"\uFFFD"},                  // cut short at the end
        {"\xC3" "a", u"\uFFFDa"},             // cut short before a character
        {"\xC0\xAF", u"\uFFFD\uFFFD"},        // overlong
        {"\xED\xA0\x80" "a", u"\uFFFDa"},  // an encoded surrogate
        {"\xF4\x90\x80\x80", u"\uFFFD"},  // beyond U+10FFFF
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(ToUtf16(entry.utf8), entry.utf16) << entry.utf8;
    }
}

}  // namespace
