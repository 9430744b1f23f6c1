// The restriction language of the object model's Find:
//
//   [Property] OP value, OP one of = <> < <= > >=, joined with AND and OR
//   (AND binds tighter), grouped with parentheses. Numbers are unquoted
//   decimal digits; texts and dates are in double quotes (a doubled quote
//   stands for one quote; dates as "MM/DD/YYYY" or "MM/DD/YYYY HH:MM").
//
// A restriction becomes an SQL condition over the items table whose column
// names come from the property table and whose values are all bound
// parameters, so no restriction text can change the statement.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "pimstore/item_record.h"

namespace ppc::pimstore {

using BoundValue = std::variant<int64_t, double, std::u16string>;

struct SqlCondition {
    std::string sql;                 // e.g. "(oid <> ?) OR (oid = ?)"
    std::vector<BoundValue> values;  // for the ?s, in order
};

struct RestrictionResult {
    bool valid = false;
    SqlCondition condition;
    std::string error;  // why it was refused, for diagnostics
};

// Longest restriction and deepest nesting accepted.
inline constexpr size_t MaximumRestrictionLength = 4096;
inline constexpr int MaximumNesting = 32;
inline constexpr size_t MaximumComparisons = 128;

RestrictionResult ParseRestriction(ItemKind kind, std::u16string_view text);

// Whether every item meets the condition whatever it holds: "[Oid] <> v OR
// [Oid] = v" (either way round), which programs write to walk every item.
// An oid is never NULL, so one of the two holds; a walk need not test it at
// every row.
bool HoldsForEveryItem(const SqlCondition& condition);

// "MM/DD/YYYY" or "MM/DD/YYYY HH:MM" as an automation date.
std::optional<double> ParseRestrictionDate(std::u16string_view text);

}  // namespace ppc::pimstore
