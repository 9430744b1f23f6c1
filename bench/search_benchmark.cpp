// A whole search (RunSearch) over 10,000 contacts, 10,000 appointments and
// 10,000 tasks on a headless device, in process, beside the plain search
// (programs/plain_search: a SELECT of the same columns, matched in C with the
// same case rules) and beside one SQLite query that upper-cases, matches and
// sorts in SQL, each opening the file afresh. "ratio" is the search's time
// over the plain search's, "sql_ratio" over the query's.
#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "kernel/device_root.h"
#include "kernel/unicode_text.h"
#include "pimstore/store.h"
#include "resources/module.h"
#include "temporary_folder.h"
#include "windows.h"
#include "windows/device_state.h"

#include "../search/engine/search_engine.h"
#include "../search/panel/search_panel.h"
#include "plain_search.h"

extern "C" const unsigned char vesperon_search_bench_resources[];
extern "C" const unsigned long vesperon_search_bench_resources_size;

namespace {

using namespace ppc;
using pimstore::ItemKind;
using pimstore::TextField;

constexpr int ItemsPerKind = 10000;

std::u16string Text(const std::string& text) { return kernel::ToUtf16(text); }

// The device root with its store, made once and removed at exit: made
// before everything else, it is the last static to go.
const std::filesystem::path& DeviceRoot() {
    static const ppc::testing::TemporaryFolder root;
    [[maybe_unused]] static const bool filled = [] {
        const std::filesystem::path& folder = root.path();
        kernel::SetDeviceRoot(folder);
        auto store = pimstore::Store::Open(folder / "pim.vol").store;
        std::vector<pimstore::ItemRecord> items(size_t(3 * ItemsPerKind));
        const char* const firstNames[] = {"Anna", "Bruno", "Chloé", "Dmitri", "Eva", "Farid", "Greta", "Hiro"};
        for (int index = 0; index < ItemsPerKind; ++index) {
            std::string number = std::to_string(index);
            auto& contact = items[size_t(index)];
            contact.kind = ItemKind::Contact;
            contact.Text(TextField::FirstName) = Text(firstNames[index % 8]);
            contact.Text(TextField::LastName) = Text("Family" + number);
            contact.Text(TextField::CompanyName) = Text("Company " + std::to_string(index % 100));
            contact.Text(TextField::MobileTelephoneNumber) = Text("+1 425 555 " + number);
            contact.Text(TextField::Email1Address) = Text("person" + number + "@example.com");
            auto& appointment = items[size_t(ItemsPerKind + index)];
            appointment.kind = ItemKind::Appointment;
            appointment.Text(TextField::Subject) = Text((index % 2 ? "Review " : "Team meeting ") + number);
            appointment.start = 46373.375 + index % 365;
            appointment.end = *appointment.start + 1.0 / 24;
            auto& task = items[size_t(2 * ItemsPerKind + index)];
            task.kind = ItemKind::Task;
            task.Text(TextField::Subject) = Text("Task " + number);
        }
        store->SaveAll(items);
        return true;
    }();
    return root.path();
}

// vesperon's search panel on a headless device, every option on, contains mode.
SearchPanel* Panel() {
    static SearchPanel* panel = [] {
        DeviceRoot();
        windows::ResetDeviceForTests();
        HINSTANCE instance = resources::RegisterModule(
            std::span<const uint8_t>(vesperon_search_bench_resources, size_t(vesperon_search_bench_resources_size)),
            u"vesperon");
        resources::SetProgramInstance(instance);
        WNDCLASS windowClass{};
        windowClass.lpfnWndProc = DefWindowProc;
        windowClass.hInstance = instance;
        windowClass.lpszClassName = u"SearchBenchMain";
        RegisterClass(&windowClass);
        HWND main = CreateWindowEx(0, u"SearchBenchMain", u"Search benchmark", WS_VISIBLE, 0, 26, 240, 268, nullptr,
                                   nullptr, instance, nullptr);
        auto* made = new SearchPanel();  // lives as long as the process, as in the program
        CreateSearchPanel(made, instance, main);
        made->scope.flags = SCOPE_CONTACTS | SCOPE_CALENDAR | SCOPE_TASKS | MATCH_CONTAINS;
        return made;
    }();
    return panel;
}

// The rows a search with `query` (upper case, ASCII) finds, in the order it
// lists them: contacts by their joined fields, then the others by subject.
int64_t PlainQuery(const std::string& query) {
    sqlite3* connection = nullptr;
    sqlite3_open_v2((DeviceRoot() / "pim.vol").c_str(), &connection, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* statement = nullptr;
    sqlite3_prepare_v2(connection,
                       "SELECT oid, kind, first_name, last_name, subject, start FROM items WHERE "
                       "(kind = 2 AND instr(upper(' ' || ifnull(first_name, '') || ' ' || ifnull(last_name, '') || "
                       "' ' || ifnull(mobile, '') || ' ' || ifnull(company, '') || ' ' || ifnull(home, '') || ' ' || "
                       "ifnull(home2, '') || ' ' || ifnull(email1, '') || ' ' || ifnull(email2, '') || ' ' || "
                       "ifnull(email3, '')), ?1) > 0) OR (kind <> 2 AND instr(upper(ifnull(subject, '')), ?1) > 0) "
                       "ORDER BY CASE kind WHEN 2 THEN 0 ELSE kind END, oid",
                       -1, &statement, nullptr);
    sqlite3_bind_text(statement, 1, query.c_str(), -1, SQLITE_TRANSIENT);
    int64_t rows = 0;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        for (int column = 2; column <= 4; ++column) benchmark::DoNotOptimize(sqlite3_column_text16(statement, column));
        ++rows;
    }
    sqlite3_finalize(statement);
    sqlite3_close(connection);
    return rows;
}

int64_t Search(const std::u16string& query) {
    SearchPanel* panel = Panel();
    SetWindowText(panel->queryEdit, query.c_str());
    RunSearch(panel);
    return panel->results.entries.count;
}

int64_t Plain(const std::u16string& query) {
    std::vector<PlainHit> hits;
    return PlainSearch((DeviceRoot() / "pim.vol").c_str(), query, &hits);
}

// The three in turn, so that the ratios compare runs made under the same load.
void WholeSearchBesidePlainSearch(benchmark::State& state, const std::u16string& query) {
    std::string upperQuery = kernel::ToUtf8(query);
    for (char& character : upperQuery) character = char(toupper(static_cast<unsigned char>(character)));
    const int64_t hits = Search(query), plainHits = Plain(query), rows = PlainQuery(upperQuery);
    if (hits != plainHits || hits != rows) {
        state.SkipWithError(("the search found " + std::to_string(hits) + " hits, the plain search " +
                             std::to_string(plainHits) + ", the query " + std::to_string(rows))
                                .c_str());
        return;
    }
    using Clock = std::chrono::steady_clock;
    Clock::duration search{}, plain{}, sql{};
    for (auto _ : state) {
        const auto start = Clock::now();
        benchmark::DoNotOptimize(Search(query));
        const auto searched = Clock::now();
        benchmark::DoNotOptimize(Plain(query));
        const auto planned = Clock::now();
        benchmark::DoNotOptimize(PlainQuery(upperQuery));
        search += searched - start;
        plain += planned - searched;
        sql += Clock::now() - planned;
    }
    auto milliseconds = [&](Clock::duration total) {
        return std::chrono::duration<double, std::milli>(total).count() / double(state.iterations());
    };
    state.counters["hits"] = double(hits);
    state.counters["search_ms"] = milliseconds(search);
    state.counters["plain_ms"] = milliseconds(plain);
    state.counters["sql_query_ms"] = milliseconds(sql);
    state.counters["ratio"] = double(search.count()) / double(plain.count());
    state.counters["sql_ratio"] = double(search.count()) / double(sql.count());
}
// 11 contacts: Family123 and Family1230 to Family1239.
BENCHMARK_CAPTURE(WholeSearchBesidePlainSearch, FewHits, std::u16string(u"family123"))->Unit(benchmark::kMillisecond);
// 5,000 appointments.
BENCHMARK_CAPTURE(WholeSearchBesidePlainSearch, ThousandsOfHits, std::u16string(u"meeting"))
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
