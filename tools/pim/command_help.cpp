/*
 * Maps the name of a pim command to its usage text and tells whether an argument list asks for
 * help. Most texts are literals written out here, while those of import, export and sync come from
 * the headers of those commands. Neither function prints or keeps state: the caller decides when
 * to ask and where the text goes.
 */
#include "command_help.h"

#include <algorithm>

#include "export_command.h"
#include "import_command.h"
#include "sync_command.h"

namespace ppc::pim {

// Compares the name exactly, case included, so "Add" finds nothing. The caller gets a pointer it
// must not free. The texts are not derived from the code that parses the options, so an option
// added or renamed there must be changed here by hand.
const char* UsageOf(const std::string& command) {
    if (command == "add") {
        // Adjacent literals join into one string, so each line needs its own \n; the last one ends
        // the text, and a caller need not add another.
        return "usage: pim add contact [--first X] [--last X] [--company X] [--mobile X] [--home X] [--home2 X]\n"
               "                       [--email1 X] [--email2 X] [--email3 X]\n"
               "       pim add appointment --subject X --start DATE [--end DATE] [--all-day yes|no]\n"
               "                       [--location X] [--body X] [--reminder MINUTES]\n"
               "                       [--recur daily|weekly|monthly|yearly [--interval N] [--count N | --until DATE]]\n"
               "       pim add task --subject X [--start DATE] [--due DATE]\n"
               "  Adds one item and prints its oid. DATE is YYYY-MM-DD or YYYY-MM-DDTHH:MM (local time).\n";
    }
    if (command == "edit") {
        return "usage: pim edit OID --FIELD VALUE...\n"
               "  Changes fields of one item; an empty VALUE clears a text.\n"
               "  contact: --first --last --company --job-title --file-as --mobile --home --home2 --work\n"
               "           --email1 --email2 --email3 --categories\n"
               "  appointment: --subject --location --body --start --end --categories\n"
               "               --reminder MINUTES (before the start; empty: none)\n"
               "               --all-day yes|no (yes: whole days, --end the last one; no: 09:00 to 10:00)\n"
               "  task: --subject --start --due --complete yes|no --categories\n";
    }
    if (command == "list") {
        return "usage: pim list [contacts|calendar|tasks]\n"
               "  One line per item: OID <tab> kind <tab> name or subject.\n";
    }
    if (command == "find") {
        // The example's single quotes are for the shell: without them it would take > and < as
        // redirections and strip the double quotes.
        return "usage: pim find contacts|calendar|tasks RESTRICTION\n"
               "  The items a restriction of the object model selects, as list prints them, e.g.\n"
               "  pim find calendar '[Start] >= \"2026-12-01T00:00\" AND [Subject] <> \"\"'\n"
               "  Dates in the restriction are YYYY-MM-DD or YYYY-MM-DDTHH:MM.\n";
    }
    if (command == "search") {
        return "usage: pim search [--begins-with|--contains] [--contacts] [--calendar] [--tasks]\n"
               "                  [--fields first,last,home,mobile,company,email] TEXT\n"
               "  Matches as vesperon does: by default everywhere, text contained, and the contact\n"
               "  fields vesperon's options hold on this device. One line per hit:\n"
               "  OID <tab> kind <tab> text, an appointment's as \"[YYYY-MM-DD] subject\".\n";
    }
    if (command == "agenda") {
        return "usage: pim agenda FROM TO\n"
               "  Appointments (each occurrence of a recurring one, as changed) starting and tasks due from FROM\n"
               "  to TO, in order: DATE <tab> OID <tab> kind <tab> subject. FROM and TO are dates\n"
               "  (YYYY-MM-DD, TO's whole day included) or YYYY-MM-DDTHH:MM; at most ten years apart.\n";
    }
    if (command == "show") {
        return "usage: pim show OID\n"
               "  Every field of one item, one per line: name <tab> value. A series' changed\n"
               "  occurrences follow, one line each: Exception <tab> its original day, then\n"
               "  name <tab> value for its start, end and each field it changed.\n";
    }
    if (command == "delete") return "usage: pim delete OID\n";
    if (command == "set-next-oid") {
        return "usage: pim set-next-oid N\n  Moves the store's oid counter on to N; oids are never given out twice.\n";
    }
    if (command == "sample") {
        return "usage: pim sample [--contacts N] [--appointments N] [--tasks N] [--seed S] [--force]\n"
               "  Adds made-up items; into a store that holds items already only with --force.\n";
    }
    // A string object rather than a literal: the pointer holds only while ImportUsage exists
    // unchanged.
    if (command == "import") return ImportUsage.c_str();
    if (command == "export") return ExportUsage;
    if (command == "sync") return SyncUsage;
    // An unknown or empty name ends here, so callers must test for null before printing or making
    // a std::string of the result.
    return nullptr;
}

// The first element is skipped unread, so the list must hold at least one: {"edit", "--help"}
// gives true, {"--help"} alone false, and {"edit"} leaves an empty range, also false. Only a whole
// argument matches, not "--help=add".
bool AsksForHelp(const std::vector<std::string>& arguments) {
    return std::any_of(arguments.begin() + 1, arguments.end(),
                       [](const std::string& argument) { return argument == "-h" || argument == "--help"; });
}

}  // namespace ppc::pim
