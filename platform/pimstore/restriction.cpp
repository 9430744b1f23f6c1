/*
 * Turns the text of a restriction into an SQL condition by recursive descent, in one pass and
 * without a syntax tree. Expression, Conjunction and Operand call one another in order of
 * precedence and append to one shared condition as they read. Comparison adds a column, an
 * operator and a question mark, and puts the value in a list in the same order, so the question
 * marks and the values always match. The first failure stops the parse, and its message and
 * position are returned in place of a condition. Dates are read by a separate function, which can
 * also be called on its own.
 */
#include "pimstore/restriction.h"

#include "com/automation_date.h"
#include "kernel/unicode_text.h"
#include "pimstore/properties.h"

namespace ppc::pimstore {
namespace {

bool IsBlank(char16_t character) { return character == u' ' || character == u'\t' || character == u'\r' || character == u'\n'; }
bool IsDigit(char16_t character) { return character >= u'0' && character <= u'9'; }

// Made for one Run: the position, the comparison count, the condition and the error are not set
// back. It holds a view of the text, so the text must outlive it.
class Parser {
public:
    Parser(ItemKind kind, std::u16string_view text) : kind_(kind), text_(text) {}

    RestrictionResult Run() {
        RestrictionResult result;
        if (text_.size() > MaximumRestrictionLength) {
            result.error = "the restriction is longer than " + std::to_string(MaximumRestrictionLength) + " characters";
            return result;
        }
        // The comma skips trailing blanks before the test for the end. Without that test, a text
        // such as "[Oid] = 5 junk" would pass with its tail ignored.
        if (Expression(0) && (SkipBlanks(), position_ == text_.size() || Fail("unexpected text after the restriction"))) {
            result.valid = true;
            result.condition = std::move(condition_);
        } else {
            // position_ is where reading stopped, counted from 0; the message counts characters
            // from 1. The partly built condition stays behind in the parser.
            result.error = error_ + " at character " + std::to_string(position_ + 1);
        }
        return result;
    }

private:
    // Always false, so that a caller can report and give up in one return. Only the first message
    // is kept, as it is the one nearest the cause.
    bool Fail(std::string message) {
        if (error_.empty()) {
            error_ = std::move(message);
        }
        return false;
    }

    void SkipBlanks() {
        while (position_ < text_.size() && IsBlank(text_[position_])) {
            ++position_;
        }
    }

    // AND or OR as a whole word.
    bool Keyword(std::u16string_view word) {
        SkipBlanks();
        // position_ never goes past the end of the text, so this subtraction cannot wrap around.
        if (text_.size() - position_ < word.size()) {
            return false;
        }
        for (size_t index = 0; index < word.size(); ++index) {
            char16_t character = text_[position_ + index];
            // Folds ASCII letters only, so "and" and "And" match as well. The word passed in must
            // therefore be in capitals.
            if (character >= u'a' && character <= u'z') {
                character -= 32;
            }
            if (character != word[index]) {
                return false;
            }
        }
        const size_t after = position_ + word.size();
        // Without this check "ORDER" would be read as OR followed by "DER". An opening parenthesis
        // or bracket may follow directly, as in "AND[Oid] = 5", and so may the end of the text,
        // where the missing operand is then reported.
        if (after < text_.size() && !IsBlank(text_[after]) && text_[after] != u'(' && text_[after] != u'[') {
            return false;
        }
        position_ = after;
        return true;
    }

    // Reads conjunctions joined by OR. No parentheses are added for precedence, because AND binds
    // tighter than OR in SQL too: "a OR b AND c" keeps its meaning when it is written out in the
    // same order.
    bool Expression(int depth) {
        // The whole text is depth 0 and each open parenthesis adds one, so 32 nested ones are
        // accepted and the 33rd is refused. This bounds the recursion, and with it the stack that
        // a long run of parentheses can use.
        if (depth > MaximumNesting) {
            return Fail("parentheses nested deeper than " + std::to_string(MaximumNesting));
        }
        if (!Conjunction(depth)) {
            return false;
        }
        while (Keyword(u"OR")) {
            condition_.sql += " OR ";
            if (!Conjunction(depth)) {
                return false;
            }
        }
        return true;
    }

    bool Conjunction(int depth) {
        if (!Operand(depth)) {
            return false;
        }
        while (Keyword(u"AND")) {
            condition_.sql += " AND ";
            if (!Operand(depth)) {
                return false;
            }
        }
        return true;
    }

    bool Operand(int depth) {
        SkipBlanks();
        if (position_ < text_.size() && text_[position_] == u'(') {
            ++position_;
            condition_.sql += "(";
            if (!Expression(depth + 1)) {
                return false;
            }
            // The expression inside stops at the first thing it cannot join on, so anything but a
            // closing parenthesis here is an error.
            SkipBlanks();
            if (position_ >= text_.size() || text_[position_] != u')') {
                return Fail("a parenthesis is not closed");
            }
            ++position_;
            condition_.sql += ")";
            return true;
        }
        return Comparison();
    }

    bool Comparison() {
        // Counted over the whole text, not per parenthesis. Every comparison adds one bound value,
        // so this also limits the statement's parameters: the 129th comparison is refused.
        if (++comparisons_ > MaximumComparisons) {
            return Fail("more than " + std::to_string(MaximumComparisons) + " comparisons");
        }
        if (position_ >= text_.size() || text_[position_] != u'[') {
            return Fail("expected [Property]");
        }
        const size_t close = text_.find(u']', position_ + 1);
        if (close == std::u16string_view::npos) {
            return Fail("a property name is not closed with ]");
        }
        const std::u16string_view name = text_.substr(position_ + 1, close - position_ - 1);
        // The column name in the SQL comes from the property found here, not from the text, so an
        // unknown name has to end the parse.
        const auto property = FindProperty(kind_, name);
        if (!property) {
            return Fail("unknown property [" + kernel::ToUtf8(name) + "] for a " + std::string(KindName(kind_)));
        }
        position_ = close + 1;
        const char* comparison = Operator();
        if (comparison == nullptr) {
            return Fail("expected one of = <> < <= > >=");
        }
        SkipBlanks();
        BoundValue value;
        if (!Value(*property, value)) {
            return false;
        }
        // "[Oid] >= 5" becomes "(oid >= ?)" with 5 added to the values. The exact spacing and
        // parentheses matter to HoldsForEveryItem, which compares the finished text.
        condition_.sql += "(";
        condition_.sql += property->column;
        condition_.sql += comparison;
        condition_.sql += "?)";
        condition_.values.push_back(std::move(value));
        return true;
    }

    // Gives the operator's SQL with a space on either side, or null with only blanks skipped when
    // there is none.
    const char* Operator() {
        SkipBlanks();
        static constexpr struct {
            std::u16string_view text;
            const char* sql;
        } operators[] = {{u"<>", " <> "}, {u"<=", " <= "}, {u">=", " >= "}, {u"=", " = "}, {u"<", " < "}, {u">", " > "}};
        // The first match wins, so the two-character operators must stay ahead of the others;
        // otherwise "<=" would be read as "<" and leave "=" in front of the value.
        for (const auto& candidate : operators) {
            if (text_.substr(position_, candidate.text.size()) == candidate.text) {
                position_ += candidate.text.size();
                return candidate.sql;
            }
        }
        return nullptr;
    }

    // The property's type decides which form is accepted: quotes for texts and dates, bare digits
    // for numbers. Mixing them is an error, not a conversion.
    bool Value(const Property& property, BoundValue& value) {
        if (position_ < text_.size() && text_[position_] == u'"') {
            std::u16string quoted;
            if (!Quoted(quoted)) {
                return false;
            }
            if (property.type == ValueType::Text) {
                value = std::move(quoted);
                return true;
            }
            if (property.type == ValueType::Date) {
                const auto date = ParseRestrictionDate(quoted);
                if (!date) {
                    return Fail("a date must be written \"MM/DD/YYYY HH:MM\"");
                }
                value = *date;
                return true;
            }
            return Fail("[" + kernel::ToUtf8(property.name) + "] takes an unquoted number");
        }
        if (property.type != ValueType::Number) {
            return Fail("[" + kernel::ToUtf8(property.name) + "] takes a value in double quotes");
        }
        uint64_t number = 0;
        size_t digits = 0;
        while (position_ < text_.size() && IsDigit(text_[position_])) {
            number = number * 10 + (text_[position_] - u'0');
            ++position_;
            // Stopping at the eleventh digit keeps the sum far below the limit of 64 bits. Ten
            // digits can still be too large, such as 9999999999, which the check after the loop
            // catches.
            if (++digits > 10) {
                return Fail("a number is larger than 4294967295");
            }
        }
        if (digits == 0) {
            return Fail("expected a number");
        }
        if (number > UINT32_MAX) {
            return Fail("a number is larger than 4294967295");
        }
        value = int64_t(number);
        return true;
    }

    // Must be called with position_ on the opening quote. Two quotes in a row stand for one and do
    // not end the value, so "a""b" gives a"b.
    bool Quoted(std::u16string& out) {
        ++position_;
        while (position_ < text_.size()) {
            const char16_t character = text_[position_++];
            if (character != u'"') {
                out += character;
            } else if (position_ < text_.size() && text_[position_] == u'"') {
                out += u'"';
                ++position_;
            } else {
                return true;
            }
        }
        return Fail("a quoted value is not closed");
    }

    ItemKind kind_;
    std::u16string_view text_;
    size_t position_ = 0;
    size_t comparisons_ = 0;
    SqlCondition condition_;
    std::string error_;
};

// Reads exactly `count` digits.
bool Digits(std::u16string_view text, size_t& position, size_t count, int& value) {
    // On failure the position stays at the character that did not fit and the value holds only the
    // digits before it, so callers must not use either.
    value = 0;
    for (size_t index = 0; index < count; ++index, ++position) {
        if (position >= text.size() || !IsDigit(text[position])) {
            return false;
        }
        value = value * 10 + (text[position] - u'0');
    }
    return true;
}

bool Expect(std::u16string_view text, size_t& position, char16_t character) {
    if (position < text.size() && text[position] == character) {
        ++position;
        return true;
    }
    return false;
}

}  // namespace

// Takes fixed widths only: "03/05/2004" is read and "3/5/2004" is not. Without a time the date
// means midnight.
std::optional<double> ParseRestrictionDate(std::u16string_view text) {
    size_t position = 0;
    int month, day, year, hour = 0, minute = 0;
    if (!Digits(text, position, 2, month) || !Expect(text, position, u'/') || !Digits(text, position, 2, day) ||
        !Expect(text, position, u'/') || !Digits(text, position, 4, year)) {
        return std::nullopt;
    }
    // Anything after the year must be a complete time that ends the text, so a single trailing
    // blank is refused too.
    if (position < text.size()) {
        if (!Expect(text, position, u' ') || !Digits(text, position, 2, hour) || !Expect(text, position, u':') ||
            !Digits(text, position, 2, minute) || position != text.size()) {
            return std::nullopt;
        }
    }
    // The digits alone would let through 02/30 or 24:00; these are refused and not carried over
    // into the next day or month.
    if (!com::IsValidDate(year, month, day) || hour > 23 || minute > 59) {
        return std::nullopt;
    }
    return com::AutomationDate(year, month, day, hour, minute);
}

// Compares with the text exactly as Comparison writes it, so a change to the spacing there must be
// made here as well. The two values must be equal: "[Oid] <> 5 OR [Oid] = 5" holds for every item,
// while "[Oid] = 5 OR [Oid] <> 6" does not match item 6.
bool HoldsForEveryItem(const SqlCondition& condition) {
    return condition.values.size() == 2 && condition.values[0] == condition.values[1] &&
           (condition.sql == "(oid <> ?) OR (oid = ?)" || condition.sql == "(oid = ?) OR (oid <> ?)");
}

RestrictionResult ParseRestriction(ItemKind kind, std::u16string_view text) { return Parser(kind, text).Run(); }

}  // namespace ppc::pimstore
