/*
 * Converts between a series with an exception and a single occurrence seen as an item.
 * OccurrenceRecord lays the exception over a copy of the series; ExceptionOf goes the other way,
 * gathering the occurrence's values and letting Simplified drop those equal to the series'. An
 * unset field therefore stands for the series' value, and a later change to the series shows
 * through it.
 */
#include "pimstore/occurrences.h"

#include <cmath>

#include "pimstore/occurrence_times.h"
#include "pimstore/recurrence.h"

namespace ppc::pimstore {
namespace {

// The series' length, which each plain occurrence has.
double LengthOf(const ItemRecord& series) { return series.end.value_or(*series.start) - *series.start; }

template <typename Value>
void KeepIfOwn(std::optional<Value>& own, const Value& seriesValue) {
    if (own && *own == seriesValue) own.reset();
}

}  // namespace

// Dates count days, so times 86400 they are seconds: 0.5 and 0.500000001 both round to 43200.
bool SameTime(double left, double right) { return std::llround(left * 86400) == std::llround(right * 86400); }

ItemRecord OccurrenceRecord(const ItemRecord& series, int64_t day, double start, const OccurrenceException* exception) {
    ItemRecord record = series;
    record.start = start;
    // LengthOf dereferences the series' start, hence the test; without one the occurrence has no
    // length.
    record.end = start + (series.start ? LengthOf(series) : 0);
    if (exception == nullptr || exception->originalDay != day) {
        return record;
    }
    // Start and end come from the exception unconditionally, while the fields below replace the
    // series' values only when set.
    record.start = exception->start;
    record.end = exception->end;
    if (exception->subject) record.Text(TextField::Subject) = *exception->subject;
    if (exception->location) record.Text(TextField::Location) = *exception->location;
    if (exception->body) record.Text(TextField::Body) = *exception->body;
    if (exception->reminderSet) record.reminderSet = *exception->reminderSet;
    if (exception->reminderMinutes) record.reminderMinutes = *exception->reminderMinutes;
    return record;
}

std::optional<OccurrenceException> ExceptionOf(const ItemRecord& series, int64_t day, const ItemRecord& occurrence) {
    if (!occurrence.start) {
        return std::nullopt;
    }
    OccurrenceException exception;
    exception.originalDay = day;
    exception.start = *occurrence.start;
    exception.end = occurrence.end.value_or(*occurrence.start);
    exception.subject = occurrence.Text(TextField::Subject);
    exception.location = occurrence.Text(TextField::Location);
    exception.body = occurrence.Text(TextField::Body);
    exception.reminderSet = occurrence.reminderSet;
    exception.reminderMinutes = occurrence.reminderMinutes;
    return Simplified(series, std::move(exception));
}

std::optional<OccurrenceException> Simplified(const ItemRecord& series, OccurrenceException exception) {
    KeepIfOwn(exception.subject, series.Text(TextField::Subject));
    KeepIfOwn(exception.location, series.Text(TextField::Location));
    KeepIfOwn(exception.body, series.Text(TextField::Body));
    KeepIfOwn(exception.reminderSet, series.reminderSet);
    KeepIfOwn(exception.reminderMinutes, series.reminderMinutes);
    // Looks at the reminder in effect, the exception's own or else the series'. With the series'
    // reminder on and the exception's off, 30 minutes of its own are dropped and only the "off" is
    // kept.
    if (!exception.reminderSet.value_or(series.reminderSet)) {
        exception.reminderMinutes.reset();  // no reminder: its minutes say nothing
    }
    const bool ownValues = exception.subject || exception.location || exception.body || exception.reminderSet ||
                           exception.reminderMinutes;
    // Without a pattern or a start there is no plain time to compare with, so the exception stays.
    if (ownValues || !series.recurrence || !series.start) {
        return exception;
    }
    // On a day the pattern does not make, dropping the exception would lose the occurrence
    // altogether.
    if (!PatternOccurrenceOn(*series.recurrence, *series.start, exception.originalDay)) {
        return exception;
    }
    // As the pattern makes it in the series' zone: a series read without
    // its zone (by a walk) is taken as floating here.
    const double plain = OccurrenceTimes(series).StartOn(exception.originalDay);
    // Both ends must match: a meeting that starts on time but runs longer is still a change.
    if (SameTime(exception.start, plain) && SameTime(exception.end, plain + LengthOf(series))) {
        return std::nullopt;
    }
    return exception;
}

}  // namespace ppc::pimstore
