// The nesting of BEGIN and END in an iCalendar file, followed line by line and mended where it is broken.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "content_lines.h"
#include "import_notes.h"

namespace ppc::pim {

// Follows the nesting of BEGIN and END over the content lines, as both
// readings of the file do. Strict, a fault in it refuses the file; else the
// fault is handed on, blamed on the component open inside the VCALENDAR (an
// item, whose own fault it is) or on its line alone, and the nesting mends
// itself the same way in both readings: an END that closes the wrong
// component closes the one it names if one is open, else the innermost
// (never the VCALENDAR), and the file's end closes what is open.
class Nesting {
public:
    // The component a BEGIN opened, with its line.
    struct Open {
        std::string component;
        int line;
    };
    // `item` is the component open inside the VCALENDAR, or null for a line
    // outside any.
    using FaultHandler = std::function<void(const InputError& fault, const Open* item)>;

    Nesting(bool strict, FaultHandler fault) : strict_(strict), fault_(std::move(fault)) {}

    // Throws for a file that is not an iCalendar file, a line outside its
    // VCALENDAR, and components nested deeper than the limit.
    void Take(const ContentLine& line);
    // A fault of the line being read, blamed as the nesting's own are.
    void Fault(const InputError& fault);
    // At the end of the file; the line of the VCALENDAR when the file ends
    // inside it (cut short), whose items that ended are kept.
    std::optional<int> Finish();

    // How many components are open after the line: 1 inside a VCALENDAR, 2
    // inside one of its components.
    size_t Depth() const { return open_.size(); }
    const Open& Innermost() const { return open_.back(); }
    // The component open at `depth` (1 is the VCALENDAR), if one is.
    const Open* OpenAt(size_t depth) const { return depth >= 1 && depth <= open_.size() ? &open_[depth - 1] : nullptr; }
    // The component the line ended, if it was an END.
    const std::optional<Open>& Closed() const { return closed_; }
    int FirstLine() const { return firstLine_; }

private:
    std::vector<Open> open_;
    std::optional<Open> closed_;
    bool started_ = false;
    int firstLine_ = 0;
    bool strict_;
    FaultHandler fault_;
};

}  // namespace ppc::pim
