// The first reading of an iCalendar file: its nesting checked, and what the second reading needs before any item.
#include "calendar_outline.h"

#include "calendar_nesting.h"
#include "calendar_time_zones.h"
#include "content_lines.h"
#include "read_limits.h"
#include "text_encoding.h"

namespace ppc::pim {
namespace {

class OutlineReading {
public:
    explicit OutlineReading(bool strict)
        : nesting_(strict, [this](const InputError& fault, const Nesting::Open* item) {
              if (item != nullptr) {
                  outline_.faults.try_emplace(item->line, fault, item->component);
              } else {
                  outline_.faults.try_emplace(fault.line, fault, std::string());
              }
          }) {}
    OutlineReading(const OutlineReading&) = delete;  // the nesting's handler holds `this`
    OutlineReading& operator=(const OutlineReading&) = delete;

    void Take(const ContentLine& line, std::string_view unfolded) {
        if (PassedOver(line, unfolded)) return;
        nesting_.Take(line);
        if (line.name == "BEGIN" && nesting_.Depth() == 1) outline_.zones.emplace_back();
        if (line.name == "BEGIN" && nesting_.Depth() == 2) BeginComponent();
        HoldZoneLine(unfolded);
        const Nesting::Open* outer = nesting_.OpenAt(2);
        if (outer != nullptr && outer->component == "VTIMEZONE") zoneRules_.Take(line, nesting_.Depth());
        if (nesting_.Depth() == 2 && nesting_.Innermost().component == "VEVENT") TakeEventProperty(line);
        const auto& closed = nesting_.Closed();
        if (closed && nesting_.Depth() == 1) ComponentEnded(*closed);
    }
    void NotALine(const InputError& fault) { nesting_.Fault(fault); }
    CalendarOutline Finish() {
        nesting_.Finish();
        return std::move(outline_);
    }

private:
    // Text the store cannot keep is a fault of its line, which both
    // readings then pass over.
    bool PassedOver(const ContentLine& line, std::string_view unfolded) {
        const char* fault = nullptr;
        if (InvalidUtf8At(unfolded)) {
            fault = "the text is not valid UTF-8, as iCalendar files must be";
        } else if (unfolded.find('\0') != std::string_view::npos) {
            fault = "the text holds a NUL character, which the store cannot keep";
        }
        if (fault == nullptr) return false;
        outline_.passedLines.insert(line.line);
        nesting_.Fault(InputError(line.line, fault));
        return true;
    }
    void BeginComponent() {
        uid_.clear();
        changesOccurrence_ = false;
        zoneLines_.text.clear();
        zoneRules_.Clear();
    }
    // The lines of a VTIMEZONE, to its END.
    void HoldZoneLine(std::string_view unfolded) {
        const Nesting::Open* outer = nesting_.OpenAt(2);
        const auto& closed = nesting_.Closed();
        if (!((outer != nullptr && outer->component == "VTIMEZONE") ||
              (closed && nesting_.Depth() == 1 && closed->component == "VTIMEZONE"))) {
            return;
        }
        zoneLines_.Add(unfolded);
        outline_.zoneBytes += unfolded.size() + 1;
        if (outline_.zoneBytes > kLargestItem) {
            throw TooMuchHeld(outer != nullptr ? outer->line : closed->line,
                              "the time zones of the file, to the one that begins here,");
        }
    }
    void TakeEventProperty(const ContentLine& line) {
        if (line.name == "UID") uid_ = Unescape(line.value);
        if (line.name == "RECURRENCE-ID") changesOccurrence_ = true;
    }
    // A component of the VCALENDAR ended.
    void ComponentEnded(const Nesting::Open& closed) {
        if (closed.component == "VTIMEZONE") {
            zoneRules_.Check();
            // A faulty zone is left out: the times in it are read as those
            // of an unknown zone.
            if (!outline_.faults.contains(closed.line)) outline_.zones.back().text += zoneLines_.text;
            zoneLines_.text.clear();
        }
        if (closed.component == "VEVENT" && changesOccurrence_ && outline_.changedSeries.insert(uid_).second) {
            outline_.seriesBytes += uid_.size() + sizeof(std::string);
            if (outline_.seriesBytes > kLargestItem) throw TooMuchHeld(closed.line, kChangesHeld);
        }
    }

    CalendarOutline outline_;
    Nesting nesting_;
    // The UID of the event being read, and whether it changes an occurrence.
    std::string uid_;
    bool changesOccurrence_ = false;
    // The VTIMEZONE being read: its lines, kept once it ended without a
    // fault, and its rules.
    HeldLines zoneLines_;
    ZoneRules zoneRules_;
};

}  // namespace

InputError TooMuchHeld(int line, const std::string& what) {
    return InputError(line, what + " are more than the " + SizeText(kLargestItem) +
                                " pim import holds of them until the end of the file");
}

CalendarOutline Outline(TextSource& source, bool strict) {
    OutlineReading reading(strict);
    ForEachContentLine(
        source, false, [&](ContentLine& line, std::string_view unfolded) { reading.Take(line, unfolded); },
        [&](const InputError& fault) { reading.NotALine(fault); });
    return reading.Finish();
}

}  // namespace ppc::pim
