// GetDateFormat: pictures, the user's pictures in the registry, and the
// platform's error rules.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "ce/kernel.h"
#include "ce/registry.h"
#include "kernel/clock.h"
#include "kernel/device_root.h"
#include "kernel/unicode_text.h"
#include "temporary_folder.h"

namespace {

// Drives GetDateFormat through a fixture that points the kernel at a temporary device root, so
// each test starts without pictures of the user's and writes the ones it needs. Format turns a
// call into one string, the date or "error N", which lets a table compare either with plain text.
// SetUserPicture writes the registry values the function consults for the user locale, and one
// test changes the registry's file behind the registry functions. Checks of an untouched or a
// short buffer call GetDateFormat directly, because Format hides the buffer.
constexpr DWORD kErrorInvalidFlags = 1004;
// Added to a date flag, it makes a user-locale call give the locale's own picture even while the
// user has set one.
constexpr DWORD kLocaleNoUserOverride = 0x80000000;

// Tuesday 5 March 2024, 14:07:09.
constexpr SYSTEMTIME kDate{2024, 3, 0, 5, 14, 7, 9, 0};

class DateFormatTest : public ::testing::Test {
protected:
    // gtest builds a new fixture for each test, so folder_ is a new folder too and a picture set
    // by one test cannot reach the next.
    void SetUp() override { ppc::kernel::SetDeviceRoot(folder_.path()); }

    static std::string Format(LCID locale, DWORD flags, const SYSTEMTIME* date, const char16_t* picture) {
        char16_t buffer[128];
        const int count = GetDateFormat(locale, flags, date, picture, buffer, 128);
        // Zero can only be a failure: even the empty picture counts 1, for its terminator, so an
        // empty result and an error stay distinct.
        if (count == 0) {
            return "error " + std::to_string(GetLastError());
        }
        // A wrong count is recorded but does not stop the helper, so the caller still compares the
        // text.
        EXPECT_EQ(static_cast<size_t>(count), std::char_traits<char16_t>::length(buffer) + 1);
        return ppc::kernel::ToUtf8(buffer);
    }

    // Creates the key on first use and opens it afterwards, so a second call replaces the value. A
    // failed ASSERT leaves only this helper; the calling test runs on.
    static void SetUserPicture(const char16_t* name, std::u16string_view picture) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, u"Control Panel\\International", 0, nullptr, 0, 0, nullptr, &key,
                                 nullptr),
                  ERROR_SUCCESS);
        // A view need not end in a terminator, and the registry value is written with one, hence
        // the copy.
        const std::u16string text(picture);
        // The size is in bytes and includes the terminator: u"dd/MM/yy" has 8 characters, so (8 +
        // 1) * 2 = 18.
        RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                      static_cast<DWORD>((text.size() + 1) * sizeof(char16_t)));
        RegCloseKey(key);
    }

    ppc::testing::TemporaryFolder folder_;
};

// The weekday field of kDate is 0, which stands for Sunday, yet "Tue" is expected: the name must
// come from year, month and day. The table also fixes that a run of five d's reads like four, that
// a doubled quote gives one quote inside or outside a literal, and that an unclosed literal runs
// to the end.
TEST_F(DateFormatTest, FormatsPictures) {
    const struct {
        const char16_t* picture;
        const char* expected;
    } cases[] = {
        {u"d dd ddd dddd", "5 05 Tue Tuesday"},
        {u"ddddd", "Tuesday"},
        {u"M MM MMM MMMM", "3 03 Mar March"},
        {u"y yy yyy yyyy", "24 24 2024 2024"},
        {u"g gg", "A.D. A.D."},
        {u"'day' d 'of' MMMM", "day 5 of March"},
        {u"'it''s' yyyy''", "it's 2024'"},
        {u"dd.MM.yyyy hh:mm", "05.03.2024 hh:mm"},  // time letters are not date fields
        {u"'unterminated d", "unterminated d"},
        {u"", ""},
    };
    for (const auto& entry : cases) {
        EXPECT_EQ(Format(LOCALE_USER_DEFAULT, 0, &kDate, entry.picture), entry.expected)
            << ppc::kernel::ToUtf8(entry.picture);
    }
    // For 2024 both y and yy give 24; only a year ending below ten tells them apart, here 9 and
    // 09.
    const SYSTEMTIME early{2009, 1, 0, 9, 0, 0, 0, 0};
    EXPECT_EQ(Format(0x0409, 0, &early, u"y/yy"), "9/09");
}

TEST_F(DateFormatTest, UsesTheLocaleDatesOfUnitedStatesEnglish) {
    for (const LCID locale : {LOCALE_USER_DEFAULT, LOCALE_SYSTEM_DEFAULT, 0x0409}) {
        EXPECT_EQ(Format(locale, DATE_SHORTDATE, &kDate, nullptr), "3/5/2024");
        // With neither a flag nor a picture the short date is used.
        EXPECT_EQ(Format(locale, 0, &kDate, nullptr), "3/5/2024");
        EXPECT_EQ(Format(locale, DATE_LONGDATE, &kDate, nullptr), "Tuesday, March 05, 2024");
    }
}

TEST_F(DateFormatTest, TheUsersPicturesWinForTheUserLocale) {
    SetUserPicture(u"sShortDate", u"dd/MM/yy");
    SetUserPicture(u"sLongDate", u"d MMMM yyyy");
    EXPECT_EQ(Format(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &kDate, nullptr), "05/03/24");
    EXPECT_EQ(Format(LOCALE_USER_DEFAULT, DATE_LONGDATE, &kDate, nullptr), "5 March 2024");
    EXPECT_EQ(Format(LOCALE_USER_DEFAULT, DATE_LONGDATE | kLocaleNoUserOverride, &kDate, nullptr),
              "Tuesday, March 05, 2024");
    // The user's pictures belong to LOCALE_USER_DEFAULT alone; naming the same language by its
    // number, 0x0409, does not bring them in.
    EXPECT_EQ(Format(LOCALE_SYSTEM_DEFAULT, DATE_SHORTDATE, &kDate, nullptr), "3/5/2024");
    EXPECT_EQ(Format(0x0409, DATE_SHORTDATE, &kDate, nullptr), "3/5/2024");
    // A picture given by the caller still wins over the user's.
    EXPECT_EQ(Format(LOCALE_USER_DEFAULT, 0, &kDate, u"yyyy"), "2024");
    // An empty setting is no setting.
    SetUserPicture(u"sShortDate", u"");
    EXPECT_EQ(Format(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &kDate, nullptr), "3/5/2024");
}

// A picture remembered from an earlier call must not outlive a change, whether it comes through
// the registry functions or through a replaced file.
TEST_F(DateFormatTest, TheUsersPictureIsReadAgainOnceChanged) {
    SetUserPicture(u"sShortDate", u"dd/MM/yy");
    EXPECT_EQ(Format(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &kDate, nullptr), "05/03/24");
    SetUserPicture(u"sShortDate", u"yy-MM-dd");
    EXPECT_EQ(Format(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &kDate, nullptr), "24-03-05");

    // Changed by hand in the file, as another program or a person would.
    const std::filesystem::path file = folder_.path() / "registry.reg";
    std::string bytes;
    {
        // The block closes the input stream before the file is replaced.
        std::ifstream in(file, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Both pictures have eight characters, so the swap exchanges 16 bytes for 16 and nothing else
    // in the file moves.
    const std::u16string old = u"yy-MM-dd", changed = u"MM.dd.yy";
    // The file is searched as raw bytes, so the picture is viewed as the bytes of its UTF-16
    // units, two for each character.
    const std::string oldBytes(reinterpret_cast<const char*>(old.data()), old.size() * 2);
    const size_t at = bytes.find(oldBytes);
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at, oldBytes.size(), reinterpret_cast<const char*>(changed.data()), changed.size() * 2);
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // new file before the rename puts it in place whole.
    std::ofstream(folder_.path() / "registry.new", std::ios::binary) << bytes;
    std::filesystem::rename(folder_.path() / "registry.new", file);
    EXPECT_EQ(Format(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &kDate, nullptr), "03.05.24");

    // Only a text is a picture; the key gone, the locale's own.
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, u"Control Panel\\International", 0, 0, &key), ERROR_SUCCESS);
    const DWORD number = 7;
    RegSetValueEx(key, u"sShortDate", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
    RegCloseKey(key);
    EXPECT_EQ(Format(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &kDate, nullptr), "3/5/2024");
    // A text picture is set again first; otherwise the number left in the value would already give
    // the locale's date and the deletion would prove nothing.
    SetUserPicture(u"sShortDate", u"dd/MM/yy");
    RegDeleteKey(HKEY_CURRENT_USER, u"Control Panel\\International");
    EXPECT_EQ(Format(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &kDate, nullptr), "3/5/2024");
}

TEST_F(DateFormatTest, RefusesBadRequests) {
    const SYSTEMTIME monthZero{2024, 0, 0, 5, 0, 0, 0, 0};
    const SYSTEMTIME day32{2024, 1, 0, 32, 0, 0, 0, 0};
    const SYSTEMTIME february30{2024, 2, 0, 30, 0, 0, 0, 0};
    const SYSTEMTIME notLeap{2023, 2, 0, 29, 0, 0, 0, 0};
    // Paired below with the picture "d", which shows no month: the whole date is checked, not just
    // the fields the picture uses.
    const SYSTEMTIME month13{2024, 13, 0, 1, 0, 0, 0, 0};
    const struct {
        const char* what;
        DWORD flags;
        const SYSTEMTIME* date;
        const char16_t* picture;
        DWORD error;
    } cases[] = {
        {"picture with flags", DATE_SHORTDATE, &kDate, u"d", kErrorInvalidFlags},
        {"short and long", DATE_SHORTDATE | DATE_LONGDATE, &kDate, nullptr, kErrorInvalidFlags},
        {"unknown flag", 0x4000, &kDate, nullptr, kErrorInvalidFlags},
        {"month 0", 0, &monthZero, nullptr, ERROR_INVALID_PARAMETER},
        {"day 32", 0, &day32, nullptr, ERROR_INVALID_PARAMETER},
        {"30 February", 0, &february30, nullptr, ERROR_INVALID_PARAMETER},
        {"29 February 2023", 0, &notLeap, nullptr, ERROR_INVALID_PARAMETER},
        {"month 13", 0, &month13, u"d", ERROR_INVALID_PARAMETER},
    };
    for (const auto& entry : cases) {
        // Cleared for each case, so that a code left by the case before cannot pass for this
        // one's.
        SetLastError(ERROR_SUCCESS);
        // The mark in the first place shows that a refused call writes no text and no terminator
        // there.
        char16_t buffer[32] = {u'#'};
        EXPECT_EQ(GetDateFormat(LOCALE_USER_DEFAULT, entry.flags, entry.date, entry.picture, buffer, 32), 0)
            << entry.what;
        EXPECT_EQ(GetLastError(), entry.error) << entry.what;
        EXPECT_EQ(buffer[0], u'#') << entry.what;
    }
}

TEST_F(DateFormatTest, CountsWithTheTerminatorAndNeverWritesPastTheBuffer) {
    // "3/5/2024" is 8 characters, 9 with the terminator.
    EXPECT_EQ(GetDateFormat(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &kDate, nullptr, nullptr, 0), 9);
    char16_t buffer[12];
    std::fill(std::begin(buffer), std::end(buffer), u'#');
    // A size of 0 asks for the count even when a buffer is given.
    EXPECT_EQ(GetDateFormat(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &kDate, nullptr, buffer, 0), 9);
    EXPECT_EQ(buffer[0], u'#');  // size 0 writes nothing

    SetLastError(ERROR_SUCCESS);
    // Eight places hold the text but not its terminator, so the call fails instead of cutting the
    // date short.
    EXPECT_EQ(GetDateFormat(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &kDate, nullptr, buffer, 8), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
    // Index 8 is the first place beyond the size passed.
    EXPECT_EQ(buffer[8], u'#');

    EXPECT_EQ(GetDateFormat(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &kDate, nullptr, buffer, 9), 9);
    EXPECT_EQ(std::u16string(buffer), u"3/5/2024");
    // A size of 9 allows indexes 0 to 8; the tenth place must keep its mark.
    EXPECT_EQ(buffer[9], u'#');
}

TEST_F(DateFormatTest, NoDateMeansTheDeviceClock) {
    // The third value is the day of the month here, not a weekday as in SYSTEMTIME: the 7 comes
    // back as "December 07".
    ppc::kernel::SetLocalNow({2031, 12, 7, 10, 30, 0, 0, 0});
    EXPECT_EQ(Format(LOCALE_USER_DEFAULT, DATE_LONGDATE, nullptr, nullptr), "Sunday, December 07, 2031");
}

TEST_F(DateFormatTest, OtherLocalesAreNotImplemented) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Format(0x0407, 0, &kDate, nullptr), "error " + std::to_string(ERROR_CALL_NOT_IMPLEMENTED));
    // Taking the captured text also ends the capture. The refusal must name the function there,
    // besides setting the error code.
    EXPECT_NE(::testing::internal::GetCapturedStderr().find("GetDateFormat"), std::string::npos);
}

}  // namespace
