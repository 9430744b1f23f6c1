#include "agenda_command.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <tuple>

#include "com/automation_date.h"
#include "command_line.h"
#include "item_text.h"
#include "pimstore/recurrence.h"
#include "store_access.h"

namespace ppc::pim {
namespace {

using pimstore::ItemKind;
using pimstore::ItemRecord;

// Ten years of days: enough for any agenda, and a bound on the work a
// recurring appointment costs.
constexpr double LongestRange = 3660;

struct Entry {
    double date;
    uint32_t oid;
    ItemKind kind;
    std::string text;
};

}  // namespace

int Agenda(const std::vector<std::string>& arguments) {
    if (arguments.size() != 3) throw UsageError("agenda needs a start and an end: pim agenda FROM TO");
    const double from = ReadDate(arguments[1], "FROM");
    double to = ReadDate(arguments[2], "TO");
    if (arguments[2].size() == 10) to += 1 - 1.0 / 86400;  // a date takes in its whole day
    if (to < from) throw UsageError("TO is before FROM");
    if (to - from > LongestRange) throw UsageError("FROM and TO are more than ten years apart");
    auto store = OpenExistingStore();
    std::vector<Entry> entries;
    for (const ItemRecord& appointment : AllItemsOf(*store, ItemKind::Appointment)) {
        if (!appointment.start) continue;
        const std::string text = ListText(appointment);
        if (!appointment.recurrence) {
            if (*appointment.start >= from && *appointment.start <= to) {
                entries.push_back({*appointment.start, appointment.oid, ItemKind::Appointment, text});
            }
            continue;
        }
        const auto& changed = appointment.recurrence->exceptions;
        auto changedOn = [&](int64_t day) {
            return std::find_if(changed.begin(), changed.end(),
                                [&](const pimstore::OccurrenceException& exception) { return exception.originalDay == day; });
        };
        for (double day = std::floor(from); day <= to; ++day) {
            const auto start = pimstore::OccurrenceOn(*appointment.recurrence, *appointment.start, day);
            if (start && *start >= from && *start <= to && changedOn(com::DayOfDate(day)) == changed.end()) {
                entries.push_back({*start, appointment.oid, ItemKind::Appointment, text});
            }
        }
        // A changed occurrence shows where it was moved to, with its own subject.
        for (const pimstore::OccurrenceException& exception : changed) {
            if (exception.start < from || exception.start > to ||
                !pimstore::OccurrenceOn(*appointment.recurrence, *appointment.start, double(exception.originalDay))) {
                continue;
            }
            ItemRecord occurrence = appointment;
            if (exception.subject) occurrence.Text(pimstore::TextField::Subject) = *exception.subject;
            entries.push_back({exception.start, appointment.oid, ItemKind::Appointment, ListText(occurrence)});
        }
    }
    for (const ItemRecord& task : AllItemsOf(*store, ItemKind::Task)) {
        if (task.due && *task.due >= from && *task.due <= to) {
            entries.push_back({*task.due, task.oid, ItemKind::Task, ListText(task)});
        }
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& left, const Entry& right) {
        return std::tie(left.date, left.oid) < std::tie(right.date, right.oid);
    });
    for (const Entry& entry : entries) {
        std::cout << IsoDate(entry.date) << "\t" << entry.oid << "\t" << pimstore::KindName(entry.kind) << "\t"
                  << entry.text << "\n";
    }
    return 0;
}

}  // namespace ppc::pim
