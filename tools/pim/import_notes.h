// What reading a vCard or iCalendar file reports: a fault that refuses the
// whole file, items skipped for a fault of their own, and notes on what the
// store could not keep.
#pragma once

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "pimstore/item_record.h"

namespace ppc::pim {

// Input that is not what it claims to be: the file is refused, nothing of it
// is stored. `line` is the file's line (from 1).
struct InputError : std::runtime_error {
    InputError(int line, const std::string& message) : std::runtime_error(message), line(line) {}
    int line;
};

// An item (or a line outside any item) left out for a fault of its own,
// while the rest of its file is stored.
struct SkippedItem {
    int line;             // of the fault
    std::string message;  // the fault
    int itemLine;         // where the item begins
    std::string item;     // "VEVENT", "vCard", ...; empty for a line outside any item
};

// Something the store cannot keep: the item is stored without it. Notes of
// the same text are told once, with the first line and how often.
class ImportNotes {
public:
    // Strict notes make every fault of an item a fault of its file, as
    // pim import --strict asks.
    explicit ImportNotes(bool strict = false) : strict_(strict) {}
    bool Strict() const { return strict_; }
    // The item that begins on `itemLine` is left out for `fault`; strict,
    // `fault` is thrown instead.
    void Skip(const InputError& fault, int itemLine, const std::string& item);
    // In the order of their lines.
    std::vector<SkippedItem> Skipped() const;

    void Add(int line, const std::string& message);
    struct Note {
        int firstLine;
        int count;
    };
    // In the order first seen.
    std::vector<std::pair<std::string, Note>> InOrder() const;
    bool Empty() const { return notes_.empty(); }

private:
    std::map<std::string, Note> notes_;
    std::vector<std::string> order_;
    std::vector<SkippedItem> skipped_;
    bool strict_;
};

// One item read from a file, with the line it begins on.
struct ReadItem {
    pimstore::ItemRecord record;
    int line = 0;
};

struct ReadFile {
    std::vector<ReadItem> items;
    ImportNotes notes;
};

}  // namespace ppc::pim
