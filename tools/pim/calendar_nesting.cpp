// The nesting of BEGIN and END in an iCalendar file, followed line by line and mended where it is broken.
#include "calendar_nesting.h"

#include <algorithm>

#include "read_limits.h"
#include "text_encoding.h"

namespace ppc::pim {

// Once a line is taken, Depth() counts what is still open: a BEGIN is already in it, an END
// already out of it. A component of the VCALENDAR has therefore just ended when Closed() is set
// and Depth() is 1.
void Nesting::Take(const ContentLine& line) {
    if (!started_) {
        started_ = true;
        firstLine_ = line.line;
    }
    // Closed() speaks for one line only; left set, the next property would seem to end the
    // component again.
    closed_.reset();
    if (open_.empty() && !(line.name == "BEGIN" && EqualsIgnoringCase(line.value, "VCALENDAR"))) {
        throw InputError(line.line, line.line == firstLine_ ? "not an iCalendar file: it must begin with BEGIN:VCALENDAR"
                                                            : line.name + " outside a VCALENDAR");
    }
    if (line.name == "BEGIN") {
        std::string component = UpperAscii(line.value);
        if (component.empty()) return Fault(InputError(line.line, "BEGIN names no component"));
        if (open_.size() >= kDeepestNesting) {
            throw InputError(line.line, "components nested more than " + std::to_string(kDeepestNesting) +
                                            " deep (in the " + open_.back().component + " on line " +
                                            std::to_string(open_.back().line) + ")");
        }
        open_.push_back({std::move(component), line.line});
    } else if (line.name == "END") {
        const std::string component = UpperAscii(line.value);
        if (component != open_.back().component) {
            // Told before the stack is mended, while OpenAt(2) still finds the item to blame.
            Fault(InputError(line.line, "END:" + line.value + " closes the " + open_.back().component +
                                            " that begins on line " + std::to_string(open_.back().line)));
            const auto named = std::find_if(open_.rbegin(), open_.rend(),
                                            [&](const Open& open) { return open.component == component; });
            if (named != open_.rend()) {
                // The base of a reverse iterator is the element after the one found. With
                // VCALENDAR, VEVENT, VALARM open, END:VEVENT erases only VALARM, leaving VEVENT
                // last to be closed below.
                open_.erase(named.base(), open_.end());
            } else if (open_.size() == 1) {
                return;  // an END of nothing inside the VCALENDAR alone: passed over
            }  // else the END of a misnamed one: it closes the innermost
        }
        closed_ = std::move(open_.back());
        open_.pop_back();
    }
}

void Nesting::Fault(const InputError& fault) {
    if (strict_) throw fault;
    // Null when fewer than two components are open, so the fault falls on its line alone.
    fault_(fault, OpenAt(2));
}

std::optional<int> Nesting::Finish() {
    if (!started_) throw InputError(1, "the file is empty: it holds no VCALENDAR");
    if (open_.empty()) return std::nullopt;
    // Not strict, a VCALENDAR open alone is no fault: the returned line tells the caller.
    if (strict_ || open_.size() >= 2) {
        Fault(InputError(open_.back().line, "the " + open_.back().component + " that begins here has no END"));
    }
    const int calendar = open_.front().line;
    open_.clear();
    return calendar;
}

}  // namespace ppc::pim
