// Importing a 10,000-contact vCard file and a 10,000-event iCalendar file
// into a fresh store, beside a plain parse of the same text by the reader
// alone: our own vCard reader, and libical's parser.
#include <benchmark/benchmark.h>

#include <libical/ical.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "calendar_reader.h"
#include "contact_of_vcard.h"
#include "pimstore/store.h"
#include "vcard_reader.h"

namespace {

using namespace ppc;

// Each generated text is built on its first request and kept for the run, and the benchmarks fetch
// it before their loops, so building it is not timed. The parse benchmarks stop at cards or
// components. The import benchmarks go on to turn the text into item records, then open a store in
// an emptied folder and save the records by UID. The UIDs carry the item's index and so differ
// within a file, which keeps one item from replacing another.
constexpr int ItemCount = 10000;

const std::string& ContactsFile() {
    static const std::string text = [] {
        std::string file;
        char card[1024];
        for (int index = 0; index < ItemCount; ++index) {
            // The doubled backslashes leave an escaped comma and semicolon in the text. The note
            // is folded in the middle of a word: "an" ends one line, and the next begins with the
            // space that marks a continuation, so a reader has to drop the break and the space to
            // get "and".
            std::snprintf(card, sizeof card,
                          "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:contact-%05d@example.com\r\nN:Łukasiewicz %d;Zoë;;;\r\n"
                          "FN:Zoë Łukasiewicz %d\r\nORG:Contoso Pharmaceuticals\\, Inc.;Research\r\n"
                          "TEL;TYPE=CELL:+1 425 555 %04d\r\nTEL;TYPE=HOME,VOICE:+1 206 555 %04d\r\n"
                          "EMAIL;TYPE=INTERNET:zoe.%d@example.com\r\nEMAIL;TYPE=INTERNET:z%d@example.org\r\n"
                          "CATEGORIES:Work,Friends\r\nNOTE:Met at the conference in Kraków\\; likes long walks an\r\n"
                          " d short meetings.\r\nEND:VCARD\r\n",
                          index, index, index, index % 10000, (index * 7) % 10000, index, index);
            file += card;
        }
        return file;
    }();
    return text;
}

// Cycles through four shapes of event by index, 2,500 of each: a weekly series in a named time
// zone, a daily series with an exception, an all-day event and a single event in UTC.
const std::string& CalendarFile() {
    static const std::string text = [] {
        std::string file = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Bench//EN\r\n";
        char event[1024];
        for (int index = 0; index < ItemCount; ++index) {
            // Stopping at day 28 keeps the date valid in every month. Index 30 gives day 3 (30 %
            // 28 is 2) and month 7 (30 % 12 is 6).
            const int day = 1 + index % 28, month = 1 + index % 12;
            if (index % 4 == 0) {
                std::snprintf(event, sizeof event,
                              "BEGIN:VEVENT\r\nUID:event-%05d@example.com\r\nDTSTAMP:20261201T120000Z\r\n"
                              "SUMMARY:Weekly review %d\r\nLOCATION:Room %d\r\n"
                              "DTSTART;TZID=America/New_York:2026%02d%02dT090000\r\n"
                              "DTEND;TZID=America/New_York:2026%02d%02dT100000\r\n"
                              "RRULE:FREQ=WEEKLY;INTERVAL=2;BYDAY=MO,WE;COUNT=20\r\nEND:VEVENT\r\n",
                              index, index, index % 40, month, day, month, day);
            } else if (index % 4 == 1) {
                // EXDATE names the same moment as DTSTART, so it takes out the first of the 30
                // occurrences and leaves 29.
                std::snprintf(event, sizeof event,
                              "BEGIN:VEVENT\r\nUID:event-%05d@example.com\r\nDTSTAMP:20261201T120000Z\r\n"
                              "SUMMARY:Stand-up %d\r\nDTSTART:2026%02d%02dT091500\r\nDTEND:2026%02d%02dT093000\r\n"
                              "RRULE:FREQ=DAILY;COUNT=30\r\nEXDATE:2026%02d%02dT091500\r\nCATEGORIES:Work,Team\r\n"
                              "END:VEVENT\r\n",
                              index, index, month, day, month, day, month, day);
            } else if (index % 4 == 2) {
                // The end of an all-day event is exclusive, so one day is written as day to day +
                // 1. In this branch index % 28 is 2, 6 and so on up to 26, so the end is never
                // later than day 28 and needs no carry into the next month.
                std::snprintf(event, sizeof event,
                              "BEGIN:VEVENT\r\nUID:event-%05d@example.com\r\nDTSTAMP:20261201T120000Z\r\n"
                              "SUMMARY:Holiday %d\r\nDTSTART;VALUE=DATE:2026%02d%02d\r\nDTEND;VALUE=DATE:2026%02d%02d\r\n"
                              "END:VEVENT\r\n",
                              index, index, month, day, month, day + 1);
            } else {
                std::snprintf(event, sizeof event,
                              "BEGIN:VEVENT\r\nUID:event-%05d@example.com\r\nDTSTAMP:20261201T120000Z\r\n"
                              "SUMMARY:Lunch with a client %d\r\nDESCRIPTION:Bring the contract.\r\n"
                              "DTSTART:2026%02d%02dT110000Z\r\nDTEND:2026%02d%02dT123000Z\r\nEND:VEVENT\r\n",
                              index, index, month, day, month, day);
            }
            file += event;
        }
        return file + "END:VCALENDAR\r\n";
    }();
    return text;
}

// The process id keeps simultaneous runs apart. The folder is emptied on each call, as otherwise a
// second iteration would meet the UIDs saved by the first.
std::filesystem::path FreshStoreFile() {
    const auto folder = std::filesystem::temp_directory_path() / ("import-bench-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder / "pim.vol";
}

// Opening the store counts towards the import time, since the callers resume the clock before
// this. A failure aborts the whole program, so a failed import is never reported as a fast one.
void ImportInto(const std::filesystem::path& file, std::vector<pimstore::ItemRecord>& records) {
    auto store = pimstore::Store::Open(file).store;
    size_t replaced = 0;
    if (!store || FAILED(store->SaveAllByUid(records, &replaced))) std::abort();
}

void VCardParse(benchmark::State& state) {
    const std::string& text = ContactsFile();
    for (auto _ : state) {
        auto cards = pim::ReadVCards(text);
        benchmark::DoNotOptimize(cards.data());
    }
    // The size of the text in millions of bytes, not a rate.
    state.counters["MB"] = double(text.size()) / 1e6;
}
BENCHMARK(VCardParse)->Unit(benchmark::kMillisecond);

void VCardImport(benchmark::State& state) {
    const std::string& text = ContactsFile();
    for (auto _ : state) {
        // Deleting the previous store and making the folder stay outside the measured time.
        state.PauseTiming();
        const auto file = FreshStoreFile();
        state.ResumeTiming();
        pim::ImportNotes notes;
        std::vector<pimstore::ItemRecord> records;
        // The cards are a temporary that the range-for keeps alive until the loop ends; the notes
        // gather over all cards.
        for (const pim::VCard& card : pim::ReadVCards(text)) records.push_back(pim::ContactOfVCard(card, notes));
        ImportInto(file, records);
    }
}
BENCHMARK(VCardImport)->Unit(benchmark::kMillisecond)->Iterations(5);

void ICalendarParse(benchmark::State& state) {
    const std::string& text = CalendarFile();
    for (auto _ : state) {
        icalcomponent* calendar = icalparser_parse_string(text.c_str());
        benchmark::DoNotOptimize(calendar);
        // The parsed tree belongs to the caller. Freeing it inside the loop is timed, just as the
        // cards are destroyed within each pass of VCardParse.
        icalcomponent_free(calendar);
    }
    state.counters["MB"] = double(text.size()) / 1e6;
}
BENCHMARK(ICalendarParse)->Unit(benchmark::kMillisecond);

void ICalendarImport(benchmark::State& state) {
    const std::string& text = CalendarFile();
    for (auto _ : state) {
        state.PauseTiming();
        const auto file = FreshStoreFile();
        state.ResumeTiming();
        pim::ReadFile read = pim::ReadCalendar(text);
        std::vector<pimstore::ItemRecord> records;
        // The records are moved out because the read result is not used again, which spares a copy
        // of their texts.
        for (pim::ReadItem& item : read.items) records.push_back(std::move(item.record));
        ImportInto(file, records);
    }
}
BENCHMARK(ICalendarImport)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
