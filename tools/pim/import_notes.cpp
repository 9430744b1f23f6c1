/*
 * Collects notes by message text in a map, with the first-seen order kept beside it.
 */
#include "import_notes.h"

namespace ppc::pim {

void ImportNotes::Add(int line, const std::string& message) {
    // Starts at 0 because the increment below counts the first note too.
    auto [found, added] = notes_.try_emplace(message, Note{line, 0});
    if (added) order_.push_back(message);
    ++found->second.count;
}

std::vector<std::pair<std::string, ImportNotes::Note>> ImportNotes::InOrder() const {
    std::vector<std::pair<std::string, Note>> notes;
    for (const std::string& message : order_) notes.emplace_back(message, notes_.at(message));
    return notes;
}

}  // namespace ppc::pim
