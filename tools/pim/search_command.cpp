/*
 * Turns the command line into one match request, runs it through the object model, and prints a
 * tab-separated line for each hit. The arguments are checked in full before the store is opened,
 * so a usage mistake never reaches it. The request carries the text, the field options and the
 * application pointer into the walk, which reports what it finds through PrintHit. COM has to be
 * running before the application object is created, and is shut down only after that object is
 * released.
 */
#include "search_command.h"

#include <iostream>

#include "com/automation_date.h"
#include "command_line.h"
#include "engine/item_matching.h"
#include "item_text.h"
#include "kernel/unicode_text.h"
#include "store_access.h"

namespace ppc::pim {
namespace {

// vesperon's IDS_NO_SUBJECT: an empty subject is matched and shown as this.
constexpr char16_t NoSubject[] = u"No Subject";

void PrintHit(void*, const MatchedItem* hit) {
    const char* kind = hit->kind == RESULT_CONTACT ? "contact" : hit->kind == RESULT_APPOINTMENT ? "appointment" : "task";
    std::string text = kernel::ToUtf8(reinterpret_cast<const char16_t*>(hit->text));
    // Tabs and line breaks inside the stored text become blanks, which keeps a hit on one line of
    // three columns: oid, kind and text.
    for (char& character : text) {
        if (character == '\t' || character == '\n' || character == '\r') character = ' ';
    }
    // vesperon shows "[date] subject"; the date here is ISO, as everywhere in the tool.
    if (hit->kind == RESULT_APPOINTMENT) text = "[" + IsoDate(hit->start).substr(0, 10) + "] " + text;
    std::cout << hit->oid << "\t" << kind << "\t" << text << "\n";
}

void NoVisit(void*) {}

}  // namespace

int Search(const std::vector<std::string>& arguments) {
    bool contacts = false, calendar = false, tasks = false;
    // Unset differs from false here: it lets a second --begins-with or --contains be refused, and
    // when neither is given the search falls back to contains.
    std::optional<bool> beginsWith;
    std::optional<std::string> fields;
    std::optional<std::string> query;
    for (size_t index = 1; index < arguments.size(); ++index) {
        const std::string& argument = arguments[index];
        if (argument == "--contacts") contacts = true;
        else if (argument == "--calendar") calendar = true;
        else if (argument == "--tasks") tasks = true;
        else if (argument == "--begins-with" || argument == "--contains") {
            if (beginsWith) throw UsageError("give --begins-with or --contains once");
            beginsWith = argument == "--begins-with";
        } else if (argument == "--fields") {
            if (index + 1 >= arguments.size()) throw UsageError("--fields needs a list such as first,last,email");
            fields = arguments[++index];
        } else if (argument.rfind("--", 0) == 0) {
            throw UsageError("unknown option " + argument + " of search");
        } else if (query) {
            throw UsageError("search takes one text (quote it when it has blanks)");
        } else {
            query = argument;
        }
    }
    if (!query || query->empty()) throw UsageError("search needs a text to look for");
    const std::u16string wide = kernel::ToUtf16(*query);
    // The limit counts UTF-16 units, not the bytes of the argument, and keeps one place free for
    // the closing zero. A character past U+FFFF takes two units.
    if (wide.size() > SEARCH_TEXT_SIZE - 1) throw UsageError("the search text is longer than 255 characters");
    if (!contacts && !calendar && !tasks) contacts = calendar = tasks = true;

    // The options vesperon keeps on this device, unless the fields are named.
    ContactFieldOptions options;
    if (fields) {
        // Named fields replace the default choice instead of adding to it, so all six are switched
        // off first.
        options.firstName = options.lastName = options.homePhone = options.mobilePhone = options.company =
            options.email = false;
        size_t at = 0;
        // For "first,email" the names end at 5 and 11, so `at` goes 0, 6, 12 and the loop stops.
        // Because `at` may equal the size, an empty list or a trailing comma still gives an empty
        // name, which is refused as unknown.
        while (at <= fields->size()) {
            size_t comma = fields->find(',', at);
            if (comma == std::string::npos) comma = fields->size();
            const std::string field = fields->substr(at, comma - at);
            if (field == "first") options.firstName = true;
            else if (field == "last") options.lastName = true;
            else if (field == "home") options.homePhone = true;
            else if (field == "mobile") options.mobilePhone = true;
            else if (field == "company") options.company = true;
            else if (field == "email") options.email = true;
            else throw UsageError("unknown field \"" + field + "\" (first, last, home, mobile, company, email)");
            at = comma + 1;
        }
    }
    // Zeroed first, so that the copied query is followed by a zero whatever its length.
    MatchRequest request{};
    std::copy(wide.begin(), wide.end(), reinterpret_cast<char16_t*>(request.query));
    request.beginsWith = beginsWith.value_or(false);
    // The array's end lies past its closing zero, so 11 units are copied: ten characters and the
    // terminator.
    std::copy(std::begin(NoSubject), std::end(NoSubject), reinterpret_cast<char16_t*>(request.noSubject));
    request.options = &options;
    // The object model's logon would make an empty store on a fresh device.
    OpenExistingStore();
    if (FAILED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) throw StoreError("COM cannot be started");
    const HRESULT created = CoCreateInstance(CLSID_Application, nullptr, CLSCTX_INPROC_SERVER, IID_IPOutlookApp,
                                             reinterpret_cast<void**>(&request.application));
    if (FAILED(created) || request.application == nullptr) {
        CoUninitialize();
        throw StoreError("the store's object model cannot be created");
    }
    const HRESULT logon = request.application->Logon(0);
    // The object is released while COM is still up; Check then throws, because `logon` is known to
    // be a failure here.
    if (FAILED(logon)) {
        request.application->Release();
        CoUninitialize();
        Check(logon, "opening the store");
    }
    WalkMatches(&request, contacts, calendar, tasks, NoVisit, PrintHit, nullptr);
    request.application->Logoff();
    request.application->Release();
    CoUninitialize();
    return 0;
}

}  // namespace ppc::pim
