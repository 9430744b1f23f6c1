// libFuzzer target: the restriction texts a program hands the object model's
// Find, read as UTF-16. A restriction is refused with a reason, or becomes a
// condition whose every value is a bound parameter and which runs over a
// store of each kind of item.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "pimstore/restriction.h"
#include "pimstore/store.h"

namespace {

using namespace ppc::pimstore;

std::filesystem::path folder;
std::shared_ptr<Store> store;

void RemoveFolder() {
    store.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string name = (std::filesystem::temp_directory_path() / "restriction-fuzzer-XXXXXX").string();
    if (mkdtemp(name.data()) == nullptr) std::abort();
    folder = name;
    std::atexit(RemoveFolder);
    store = Store::Open(folder / "pim.vol").store;
    if (!store) std::abort();
    // One item of each kind, so that a walk reads rows.
    for (const ItemKind kind : {ItemKind::Appointment, ItemKind::Contact, ItemKind::Task}) {
        ItemRecord record;
        record.kind = kind;
        record.Text(kind == ItemKind::Contact ? TextField::LastName : TextField::Subject) = u"Ölund \"Q\"";
        record.Text(TextField::Categories) = u"Business";
        if (kind != ItemKind::Contact) record.start = 46372.375;
        if (kind == ItemKind::Appointment) record.end = 46372.5;
        if (kind == ItemKind::Task) record.due = 46373.0;
        if (store->Save(record) != S_OK) std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::u16string text(size / 2, u'\0');
    std::memcpy(text.data(), data, text.size() * 2);
    for (const ItemKind kind : {ItemKind::Appointment, ItemKind::Contact, ItemKind::Task}) {
        const RestrictionResult result = ParseRestriction(kind, text);
        if (!result.valid) {
            if (result.error.empty()) std::abort();
            continue;
        }
        const std::string& sql = result.condition.sql;
        if (size_t(std::count(sql.begin(), sql.end(), '?')) != result.condition.values.size()) std::abort();
        const std::unique_ptr<ItemWalk> walk = store->Walk(kind, result.condition);
        ItemRecord record;
        for (int rows = 0;; ++rows) {
            const HRESULT next = walk->Next(record);
            if (next == S_FALSE) break;
            if (next != S_OK || rows > 1) std::abort();
        }
    }
    return 0;
}
