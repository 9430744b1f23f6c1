/*
 * Collects what one import has to report: notes merged by their text, and skipped items that
 * strict mode turns into a thrown fault.
 */
#include "import_notes.h"

#include <algorithm>

namespace ppc::pim {

void ImportNotes::Add(int line, const std::string& message) {
    // The count starts at 0 and rises below, so a repeated text keeps its first line.
    auto [found, added] = notes_.try_emplace(message, Note{line, 0});
    if (added) order_.push_back(message);
    ++found->second.count;
}

std::vector<std::pair<std::string, ImportNotes::Note>> ImportNotes::InOrder() const {
    std::vector<std::pair<std::string, Note>> notes;
    for (const std::string& message : order_) notes.emplace_back(message, notes_.at(message));
    return notes;
}

void ImportNotes::Skip(const InputError& fault, int itemLine, const std::string& item) {
    if (strict_) throw fault;
    skipped_.push_back({fault.line, fault.what(), itemLine, item});
}

std::vector<SkippedItem> ImportNotes::Skipped() const {
    std::vector<SkippedItem> skipped = skipped_;
    // Stable, so faults with the same item line stay in the order they were recorded.
    std::stable_sort(skipped.begin(), skipped.end(),
                     [](const SkippedItem& left, const SkippedItem& right) { return left.itemLine < right.itemLine; });
    return skipped;
}

}  // namespace ppc::pim
