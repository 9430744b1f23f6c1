// The contact field options and their registry values: defaults, the repair
// rule and the order of the record.
#include "../../../search/panel/contact_field_options.h"

#include "panel_device.h"

namespace ppc::testing {
namespace {

// The order is that of Members, because EachMemberReadsItsOwnValue pairs the two by index: entry 4
// goes with company.
const char16_t* const ValueNames[] = {u"SearchContactFirstName", u"SearchContactLastName",
                                      u"SearchContactHomePhoneNum", u"SearchContactMobileNum",
                                      u"SearchContactComapnyName", u"SearchContactEmailAddr"};

// The registry hands back raw bytes, so a DWORD is compared low byte first: 1 is 1, 0, 0, 0.
const std::vector<BYTE> StoredOne{1, 0, 0, 0};
const std::vector<BYTE> StoredZero{0, 0, 0, 0};

// Puts the record into one vector, so that a single comparison covers it and a failure prints all
// six members together.
std::vector<bool> Members(const ContactFieldOptions& options) {
    return {options.firstName, options.lastName, options.homePhone, options.mobilePhone, options.company, options.email};
}

using ContactFieldOptionsTest = PanelDevice;

TEST_F(ContactFieldOptionsTest, AFreshDeviceSearchesEveryFieldAndStoresSixDwordOnes) {
    // Nothing is stored beforehand, so creating the record is what has to write the six values
    // checked below.
    ContactFieldOptions options;
    EXPECT_EQ(Members(options), std::vector<bool>(6, true));
    for (const char16_t* name : ValueNames) {
        std::optional<StoredValue> value = Stored(name);
        ASSERT_TRUE(value) << "a value is missing";
        EXPECT_EQ(value->type, DWORD(REG_DWORD));
        EXPECT_EQ(value->data, StoredOne);
    }
}

// `reads` is the answer expected from the reader; typeAfter and dataAfter are what the registry
// should hold once that read is over, whether kept or rewritten.
struct RepairCase {
    const char* what;
    DWORD type;
    std::vector<BYTE> data;
    bool reads;
    DWORD typeAfter;
    std::vector<BYTE> dataAfter;
};

// PanelDevice already brings in the gtest Test base, so only the parameter interface is added;
// TestWithParam would bring a second one.
class RepairTest : public PanelDevice, public ::testing::WithParamInterface<RepairCase> {};

// The read is the only step between storing and looking again, so a changed value can come only
// from it. The email value stands in for the six here.
TEST_P(RepairTest, StoredValueReadsAndIsKeptOrRewritten) {
    const RepairCase& repair = GetParam();
    Store(u"SearchContactEmailAddr", repair.type, repair.data);
    EXPECT_EQ(ReadContactFieldOption(CONTACT_EMAIL), repair.reads);
    std::optional<StoredValue> after = Stored(u"SearchContactEmailAddr");
    ASSERT_TRUE(after);
    EXPECT_EQ(after->type, repair.typeAfter);
    EXPECT_EQ(after->data, repair.dataAfter);
}

// The rule behind the cases: a number of 0 or 1 stays exactly as stored, type included, while any
// other number, or data that does not fit, reads as true and is replaced by a DWORD of 1. The
// bytes 0, 0, 0, 0x80 are the number 0x80000000, which shows that the whole number counts and not
// just its low byte.
INSTANTIATE_TEST_SUITE_P(
    Values, RepairTest,
    ::testing::Values(
        RepairCase{"one", REG_DWORD, StoredOne, true, REG_DWORD, StoredOne},
        RepairCase{"zero stays", REG_DWORD, StoredZero, false, REG_DWORD, StoredZero},
        RepairCase{"two", REG_DWORD, {2, 0, 0, 0}, true, REG_DWORD, StoredOne},
        RepairCase{"minus one", REG_DWORD, {0xFF, 0xFF, 0xFF, 0xFF}, true, REG_DWORD, StoredOne},
        RepairCase{"high bit only", REG_DWORD, {0, 0, 0, 0x80}, true, REG_DWORD, StoredOne},
        // Longer than four bytes: the query does not fit, as for a missing value.
        RepairCase{"long string", REG_SZ, {u'o', 0, u'f', 0, u'f', 0, 0, 0}, true, REG_DWORD, StoredOne},
        // The reader does not look at the type: four bytes of 0 are 0.
        RepairCase{"binary zero", REG_BINARY, StoredZero, false, REG_BINARY, StoredZero},
        // Fewer than four bytes fill only the low bytes; the rest stay 0.
        RepairCase{"one byte", REG_BINARY, {1}, true, REG_BINARY, {1}},
        RepairCase{"one byte zero", REG_BINARY, {0}, false, REG_BINARY, {0}},
        RepairCase{"empty", REG_BINARY, {}, false, REG_BINARY, {}}),
    [](const ::testing::TestParamInfo<RepairCase>& info) {
        std::string name = info.param.what;
        // gtest accepts only letters, digits and underscores in these names, so "minus one"
        // becomes "minus_one". Two descriptions that differ only in such characters would clash.
        // The cast is needed because isalnum is undefined for negative values.
        for (char& c : name)
            if (!isalnum(static_cast<unsigned char>(c))) c = '_';
        return name;
    });

// Each member reads its own value: a 0 under one name turns off exactly the
// member of that name.
TEST_F(ContactFieldOptionsTest, EachMemberReadsItsOwnValue) {
    for (size_t field = 0; field < 6; ++field) {
        // All six are written in each round, which also sets the previous round's 0 back to 1. The
        // record is created afterwards, since it reads the registry at that moment.
        for (size_t other = 0; other < 6; ++other) StoreNumber(ValueNames[other], other == field ? 0 : 1);
        ContactFieldOptions options;
        std::vector<bool> expected(6, true);
        expected[field] = false;
        EXPECT_EQ(Members(options), expected) << "value " << field << " stored as 0";
    }
}

TEST_F(ContactFieldOptionsTest, LoadReadsTheRegistryAgainAndWriteStoresADword) {
    // Created before the two writes, so it holds the defaults and can show that a later write does
    // not reach it until LoadContactFieldOptions runs.
    ContactFieldOptions options;
    WriteContactFieldOption(CONTACT_COMPANY, 0);
    WriteContactFieldOption(CONTACT_FIRST_NAME, 0);
    EXPECT_TRUE(options.company) << "the record is a copy";
    LoadContactFieldOptions(&options);
    // Members 0 and 4, firstName and company, are the two written as 0. The parentheses keep the
    // macro from splitting the braced list at its commas.
    EXPECT_EQ(Members(options), (std::vector<bool>{false, true, true, true, false, true}));
    std::optional<StoredValue> company = Stored(u"SearchContactComapnyName");
    ASSERT_TRUE(company);
    EXPECT_EQ(company->type, DWORD(REG_DWORD));
    EXPECT_EQ(company->data, StoredZero);
}

// A size of 6 together with offsets 0 to 5 leaves no room for padding. Members of four bytes would
// give a size of 24 and fail here. No device is needed, hence the plain TEST.
TEST(ContactFieldOptionsLayout, SixOneByteMembersInOrder) {
    EXPECT_EQ(sizeof(ContactFieldOptions), 6u);
    EXPECT_EQ(offsetof(ContactFieldOptions, firstName), 0u);
    EXPECT_EQ(offsetof(ContactFieldOptions, lastName), 1u);
    EXPECT_EQ(offsetof(ContactFieldOptions, homePhone), 2u);
    EXPECT_EQ(offsetof(ContactFieldOptions, mobilePhone), 3u);
    EXPECT_EQ(offsetof(ContactFieldOptions, company), 4u);
    EXPECT_EQ(offsetof(ContactFieldOptions, email), 5u);
}

}  // namespace
}  // namespace ppc::testing
