// The plainest fast search a user could write over the store's file: one
// SELECT of the compared columns a folder, the texts decoded, joined and
// upper-cased with the device's case rules and matched in C, the hits kept.
// The yardstick for vesperon's whole search.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct PlainHit {
    int kind;  // the store's: 1 appointment, 2 contact, 3 task
    int64_t oid;
    std::u16string text;  // as the list shows it: "first last", or the subject
};

// Contacts, appointments, then tasks, each by oid, as the search walks them;
// contains mode, every contact field compared. -1 when the file cannot be
// read.
int64_t PlainSearch(const char* storeFile, std::u16string_view query, std::vector<PlainHit>* hits);
