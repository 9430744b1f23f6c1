// The pim tool's conventions and its newer commands as a user meets them:
// help everywhere, the version, the root made when writing, sample asking
// before it adds to a store, edit, agenda and search.
#include <gtest/gtest.h>

#include "pim_process.h"

namespace ppc::pim::testing {
namespace {

using pimstore::TextField;

// Runs the pim tool with the arguments a user would type and checks exit code, output, error text
// and the items left in the store. A PimFolder gives a test its own device folder: Run works on
// it, RunAt takes another root, and Items reads the store back. Runs within a test build on one
// another, so their order matters, above all where later commands use the oids that earlier ones
// handed out.
const std::string Fixtures = FIXTURES_PATH;

TEST(PimCommands, EveryCommandAnswersHelpAndWritesNothing) {
    PimFolder folder;
    const std::vector<std::string> commands = {"add", "edit", "list", "find", "search", "agenda", "show",
                                               "delete", "set-next-oid", "sample", "import", "export"};
    for (const std::string& command : commands) {
        for (const char* help : {"-h", "--help"}) {
            const PimResult result = folder.Run({command, help});
            EXPECT_EQ(result.exitCode, 0) << command << " " << help << ": " << result.errors;
            // Searching backwards from position 0 can match only at the start, so this is a prefix
            // test.
            EXPECT_EQ(result.output.rfind("usage: pim " + command, 0), 0u) << command << ": " << result.output;
            EXPECT_EQ(result.errors, "");
        }
        // The help command and the option must print the same text, so the two cannot drift apart.
        EXPECT_EQ(folder.Run({"help", command}).output, folder.Run({command, "--help"}).output);
    }
    EXPECT_EQ(folder.Run({"--version"}).output.rfind("pim ", 0), 0u);
    EXPECT_NE(folder.Run({"--help"}).output.find("import"), std::string::npos);
    // Checked after all the runs above: none of them may have created the store's file.
    EXPECT_FALSE(std::filesystem::exists(folder.Device("device") / "pim.vol"));
}

TEST(PimCommands, TheRootIsMadeByWritingCommandsOnly) {
    PimFolder folder;
    // Two levels are missing, so checking the parent also catches a command that made just the
    // outer folder.
    const std::filesystem::path missing = folder.root / "new" / "device";
    for (const char* reading : {"list", "search", "export"}) {
        std::vector<std::string> arguments = {reading};
        // Search and export get the arguments they require, so what they report is the missing
        // root and not a usage error.
        if (arguments[0] == "search") arguments.push_back("x");
        if (arguments[0] == "export") arguments.insert(arguments.end(), {"--format", "vcard"});
        const PimResult read = folder.RunAt(missing, arguments);
        EXPECT_NE(read.exitCode, 0) << reading;
        EXPECT_NE(read.errors.find("does not exist"), std::string::npos) << read.errors;
        EXPECT_FALSE(std::filesystem::exists(missing.parent_path())) << reading;
    }
    const PimResult written = folder.RunAt(missing, {"add", "contact", "--first", "Ada"});
    EXPECT_EQ(written.exitCode, 0) << written.errors;
    EXPECT_TRUE(std::filesystem::exists(std::filesystem::path(missing) / "pim.vol"));
}

TEST(PimCommands, SampleIntoAStoreWithItemsAsksForForce) {
    PimFolder folder;
    const std::vector<std::string> sample = {"sample", "--contacts", "3", "--tasks", "2"};
    ASSERT_EQ(folder.Run(sample).exitCode, 0);
    const PimResult again = folder.Run(sample);
    EXPECT_EQ(again.exitCode, 1);
    // The count is that of the first run: 3 contacts and 2 tasks.
    EXPECT_NE(again.errors.find("the store holds 5 items already; give --force"), std::string::npos) << again.errors;
    EXPECT_EQ(folder.Items().size(), 5u);
    std::vector<std::string> forced = sample;
    forced.push_back("--force");
    ASSERT_EQ(folder.Run(forced).exitCode, 0);
    // Forcing adds to the store and does not replace its content: 5 and 5 make 10.
    EXPECT_EQ(folder.Items().size(), 10u);
}

TEST(PimCommands, EditChangesTheNamedFieldsOnly) {
    PimFolder folder;
    // Adding prints the new item's oid. The edits below address the items as 1, 2 and 3, which
    // these three outputs pin down.
    ASSERT_EQ(folder.Run({"add", "contact", "--first", "Zoë", "--company", "Contoso", "--mobile", "1"}).output, "1\n");
    ASSERT_EQ(folder.Run({"add", "appointment", "--subject", "Talk", "--start", "2026-12-07T09:00", "--end",
                          "2026-12-07T10:30"}).output,
              "2\n");
    ASSERT_EQ(folder.Run({"add", "task", "--subject", "Rent", "--due", "2026-12-31"}).output, "3\n");
    // An empty value clears a field. The first name is not mentioned and has to survive.
    ASSERT_EQ(folder.Run({"edit", "1", "--mobile", "+48 600", "--company", "", "--job-title", "Chef"}).exitCode, 0);
    // No end is given, so the length of 90 minutes must be kept: 09:00 to 10:30 becomes 14:00 to
    // 15:30 on the new day.
    ASSERT_EQ(folder.Run({"edit", "2", "--start", "2026-12-08T14:00", "--location", "Hall", "--body", "Slides",
                          "--reminder", "15"})
                  .exitCode,
              0);
    ASSERT_EQ(folder.Run({"edit", "3", "--complete", "yes", "--due", ""}).exitCode, 0);
    // The snapshot serves twice: for the checks on the edits, and as the state that the refused
    // edits must leave as it is.
    const auto items = folder.Items();
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].Text(TextField::FirstName), u"Zoë");
    EXPECT_EQ(items[0].Text(TextField::MobileTelephoneNumber), u"+48 600");
    EXPECT_EQ(items[0].Text(TextField::CompanyName), u"");
    EXPECT_EQ(items[0].Text(TextField::JobTitle), u"Chef");
    EXPECT_EQ(folder.Run({"show", "2"}).output.find("Start\t2026-12-08T14:00\nEnd\t2026-12-08T15:30\n") !=
                  std::string::npos,
              true)
        << "the end moves with the start";
    EXPECT_EQ(items[1].Text(TextField::Location), u"Hall");
    EXPECT_EQ(items[1].Text(TextField::Body), u"Slides");
    EXPECT_TRUE(items[1].reminderSet);
    EXPECT_EQ(items[1].reminderMinutes, 15);
    EXPECT_TRUE(items[2].complete);
    EXPECT_FALSE(items[2].due);

    // A year of 365 days has 525600 minutes, so 525601 is the first value past the limit. Edit 3
    // without options names nothing to change, and oid 9 belongs to none of the three items.
    const std::vector<std::vector<std::string>> refused = {
        {"edit", "1", "--subject", "x"},           // not a contact's field
        {"edit", "2", "--end", "2026-12-01T00:00"},  // before the start
        {"edit", "3", "--complete", "maybe"},
        {"edit", "2", "--reminder", "soon"},
        {"edit", "2", "--reminder", "525601"},  // more than a year
        {"edit", "3", "--reminder", "5"},        // tasks have none
        {"edit", "3"},
        {"edit", "9", "--subject", "x"},
    };
    for (const auto& arguments : refused) {
        const PimResult result = folder.Run(arguments);
        EXPECT_NE(result.exitCode, 0) << arguments[1] << " " << (arguments.size() > 2 ? arguments[2] : "");
        EXPECT_EQ(result.errors.rfind("pim: ", 0), 0u) << result.errors;
    }
    EXPECT_EQ(folder.Items(), items) << "a refused edit changes nothing";
}

TEST(PimCommands, AgendaListsOccurrencesAndDueTasksInOrder) {
    PimFolder folder;
    ASSERT_EQ(folder.Run({"import", Fixtures + "/calendar.ics"}).exitCode, 0);
    // An end given as a bare day takes in that whole day: the 15:00 review on the 9th is listed.
    // Occurrences of one series repeat its oid.
    EXPECT_EQ(folder.Run({"agenda", "2026-12-07", "2026-12-09"}).output,
              "2026-12-07T09:15\t1\tappointment\tStand-up, daily\n"
              "2026-12-07T10:00\t10\tappointment\tHourly check\n"
              "2026-12-07T15:00\t2\tappointment\tReview with New York\n"
              "2026-12-08T09:15\t1\tappointment\tStand-up, daily\n"
              "2026-12-08T19:00\t5\tappointment\tClub night\n"
              "2026-12-09T03:00\t3\tappointment\tLate call\n"
              "2026-12-09T15:00\t2\tappointment\tReview with New York\n");
    // Position 0 makes the task the first line: the range starts at noon, so nothing from that
    // morning may come before it.
    EXPECT_EQ(folder.Run({"agenda", "2026-12-18T12:00", "2026-12-31"}).output.find("2026-12-18T17:00\t12\ttask\tWrite the report\n"),
              0u);
    const std::string end = folder.Run({"agenda", "2026-12-24", "2026-12-31"}).output;
    EXPECT_NE(end.find("2026-12-24T00:00\t9\tappointment\tWinter holiday ❄\n"), std::string::npos) << end;
    // A due date without a time is listed at midnight, ahead of the 17:00 appointment on the same
    // day.
    EXPECT_NE(end.find("2026-12-31T00:00\t11\ttask\tPay the rent\n"), std::string::npos) << end;
    EXPECT_NE(end.find("2026-12-31T17:00\t4\tappointment\tMonth-end close\n"), std::string::npos) << end;
    // Refused ranges: one that ends before it starts, and one of fourteen years.
    EXPECT_NE(folder.Run({"agenda", "2026-12-09", "2026-12-08"}).exitCode, 0);
    EXPECT_NE(folder.Run({"agenda", "2026-01-01", "2040-01-01"}).exitCode, 0);
}

TEST(PimCommands, SearchMatchesAsVesperonDoes) {
    PimFolder folder;
    // The order of the files fixes the oids in the expected output: the calendar's 12 items come
    // first, so contacts start at 13.
    ASSERT_EQ(folder.Run({"import", Fixtures + "/calendar.ics", Fixtures + "/contacts-30.vcf",
                          Fixtures + "/contacts-21.vcf"}).exitCode,
              0);
    struct Case {
        std::vector<std::string> arguments;
        const char* output;
    };
    // The start day in brackets is display only: "re" with --begins-with still finds the review,
    // whose line starts with "[2026-12-07]". In the same way "yamada t" matches last name before
    // first, while the line prints them the other way round.
    const Case cases[] = {
        // Upper-cased as the device does: "ZO" in "Zoë", the e-mail counts too.
        {{"search", "zo"}, "15\tcontact\tZoë Łukasiewicz\n"},
        {{"search", "ŁUKASIEWICZ"}, "15\tcontact\tZoë Łukasiewicz\n"},
        // Contains, everywhere: an appointment shows its start day.
        {{"search", "re"}, "2\tappointment\t[2026-12-07] Review with New York\n11\ttask\tPay the rent\n12\ttask\tWrite the report\n"},
        {{"search", "--tasks", "re"}, "11\ttask\tPay the rent\n12\ttask\tWrite the report\n"},
        {{"search", "--begins-with", "re"}, "2\tappointment\t[2026-12-07] Review with New York\n"},
        // "Last first" counts when both names are chosen; the e-mail only when chosen.
        {{"search", "--begins-with", "yamada t"}, "13\tcontact\tTarō Yamada\n"},
        {{"search", "--fields", "first", "--begins-with", "yamada"}, ""},
        {{"search", "--fields", "email", "example.jp"}, "13\tcontact\tTarō Yamada\n"},
        {{"search", "--fields", "first", "example.jp"}, ""},
    };
    for (const Case& test : cases) {
        const PimResult result = folder.Run(test.arguments);
        // A search that finds nothing still succeeds, with empty output.
        EXPECT_EQ(result.exitCode, 0) << result.errors;
        EXPECT_EQ(result.output, test.output) << test.arguments.back();
    }
    // Wrong arguments give exit code 2, unlike the 1 of a sample refused for lack of --force. A
    // search text of 256 characters is already too long.
    for (const std::vector<std::string>& refused :
         std::vector<std::vector<std::string>>{{"search"}, {"search", ""}, {"search", "--fields", "phone", "x"},
                                               {"search", "a", "b"}, {"search", std::string(256, 'a')}}) {
        EXPECT_EQ(folder.Run(refused).exitCode, 2);
    }
}

}  // namespace
}  // namespace ppc::pim::testing
