// The restriction language: what it accepts, the SQL and values it gives,
// and that malformed or hostile texts are refused instead of matching more.
#include <gtest/gtest.h>

#include "kernel/unicode_text.h"
#include "pimstore/restriction.h"

namespace ppc::pimstore {
namespace {

// One accepted text and what it must turn into. The values stand in the order of the ? marks in
// sql, so the order in this list matters as much as the content.
struct ValidCase {
    ItemKind kind;
    std::u16string text;
    std::string sql;
    std::vector<BoundValue> values;
};

// Each comparison gets parentheses of its own, and those of the text are added around them:
// ((([Oid] > 5))) ends with four pairs. A date becomes a count of days, with the time as a
// fraction: 02/29/2024 09:30 is day 45351 plus 9.5 / 24. The cases also cover names and joining
// words in other letter case, and a doubled quote that stands for one.
TEST(Restriction, ValidTextsBecomeBoundConditions) {
    const ValidCase cases[] = {
        {ItemKind::Contact, u"[Oid] <> 0 OR [Oid] = 0", "(oid <> ?) OR (oid = ?)", {int64_t(0), int64_t(0)}},
        {ItemKind::Task, u"[Oid] = 4294967295", "(oid = ?)", {int64_t(4294967295)}},
        {ItemKind::Contact, u"[FirstName] = \"Zoë\"", "(first_name = ?)", {u"Zoë"}},
        {ItemKind::Contact, u"[lastname]=\"a\"\"b\"", "(last_name = ?)", {u"a\"b"}},
        {ItemKind::Appointment,
         u"[Start] >= \"02/29/2024 09:30\" AND ([Subject] <> \"x\" OR [Location] < \"y\")",
         "(start >= ?) AND ((subject <> ?) OR (location < ?))",
         {45351.0 + 9.5 / 24, u"x", u"y"}},
        {ItemKind::Task, u"  [DueDate] <= \"12/31/2024\"  and [Complete] = 1 ", "(due <= ?) AND (complete = ?)",
         {45657.0, int64_t(1)}},
        {ItemKind::Contact, u"((([Oid] > 5)))", "((((oid > ?))))", {int64_t(5)}},
        // SQL in a quoted value is only a value.
        {ItemKind::Contact, u"[FirstName] = \"x\"\" OR 1=1 --\"", "(first_name = ?)", {u"x\" OR 1=1 --"}},
        {ItemKind::Contact, u"[CompanyName] = \"'; DROP TABLE items; --\"", "(company = ?)", {u"'; DROP TABLE items; --"}},
    };
    for (const ValidCase& test : cases) {
        const RestrictionResult result = ParseRestriction(test.kind, test.text);
        ASSERT_TRUE(result.valid) << kernel::ToUtf8(test.text) << ": " << result.error;
        EXPECT_EQ(result.condition.sql, test.sql) << kernel::ToUtf8(test.text);
        // The loop below indexes the result by the expected count, so a shorter result has to end
        // the test here rather than be read past its end.
        ASSERT_EQ(result.condition.values.size(), test.values.size()) << kernel::ToUtf8(test.text);
        for (size_t index = 0; index < test.values.size(); ++index) {
            // A date with a time is a computed fraction and may differ in its last bits, so it is
            // compared within 1e-9 of a day, under a tenth of a millisecond. The type is asserted
            // first because std::get throws on another alternative. Other values are compared as
            // whole variants, so a number given as text fails too.
            if (const auto* date = std::get_if<double>(&test.values[index])) {
                ASSERT_TRUE(std::holds_alternative<double>(result.condition.values[index]));
                EXPECT_NEAR(std::get<double>(result.condition.values[index]), *date, 1e-9);
            } else {
                EXPECT_EQ(result.condition.values[index], test.values[index]) << kernel::ToUtf8(test.text) << " #" << index;
            }
        }
    }
}

// Only a pair that one oid or the other meets holds for every item; any
// other value, column, operator or joining tests each row.
TEST(Restriction, OnlyAnOidAndItsOppositeHoldForEveryItem) {
    // False means that the condition is not recognised as holding for every item, not that some
    // item fails it: [Oid] > 0 OR [Oid] = 0 is met by any oid from 0 up, yet is expected to be
    // false.
    const struct {
        std::u16string text;
        bool every;
    } cases[] = {
        {u"[Oid] <> 0 OR [Oid] = 0", true},
        {u"[Oid] = 7 OR [Oid] <> 7", true},
        {u"[Oid] <> 0 OR [Oid] = 1", false},
        {u"[Oid] <> 0 AND [Oid] = 0", false},
        {u"[Oid] <> 0", false},
        {u"[Oid] > 0 OR [Oid] = 0", false},
        {u"([Oid] <> 0 OR [Oid] = 0) AND [FirstName] = \"a\"", false},
        {u"[FirstName] <> \"a\" OR [FirstName] = \"a\"", false},  // a text may be NULL: then neither holds
    };
    for (const auto& test : cases) {
        const RestrictionResult result = ParseRestriction(ItemKind::Contact, test.text);
        ASSERT_TRUE(result.valid) << kernel::ToUtf8(test.text);
        EXPECT_EQ(HoldsForEveryItem(result.condition), test.every) << kernel::ToUtf8(test.text);
    }
}

// The kind is part of the case because it decides which properties exist: [Subject] is refused for
// a contact but accepted for an appointment.
struct RefusedCase {
    ItemKind kind;
    std::u16string text;
};

// Several cases sit just past a limit. 4294967296 is one more than the largest oid accepted above,
// 02/30 is no day and 24:00 no time. Three nested parentheses are accepted above, but 40 are
// refused although they balance. In the last case the comparison is well formed and leading spaces
// are allowed, so only the length can be the reason.
TEST(Restriction, MalformedUnknownAndHostileTextsAreRefused) {
    const RefusedCase cases[] = {
        {ItemKind::Contact, u""},
        {ItemKind::Contact, u"   "},
        {ItemKind::Contact, u"[Oid]"},
        {ItemKind::Contact, u"[Oid] ="},
        {ItemKind::Contact, u"[Oid] == 1"},
        {ItemKind::Contact, u"[Oid] = -1"},
        {ItemKind::Contact, u"[Oid] = 4294967296"},
        {ItemKind::Contact, u"[Oid] = 99999999999999999999999"},
        {ItemKind::Contact, u"[Oid] = \"1\""},
        {ItemKind::Contact, u"[FirstName] = Anna"},
        {ItemKind::Contact, u"[FirstName] = \"Anna"},
        {ItemKind::Contact, u"[FirstName = \"Anna\""},
        {ItemKind::Contact, u"FirstName = \"Anna\""},
        {ItemKind::Contact, u"[Subject] = \"x\""},       // not a contact's property
        {ItemKind::Task, u"[FirstName] = \"x\""},        // not a task's property
        {ItemKind::Appointment, u"[DueDate] = \"01/01/2024\""},
        {ItemKind::Contact, u"[Nonsense] = 1"},
        {ItemKind::Contact, u"[] = 1"},
        {ItemKind::Contact, u"]"},
        {ItemKind::Contact, u"[Oid] = 1 OR"},
        {ItemKind::Contact, u"[Oid] = 1 AND AND [Oid] = 2"},
        {ItemKind::Contact, u"OR [Oid] = 1"},
        {ItemKind::Contact, u"([Oid] = 1"},
        {ItemKind::Contact, u"[Oid] = 1)"},
        {ItemKind::Contact, u"(([Oid] = 1)"},
        {ItemKind::Contact, u"()"},
        {ItemKind::Contact, u"[Oid] = 1 [Oid] = 2"},
        {ItemKind::Contact, u"[Oid] = 1; DELETE FROM items"},
        {ItemKind::Contact, u"[Oid] = 1 OR 1=1"},
        {ItemKind::Contact, u"[FirstName] = \"x\" OR 1=1 --\""},
        {ItemKind::Contact, u"[Oid] = 1 -- comment"},
        {ItemKind::Contact, u"[first_name] = \"x\""},  // a column name is not a property
        {ItemKind::Contact, u"[Oid) = 1"},
        {ItemKind::Appointment, u"[Start] = \"2024-01-01\""},
        {ItemKind::Appointment, u"[Start] = \"02/30/2024 10:00\""},
        {ItemKind::Appointment, u"[Start] = \"01/01/2024 24:00\""},
        {ItemKind::Appointment, u"[Start] = 45000"},
        {ItemKind::Task, u"[Complete] = \"1\""},
        {ItemKind::Contact, std::u16string(40, u'(') + u"[Oid] = 1" + std::u16string(40, u')')},
        {ItemKind::Contact, std::u16string(MaximumRestrictionLength + 1, u' ') + u"[Oid] = 1"},
    };
    for (const RefusedCase& test : cases) {
        const RestrictionResult result = ParseRestriction(test.kind, test.text);
        // The SQL is printed on failure to show what a wrongly accepted text would have run.
        EXPECT_FALSE(result.valid) << kernel::ToUtf8(test.text) << " gave " << result.condition.sql;
        EXPECT_FALSE(result.error.empty()) << kernel::ToUtf8(test.text);
    }
}

TEST(Restriction, TooManyComparisonsAreRefused) {
    std::u16string text = u"[Oid] = 1";
    // The text starts with one comparison and the loop adds MaximumComparisons - 1 more, so it
    // holds exactly the maximum: with a limit of 3 the loop would add two. The next one is the
    // first too many. The full text also has to fit in MaximumRestrictionLength, or the first
    // expectation would fail for its length.
    for (size_t index = 1; index < MaximumComparisons; ++index) text += u" OR [Oid] = 1";
    EXPECT_TRUE(ParseRestriction(ItemKind::Contact, text).valid);
    text += u" OR [Oid] = 1";
    EXPECT_FALSE(ParseRestriction(ItemKind::Contact, text).valid);
}

}  // namespace
}  // namespace ppc::pimstore
