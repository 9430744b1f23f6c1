// Walking a folder of 30,000 contacts through the object model (Find, then
// FindNext, three texts read and freed per item) beside the same walk as one
// plain SQLite query over the same file. The counter "ratio" is the first
// over the second; the store aims to stay within 2.
#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <chrono>
#include <filesystem>

#include <pimstore.h>

#include "kernel/device_root.h"
#include "kernel/unicode_text.h"
#include "pimstore/application.h"
#include "pimstore/store.h"
#include "temporary_folder.h"

namespace {

using namespace ppc;

constexpr int ItemCount = 30000;

// A device root with a store of ItemCount contacts, made once and removed
// when the program ends, after everything that uses it.
const std::filesystem::path& StoreRoot() {
    static const ppc::testing::TemporaryFolder root;
    [[maybe_unused]] static const bool filled = [] {
        const std::filesystem::path& folder = root.path();
        kernel::SetDeviceRoot(folder);
        pimstore::RegisterApplicationClass();
        auto store = pimstore::Store::Open(folder / "pim.vol").store;
        std::vector<pimstore::ItemRecord> items(ItemCount);
        for (int index = 0; index < ItemCount; ++index) {
            auto& record = items[size_t(index)];
            record.kind = pimstore::ItemKind::Contact;
            record.Text(pimstore::TextField::FirstName) = u"Zoë " + kernel::ToUtf16(std::to_string(index));
            record.Text(pimstore::TextField::LastName) = u"Łukasiewicz";
            record.Text(pimstore::TextField::CompanyName) = u"Contoso Pharmaceuticals";
            record.Text(pimstore::TextField::MobileTelephoneNumber) = u"+1 425 555 0100";
            record.Text(pimstore::TextField::Email1Address) = u"someone@example.com";
        }
        store->SaveAll(items);
        return true;
    }();
    return root.path();
}

// The walk a search makes, through COM.
int64_t WalkThroughObjectModel() {
    IPOutlookApp* application = nullptr;
    CoCreateInstance(CLSID_Application, nullptr, CLSCTX_INPROC_SERVER, IID_IPOutlookApp,
                     reinterpret_cast<void**>(&application));
    application->Logon(0);
    IFolder* folder = nullptr;
    application->GetDefaultFolder(olFolderContacts, &folder);
    IPOutlookItemCollection* items = nullptr;
    folder->get_Items(&items);
    BSTR restriction = SysAllocString(u"[Oid] <> 0 OR [Oid] = 0");
    IContact* contact = nullptr;
    items->Find(restriction, reinterpret_cast<IDispatch**>(&contact));
    int64_t characters = 0;
    while (contact != nullptr) {
        BSTR first = nullptr, last = nullptr, company = nullptr;
        contact->get_FirstName(&first);
        contact->get_LastName(&last);
        contact->get_CompanyName(&company);
        characters += SysStringLen(first) + SysStringLen(last) + SysStringLen(company);
        application->SysFreeString(first);
        application->SysFreeString(last);
        application->SysFreeString(company);
        contact->Release();
        items->FindNext(reinterpret_cast<IDispatch**>(&contact));
    }
    SysFreeString(restriction);
    items->Release();
    folder->Release();
    application->Logoff();
    application->Release();
    return characters;
}

// The same three texts of the same rows, as one query.
int64_t WalkAsPlainQuery() {
    sqlite3* connection = nullptr;
    sqlite3_open_v2((StoreRoot() / "pim.vol").c_str(), &connection, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(connection,
                       "SELECT oid, first_name, last_name, company FROM items WHERE kind = 2 ORDER BY oid", -1,
                       &statement, nullptr);
    int64_t characters = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        for (int column = 1; column <= 3; ++column) {
            const void* text = sqlite3_column_text16(statement, column);
            benchmark::DoNotOptimize(text);
            characters += sqlite3_column_bytes16(statement, column) / 2;
        }
    }
    sqlite3_finalize(statement);
    sqlite3_close(connection);
    return characters;
}

void FindFindNextWalk(benchmark::State& state) {
    StoreRoot();
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    for (auto _ : state) benchmark::DoNotOptimize(WalkThroughObjectModel());
    state.SetItemsProcessed(state.iterations() * ItemCount);
    CoUninitialize();
}
BENCHMARK(FindFindNextWalk)->Unit(benchmark::kMillisecond);

void PlainQueryWalk(benchmark::State& state) {
    StoreRoot();
    for (auto _ : state) benchmark::DoNotOptimize(WalkAsPlainQuery());
    state.SetItemsProcessed(state.iterations() * ItemCount);
}
BENCHMARK(PlainQueryWalk)->Unit(benchmark::kMillisecond);

// Both walks in turn, so that the ratio compares runs made under the same load.
void WalkRatio(benchmark::State& state) {
    StoreRoot();
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    using Clock = std::chrono::steady_clock;
    Clock::duration objectModel{}, plain{};
    for (auto _ : state) {
        const auto start = Clock::now();
        benchmark::DoNotOptimize(WalkThroughObjectModel());
        const auto middle = Clock::now();
        benchmark::DoNotOptimize(WalkAsPlainQuery());
        objectModel += middle - start;
        plain += Clock::now() - middle;
    }
    state.counters["ratio"] = double(objectModel.count()) / double(plain.count());
    CoUninitialize();
}
BENCHMARK(WalkRatio)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
