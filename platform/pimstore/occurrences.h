// An occurrence of a series as an item of its own: the series' values on
// that day with its exception applied, and the exception that a changed
// occurrence makes.
#pragma once

#include <cstdint>
#include <optional>

#include "pimstore/item_record.h"

namespace ppc::pimstore {

// The occurrence of `series` that falls on `day` and starts at `start` as
// the pattern has it: the series' values, its own start and end (the
// series' length), changed as `exception` says when it has one.
ItemRecord OccurrenceRecord(const ItemRecord& series, int64_t day, double start,
                            const OccurrenceException* exception);

// What `occurrence` (the series' occurrence on `day`, as changed) keeps of
// its own: its start and end, and each field whose value is not the
// series'. Nothing when it is the occurrence as the pattern makes it.
std::optional<OccurrenceException> ExceptionOf(const ItemRecord& series, int64_t day, const ItemRecord& occurrence);

// The same exception with the fields that hold the series' values dropped,
// so that one change is kept one way only; nothing when no change is left.
std::optional<OccurrenceException> Simplified(const ItemRecord& series, OccurrenceException exception);

// Two dates the same to the second: a date written in the editor and the
// same date computed from the pattern may differ in their last bits.
bool SameTime(double left, double right);

}  // namespace ppc::pimstore
