// IRecurrencePattern over an appointment's record. Reading a pattern of an
// appointment that does not recur gives the defaults; the first change makes
// it recur from its start.
#include "com/automation_date.h"
#include "pimstore/occurrence_times.h"
#include "pimstore/occurrences.h"
#include "pimstore/pim_item.h"
#include "pimstore/recurrence.h"
#include "pimstore/store_dates.h"
#include "pimstore/unknown_object.h"

namespace ppc::pimstore {
namespace {

// A thin view over the appointment's record rather than a copy of its pattern. Getters read
// through Current(), which never changes the record, and setters go through Writable(), which puts
// a recurrence there first if there is none. Each setter therefore has to check its argument
// before it calls Writable(), or a refused value would still turn a single appointment into a
// series.
class RecurrencePatternObject final : public UnknownObject<IRecurrencePattern, IID_IRecurrencePattern> {
public:
    // The reference taken here keeps the appointment alive for as long as the pattern object is;
    // the destructor gives it back.
    explicit RecurrencePatternObject(PimItem& appointment) : appointment_(appointment) { appointment_.AddRef(); }

    HRESULT get_RecurrenceType(long* type) override { return Get(type, long(Current().type)); }
    HRESULT put_RecurrenceType(long type) override {
        // The cast below takes any number, so the list of known types is what keeps other values
        // out of the record.
        if (type != olRecursDaily && type != olRecursWeekly && type != olRecursMonthly && type != olRecursMonthNth &&
            type != olRecursYearly && type != olRecursYearNth) {
            return E_INVALIDARG;
        }
        Writable().type = RecurrenceType(type);
        return S_OK;
    }
    HRESULT get_Interval(long* value) override { return Get(value, Current().interval); }
    HRESULT put_Interval(long value) override { return PutRanged(&Recurrence::interval, value, 1, 999); }
    HRESULT get_DayOfWeekMask(long* value) override { return Get(value, Current().dayOfWeekMask); }
    // A mask has one bit for each of seven days, so 127 is all of them. Zero is refused because a
    // pattern with an empty mask has no occurrences.
    HRESULT put_DayOfWeekMask(long value) override { return PutRanged(&Recurrence::dayOfWeekMask, value, 1, 127); }
    HRESULT get_DayOfMonth(long* value) override { return Get(value, Current().dayOfMonth); }
    HRESULT put_DayOfMonth(long value) override { return PutRanged(&Recurrence::dayOfMonth, value, 1, 31); }
    HRESULT get_MonthOfYear(long* value) override { return Get(value, Current().monthOfYear); }
    HRESULT put_MonthOfYear(long value) override { return PutRanged(&Recurrence::monthOfYear, value, 1, 12); }
    HRESULT get_Instance(long* value) override { return Get(value, Current().instance); }
    HRESULT put_Instance(long value) override { return PutRanged(&Recurrence::instance, value, 1, 5); }
    HRESULT get_Occurrences(long* value) override { return Get(value, Current().occurrences); }
    // A series ends by count or by date, not both. A count that is accepted drops the end date and
    // also clears the mark left by an end date refused earlier; a count out of range leaves the
    // existing end alone. Zero, which stands for no count, cannot be set here: put_PatternEndDate
    // and put_NoEndDate write it.
    HRESULT put_Occurrences(long value) override {
        const HRESULT result = PutRanged(&Recurrence::occurrences, value, 1, 999999);
        if (SUCCEEDED(result)) {
            Writable().patternEnd.reset();  // ends by count from now on
            appointment_.MarkRefused(PimItem::RefusedPatternEnd, false);
        }
        return result;
    }
    HRESULT get_PatternStartDate(DATE* date) override {
        if (date == nullptr) return E_POINTER;
        *date = Current().patternStart;
        return S_OK;
    }
    HRESULT put_PatternStartDate(DATE date) override {
        const bool kept = IsStoreDate(date);
        // The mark is set or cleared before the early return, so the appointment knows of a
        // refused start date even if the caller ignores the result, and a later good date takes
        // the mark away.
        appointment_.MarkRefused(PimItem::RefusedPatternStart, !kept);
        if (!kept) return E_INVALIDARG;
        Writable().patternStart = date;
        return S_OK;
    }
    HRESULT get_PatternEndDate(DATE* date) override {
        if (date == nullptr) return E_POINTER;
        *date = Current().patternEnd.value_or(POOM_NO_DATE);
        return S_OK;
    }
    // POOM_NO_DATE is accepted as a value of its own, meaning no end date, and is not put to the
    // store's range check.
    HRESULT put_PatternEndDate(DATE date) override {
        const bool kept = date == POOM_NO_DATE || IsStoreDate(date);
        appointment_.MarkRefused(PimItem::RefusedPatternEnd, !kept);
        if (!kept) return E_INVALIDARG;
        // Only the date goes; a count of occurrences stays, so a series that ends by count still
        // does.
        if (date == POOM_NO_DATE) {
            Writable().patternEnd.reset();
            return S_OK;
        }
        Writable().patternEnd = date;
        // A real end date replaces the count, the reverse of what put_Occurrences does.
        Writable().occurrences = 0;
        return S_OK;
    }
    // True only if neither way of ending is set. An appointment that does not recur answers from
    // its defaults.
    HRESULT get_NoEndDate(VARIANT_BOOL* noEnd) override {
        if (noEnd == nullptr) return E_POINTER;
        *noEnd = !Current().patternEnd && Current().occurrences == 0 ? VARIANT_TRUE : VARIANT_FALSE;
        return S_OK;
    }
    HRESULT put_NoEndDate(VARIANT_BOOL noEnd) override {
        // Any value but VARIANT_FALSE counts as true. VARIANT_FALSE changes nothing and does not
        // make the appointment recur, since it does not say where the series should end.
        if (noEnd != VARIANT_FALSE) {
            Writable().patternEnd.reset();
            Writable().occurrences = 0;
            appointment_.MarkRefused(PimItem::RefusedPatternEnd, false);
        }
        return S_OK;
    }

    // Finds the occurrence in two steps: the date is turned into the day the pattern gave the
    // occurrence, then that day is the key for its stored changes. Both are combined with the
    // series into a new item. An appointment without a recurrence or a start has no occurrences
    // and gives E_FAIL.
    HRESULT GetOccurrence(DATE date, IAppointment** occurrence) override {
        if (occurrence == nullptr) {
            return E_POINTER;
        }
        *occurrence = nullptr;
        const ItemRecord& series = appointment_.Record();
        if (!series.recurrence || !series.start) {
            return E_FAIL;
        }
        const auto& store = appointment_.SessionOf()->store;
        // The occurrence that starts on the date's calendar day, in the
        // device's zone; a changed one is found by the day its pattern
        // gave it.
        std::optional<DayOccurrence> found;
        ItemRecord stored;
        // If the store's copy cannot be read, the search goes on with the record as it is instead
        // of failing.
        if (!series.timeZone && series.oid != 0 && store && SUCCEEDED(store->Read(series.oid, stored))) {
            // Read by a walk, which leaves the zone out: the store's.
            ItemRecord zoned = series;
            // The zone goes into a copy, so looking up an occurrence leaves the appointment's own
            // record unchanged.
            zoned.timeZone = std::move(stored.timeZone);
            found = OccurrenceFallingOn(zoned, date);
        } else {
            found = OccurrenceFallingOn(series, date);
        }
        if (!found) {
            return E_FAIL;
        }
        // This can differ from the day asked for. If the occurrence of day 10 was moved to day 12,
        // asking for day 12 finds it with day 10, and its exception is stored under 10.
        const int64_t day = found->day;
        std::optional<OccurrenceException> exception;
        // A series that was not saved yet has no oid, so there are no stored changes to look for
        // and the occurrence is built from the pattern alone.
        if (series.oid != 0) {
            if (!store) {
                return E_UNEXPECTED;  // logged off
            }
            if (const HRESULT read = store->ReadException(series.oid, day, exception); FAILED(read)) {
                return read;
            }
        }
        ItemRecord record = OccurrenceRecord(series, day, found->start, exception ? &*exception : nullptr);
        auto* item = new PimItem(appointment_, day, std::move(record));
        *occurrence = static_cast<IAppointment*>(item);
        return S_OK;
    }

private:
    ~RecurrencePatternObject() { appointment_.Release(); }

    // Returns a copy, so that reading a property of a single appointment does not make it recur.
    Recurrence Current() const {
        const ItemRecord& record = appointment_.Record();
        if (record.recurrence) {
            return *record.recurrence;
        }
        return Defaults();
    }
    // Derives the pattern from the appointment's start, so that a series made by setting just one
    // property still falls on the day it began. A start on day of week 3, the 17th of May, gives
    // mask 1 << 3 = 8, day 17 and month 5. Without a start the date is 0; if a date cannot be
    // split into its parts, the fields keep the initial values of Recurrence.
    Recurrence Defaults() const {
        const ItemRecord& record = appointment_.Record();
        Recurrence pattern;
        pattern.patternStart = record.start.value_or(0);
        if (const auto start = com::CivilTimeOfDate(pattern.patternStart)) {
            pattern.dayOfWeekMask = 1 << start->dayOfWeek;
            pattern.dayOfMonth = start->day;
            pattern.monthOfYear = start->month;
            pattern.instance = 1;
        }
        return pattern;
    }
    // The reference points into the appointment's record, so what is assigned through it takes
    // effect at once. On the first change the defaults are stored whole, and the fields the caller
    // did not set then stay as they were derived at that moment.
    Recurrence& Writable() {
        ItemRecord& record = appointment_.Record();
        if (!record.recurrence) {
            record.recurrence = Defaults();
        }
        return *record.recurrence;
    }
    template <typename Value>
    static HRESULT Get(long* out, Value value) {
        if (out == nullptr) return E_POINTER;
        *out = long(value);
        return S_OK;
    }
    // The member pointer lets the numeric setters share one check. Both bounds are accepted
    // values, and the check also keeps the narrowing to int32_t from losing anything.
    HRESULT PutRanged(int32_t Recurrence::*field, long value, long lowest, long highest) {
        if (value < lowest || value > highest) {
            return E_INVALIDARG;
        }
        Writable().*field = int32_t(value);
        return S_OK;
    }

    PimItem& appointment_;
};

}  // namespace

// Every call makes a new object, but all of those for one appointment work on the same record, so
// a change made through one is seen through the others.
IRecurrencePattern* MakeRecurrencePattern(PimItem& appointment) { return new RecurrencePatternObject(appointment); }

}  // namespace ppc::pimstore
