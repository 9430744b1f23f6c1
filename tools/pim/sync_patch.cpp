// Patching an item file line by line: content lines found with their
// components, the changed fields' properties swapped for the writer's.
#include "sync_patch.h"

#include <libical/ical.h>

#include <algorithm>
#include <ctime>
#include <map>
#include <set>
#include <vector>

#include "kernel/unicode_text.h"
#include "content_lines.h"
#include "sync_merge.h"
#include "text_encoding.h"

namespace ppc::pim::sync {

namespace {

using pimstore::ItemRecord;
using pimstore::TextField;

// One content line with its folded parts and line break, as written.
struct RawLine {
    std::string_view text;
    std::string name;   // upper case, without group
    std::string value;  // unescaped, unfolded
    std::string parameters;     // upper case
    std::string rawParameters;  // as written: a TZID's case matters
    int component = -1;  // the innermost component it is in (BEGIN and END: their own)
};

struct Component {
    std::string name;
    size_t begin = 0, end = 0;  // line indexes of BEGIN and END
    int parent = -1;
    bool occurrence = false;  // holds a RECURRENCE-ID
};

struct Parsed {
    std::vector<RawLine> lines;
    std::vector<Component> components;
    int main = -1;  // the VCARD, or the VEVENT or VTODO that is not a changed occurrence
};

Parsed Parse(std::string_view text) {
    Parsed parsed;
    size_t at = 0;
    std::vector<int> open;
    while (at < text.size()) {
        size_t end = at;
        // A logical line runs over every following line that begins with a blank.
        do {
            const size_t newline = text.find('\n', end);
            end = newline == std::string_view::npos ? text.size() : newline + 1;
        } while (end < text.size() && (text[end] == ' ' || text[end] == '\t'));
        RawLine line;
        line.text = text.substr(at, end - at);
        std::string unfolded;
        for (size_t index = 0; index < line.text.size(); ++index) {
            const char character = line.text[index];
            if (character == '\r') continue;
            if (character == '\n') {
                if (index + 1 < line.text.size()) ++index;  // the continuation's blank
                continue;
            }
            unfolded += character;
        }
        at = end;
        const size_t colon = unfolded.find(':');
        const size_t semicolon = unfolded.find(';');
        const size_t nameEnd = std::min(colon, semicolon);
        std::string name = UpperAscii(unfolded.substr(0, nameEnd == std::string::npos ? unfolded.size() : nameEnd));
        if (const size_t dot = name.find('.'); dot != std::string::npos) name = name.substr(dot + 1);
        line.name = name;
        if (colon != std::string::npos) {
            line.value = unfolded.substr(colon + 1);
            if (semicolon < colon) {
                line.rawParameters = unfolded.substr(semicolon, colon - semicolon);
                line.parameters = UpperAscii(line.rawParameters);
            }
        }
        const int index = int(parsed.lines.size());
        if (line.name == "BEGIN") {
            Component component;
            component.name = UpperAscii(line.value);
            component.begin = size_t(index);
            component.parent = open.empty() ? -1 : open.back();
            parsed.components.push_back(component);
            open.push_back(int(parsed.components.size()) - 1);
            line.component = open.back();
        } else if (line.name == "END" && !open.empty()) {
            line.component = open.back();
            parsed.components[size_t(open.back())].end = size_t(index);
            open.pop_back();
        } else {
            line.component = open.empty() ? -1 : open.back();
            if (line.name == "RECURRENCE-ID" && line.component >= 0) parsed.components[size_t(line.component)].occurrence = true;
        }
        parsed.lines.push_back(std::move(line));
    }
    for (size_t index = 0; index < parsed.components.size(); ++index) {
        const Component& component = parsed.components[index];
        const bool item = component.name == "VCARD" || component.name == "VEVENT" || component.name == "VTODO";
        if (item && !component.occurrence && component.end > component.begin) {
            parsed.main = int(index);
            break;
        }
    }
    return parsed;
}

// The property names a field is written as, in vCard or iCalendar.
std::vector<std::string> PropertiesOf(const FieldName& field, bool vcard) {
    if (vcard) {
        switch (field.text) {
            case TextField::FirstName:
            case TextField::LastName: return {"N", "FN"};
            case TextField::CompanyName: return {"ORG", "FN"};
            case TextField::JobTitle: return {"TITLE"};
            case TextField::FileAs: return {"FN"};
            case TextField::Categories: return {"CATEGORIES"};
            default: return {};
        }
    }
    switch (field.field) {
        case MergeField::Text:
            switch (field.text) {
                case TextField::Subject: return {"SUMMARY"};
                case TextField::Location: return {"LOCATION"};
                case TextField::Body: return {"DESCRIPTION"};
                case TextField::Categories: return {"CATEGORIES"};
                default: return {};
            }
        case MergeField::Time: return {"DTSTART", "DTEND", "DURATION"};
        case MergeField::Start: return {"DTSTART"};
        case MergeField::Due: return {"DUE"};
        case MergeField::Complete: return {"STATUS", "COMPLETED", "PERCENT-COMPLETE"};
        case MergeField::Recurrence: return {"RRULE", "EXDATE"};
        case MergeField::Reminder:
        case MergeField::Kept: return {};
    }
    return {};
}

// The phone and e-mail fields are each one TEL or EMAIL line among others
// the store may not keep (fax, pager, a fourth address): the line of a field
// is the one holding its value.
const char* ValueLineOf(TextField field) {
    switch (field) {
        case TextField::MobileTelephoneNumber:
        case TextField::HomeTelephoneNumber:
        case TextField::Home2TelephoneNumber:
        case TextField::BusinessTelephoneNumber: return "TEL";
        case TextField::Email1Address:
        case TextField::Email2Address:
        case TextField::Email3Address: return "EMAIL";
        default: return nullptr;
    }
}

// The TZID parameter of a line, or nothing.
std::optional<std::string> ZoneOf(const RawLine& line) {
    const std::string& upper = line.parameters;
    const size_t at = upper.find(";TZID=");
    if (at == std::string::npos) return std::nullopt;
    size_t from = at + 6, to = line.rawParameters.find(';', from);
    std::string zone = line.rawParameters.substr(from, to == std::string::npos ? std::string::npos : to - from);
    if (zone.size() >= 2 && zone.front() == '"' && zone.back() == '"') zone = zone.substr(1, zone.size() - 2);
    return zone;
}

// A floating date-time line of the writer (the device's local time) as the
// same instant in `zone`, so that an item keeps the zone it came with; the
// line as it is when the zone is not in the time zone database.
std::string InZone(const std::string& line, const std::string& zoneName, std::string_view lineBreak) {
    const size_t colon = line.find(':');
    if (colon == std::string::npos || line.find(';') < colon) return line;  // a date, or not the writer's
    const std::string value = line.substr(colon + 1, line.find_first_of("\r\n") - colon - 1);
    if (value.size() != 15 || value[8] != 'T') return line;
    icaltimezone* zone = icaltimezone_get_builtin_timezone(zoneName.c_str());
    if (zone == nullptr) return line;
    std::tm local{};
    local.tm_year = std::stoi(value.substr(0, 4)) - 1900;
    local.tm_mon = std::stoi(value.substr(4, 2)) - 1;
    local.tm_mday = std::stoi(value.substr(6, 2));
    local.tm_hour = std::stoi(value.substr(9, 2));
    local.tm_min = std::stoi(value.substr(11, 2));
    local.tm_sec = std::stoi(value.substr(13, 2));
    local.tm_isdst = -1;
    const time_t instant = std::mktime(&local);
    if (instant == time_t(-1)) return line;
    const icaltimetype there = icaltime_from_timet_with_zone(instant, 0, zone);
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02dT%02d%02d%02d", there.year, there.month, there.day, there.hour,
                  there.minute, there.second);
    return line.substr(0, colon) + ";TZID=" + zoneName + ":" + text + std::string(lineBreak);
}

bool InComponent(const Parsed& parsed, size_t line, int component) {
    return parsed.lines[line].component == component && line != parsed.components[size_t(component)].begin &&
           line != parsed.components[size_t(component)].end;
}

class Patch {
public:
    Patch(const Parsed& old, const Parsed& fresh, std::string_view lineBreak)
        : old_(old), fresh_(fresh), lineBreak_(lineBreak) {}

    // Every line named `name` of the old item goes; the fresh item's lines of
    // that name come in the place of the first.
    void Replace(const std::string& name) {
        if (!done_.insert(name).second) return;
        std::optional<size_t> place;
        std::optional<std::string> zone;
        for (size_t line = 0; line < old_.lines.size(); ++line) {
            if (InComponent(old_, line, old_.main) && old_.lines[line].name == name) {
                if (!place) place = line;
                if (!zone) zone = ZoneOf(old_.lines[line]);
                dropped_.insert(line);
            }
        }
        std::string lines;
        for (size_t line = 0; line < fresh_.lines.size(); ++line) {
            if (InComponent(fresh_, line, fresh_.main) && fresh_.lines[line].name == name) {
                const std::string text = Text(fresh_, line, line);
                const bool time = name == "DTSTART" || name == "DTEND" || name == "DUE";
                lines += zone && time ? InZone(text, *zone, lineBreak_) : text;
            }
        }
        Insert(place.value_or(NewLinePlace()), lines);
    }

    // The line of `name` holding `oldValue` (if any) gives way to the fresh
    // one holding `newValue` (if any).
    void ReplaceValue(const std::string& name, const std::u16string& oldValue, const std::u16string& newValue) {
        std::optional<size_t> place;
        if (!oldValue.empty()) {
            for (size_t line = 0; line < old_.lines.size() && !place; ++line) {
                if (InComponent(old_, line, old_.main) && old_.lines[line].name == name && dropped_.count(line) == 0 &&
                    kernel::ToUtf16(Unescape(old_.lines[line].value)) == oldValue) {
                    place = line;
                    dropped_.insert(line);
                }
            }
        }
        std::string lines;
        if (!newValue.empty()) {
            for (size_t line = 0; line < fresh_.lines.size(); ++line) {
                if (InComponent(fresh_, line, fresh_.main) && fresh_.lines[line].name == name &&
                    kernel::ToUtf16(Unescape(fresh_.lines[line].value)) == newValue) {
                    lines = Text(fresh_, line, line);
                    break;
                }
            }
        }
        Insert(place.value_or(NewLinePlace()), lines);
    }

    // Components of the main item named `name` (VALARM) go, but for those an
    // earlier reader left for the store could not keep them (an alarm
    // relative to the end); the fresh ones come in their place.
    void ReplaceInner(const std::string& name) {
        std::optional<size_t> place;
        for (size_t index = 0; index < old_.components.size(); ++index) {
            const Component& component = old_.components[index];
            if (component.parent != old_.main || component.name != name) continue;
            bool relatedToEnd = false;
            for (size_t line = component.begin; line <= component.end; ++line) {
                if (old_.lines[line].name == "TRIGGER" && old_.lines[line].parameters.find("RELATED=END") != std::string::npos) {
                    relatedToEnd = true;
                }
            }
            if (relatedToEnd) continue;
            if (!place) place = component.begin;
            for (size_t line = component.begin; line <= component.end; ++line) dropped_.insert(line);
        }
        std::string lines;
        for (const Component& component : fresh_.components) {
            if (component.parent == fresh_.main && component.name == name) lines += Text(fresh_, component.begin, component.end);
        }
        Insert(place.value_or(NewLinePlace()), lines);
    }

    // The changed occurrences: every old one goes, the fresh ones come after
    // the series.
    void ReplaceOccurrences() {
        for (const Component& component : old_.components) {
            if (!component.occurrence || component.parent != old_.components[size_t(old_.main)].parent) continue;
            for (size_t line = component.begin; line <= component.end; ++line) dropped_.insert(line);
        }
        std::string lines;
        for (const Component& component : fresh_.components) {
            if (component.occurrence && component.parent == fresh_.components[size_t(fresh_.main)].parent) {
                lines += Text(fresh_, component.begin, component.end);
            }
        }
        Insert(old_.components[size_t(old_.main)].end + 1, lines);
    }

    void SetLine(const std::string& name, const std::string& line) {
        std::optional<size_t> place;
        for (size_t index = 0; index < old_.lines.size(); ++index) {
            if (InComponent(old_, index, old_.main) && old_.lines[index].name == name) {
                if (!place) place = index;
                dropped_.insert(index);
            }
        }
        Insert(place.value_or(NewLinePlace()), line + std::string(lineBreak_));
    }

    std::string Result() const {
        std::string text;
        for (size_t line = 0; line <= old_.lines.size(); ++line) {
            if (auto found = inserted_.find(line); found != inserted_.end()) text += found->second;
            if (line < old_.lines.size() && dropped_.count(line) == 0) text += old_.lines[line].text;
        }
        return text;
    }

private:
    // Fresh lines from `first` to `last`, with the old file's line breaks.
    std::string Text(const Parsed& parsed, size_t first, size_t last) const {
        std::string text;
        for (size_t line = first; line <= last; ++line) {
            std::string_view piece = parsed.lines[line].text;
            std::string converted;
            for (size_t index = 0; index < piece.size(); ++index) {
                if (piece[index] == '\r' && index + 1 < piece.size() && piece[index + 1] == '\n') continue;
                if (piece[index] == '\n') {
                    converted += lineBreak_;
                } else {
                    converted += piece[index];
                }
            }
            if (converted.empty() || converted.back() != '\n') converted += lineBreak_;
            text += converted;
        }
        return text;
    }

    void Insert(size_t before, const std::string& lines) { inserted_[before] += lines; }

    // Where a property the old item did not have goes: before its first
    // component (an alarm), as the grammar wants properties first, else
    // before its END.
    size_t NewLinePlace() const {
        const Component& main = old_.components[size_t(old_.main)];
        for (const Component& component : old_.components) {
            if (component.parent == old_.main) return std::min(component.begin, main.end);
        }
        return main.end;
    }

    const Parsed& old_;
    const Parsed& fresh_;
    std::string_view lineBreak_;
    std::set<size_t> dropped_;
    std::map<size_t, std::string> inserted_;
    std::set<std::string> done_;
};

}  // namespace

std::string PatchedText(std::string_view oldText, const ItemRecord& oldRecord, const ItemRecord& newRecord,
                        std::string_view freshText) {
    const Parsed old = Parse(oldText);
    const Parsed fresh = Parse(freshText);
    if (old.main < 0 || fresh.main < 0 || old.components[size_t(old.main)].name != fresh.components[size_t(fresh.main)].name) {
        return std::string(freshText);
    }
    const bool vcard = old.components[size_t(old.main)].name == "VCARD";
    for (size_t line = 0; line < old.lines.size(); ++line) {
        // 2.1's quoted-printable soft breaks are not folded lines.
        if (vcard && old.lines[line].name == "VERSION" && old.lines[line].value.rfind("2.1", 0) == 0) {
            return std::string(freshText);
        }
    }
    const std::string_view lineBreak = oldText.find("\r\n") != std::string_view::npos ? "\r\n" : "\n";
    Patch patch(old, fresh, lineBreak);
    const std::vector<FieldName> changed = ChangedFields(oldRecord, newRecord);
    // A contact's properties without a field are the rest of its lines:
    // when they changed, the writer's text holds them all.
    if (vcard && std::find(changed.begin(), changed.end(), FieldName{MergeField::Kept}) != changed.end()) {
        return std::string(freshText);
    }
    for (const FieldName& field : changed) {
        if (field.field == MergeField::Text) {
            if (const char* name = ValueLineOf(field.text); name != nullptr && vcard) {
                patch.ReplaceValue(name, oldRecord.Text(field.text), newRecord.Text(field.text));
                continue;
            }
        }
        for (const std::string& name : PropertiesOf(field, vcard)) patch.Replace(name);
        if (vcard) continue;
        if (field.field == MergeField::Reminder) patch.ReplaceInner("VALARM");
        // A pattern's deleted days and changed occurrences are kept by the
        // series' time of day: a new time moves them too.
        if (field.field == MergeField::Recurrence || (field.field == MergeField::Time && newRecord.recurrence)) {
            for (const char* name : {"RRULE", "EXDATE"}) patch.Replace(name);
            patch.ReplaceOccurrences();
        }
    }
    if (!vcard && !changed.empty()) {
        uint64_t sequence = 0;
        for (size_t line = 0; line < old.lines.size(); ++line) {
            if (InComponent(old, line, old.main) && old.lines[line].name == "SEQUENCE") {
                try {
                    sequence = std::stoull(old.lines[line].value);
                } catch (const std::exception&) {
                }
            }
        }
        patch.SetLine("SEQUENCE", "SEQUENCE:" + std::to_string(sequence + 1));
        patch.Replace("DTSTAMP");
    }
    return patch.Result();
}

std::string WithUid(std::string_view text, std::string_view uid) {
    const Parsed parsed = Parse(text);
    const std::string_view lineBreak = text.find("\r\n") != std::string_view::npos ? "\r\n" : "\n";
    std::string out;
    bool replaced = false;
    for (const RawLine& line : parsed.lines) {
        if (line.name == "UID") {
            out += "UID:" + std::string(uid) + std::string(lineBreak);
            replaced = true;
        } else {
            out += line.text;
        }
    }
    if (!replaced && parsed.main >= 0) {
        // An item without a UID gets one before its END.
        const Parsed again = Parse(out);
        std::string withUid;
        for (size_t index = 0; index < again.lines.size(); ++index) {
            if (int(index) == int(again.components[size_t(again.main)].end)) withUid += "UID:" + std::string(uid) + std::string(lineBreak);
            withUid += again.lines[index].text;
        }
        return withUid;
    }
    return out;
}

}  // namespace ppc::pim::sync
