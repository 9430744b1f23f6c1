// The pim tool as a user runs it: what it prints, and that bad input is
// refused with a message and leaves the store untouched.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "program.h"

namespace {

using Result = ppc::testing::ProgramRun;

// Each test gets its own root with an empty "device" folder and no store in it. The tool runs as a
// separate process every time, so what one command did reaches the next through the files on disk
// alone.
class PimTool : public ::testing::Test {
protected:
    std::filesystem::path root;

    void SetUp() override {
        // The process id and the test's name keep the folders of tests running at the same time
        // apart.
        root = std::filesystem::temp_directory_path() /
               ("pim-tool-" + std::to_string(getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "device");
    }
    void TearDown() override {
        // The folder of a failed test is kept for a look at its store.
        if (!HasFailure()) std::filesystem::remove_all(root);
    }

    // The device folder isn't created here. SetUp makes "device", and a test that wants another
    // one makes it itself or leaves it missing on purpose.
    Result Run(std::vector<std::string> arguments, const std::string& device = "device") {
        arguments.insert(arguments.begin(), {"--root", (root / device).string()});
        return ppc::testing::RunProgram(PIM_PATH, arguments, {});
    }
};

// One long session on one store: the four adds give out oids 1 to 4, and the later steps name
// items by these numbers, so a step put in between would shift them.
TEST_F(PimTool, AddListFindShowDelete) {
    EXPECT_EQ(Run({"add", "contact", "--first", "Zoë", "--last", "Łukasiewicz", "--email1", "zoe@example.com"}).output, "1\n");
    // No day is given for the recurrence, so it comes from the start: February 29 makes it day 29,
    // which the show further down spells out.
    EXPECT_EQ(Run({"add", "appointment", "--subject", "Stand-up", "--start", "2024-02-29T09:15", "--recur", "monthly",
                   "--count", "3"}).output,
              "2\n");
    EXPECT_EQ(Run({"add", "task", "--subject", "Pay rent", "--due", "2024-03-01"}).output, "3\n");
    // This contact has a company but no first or last name. Its line in the list ends with the
    // bare space that joins the two names.
    EXPECT_EQ(Run({"add", "contact", "--company", "Contoso"}).output, "4\n");
    // The list goes by kind and then by oid, which is why contact 4 comes before appointment 2.
    EXPECT_EQ(Run({"list"}).output,
              "1\tcontact\tZoë Łukasiewicz\n4\tcontact\t \n2\tappointment\tStand-up\n3\ttask\tPay rent\n");
    EXPECT_EQ(Run({"list", "tasks"}).output, "3\ttask\tPay rent\n");
    // find prints what list prints; dates are ISO as everywhere else.
    EXPECT_EQ(Run({"find", "contacts", "[Oid] <> 0 OR [Oid] = 0"}).output, "1\tcontact\tZoë Łukasiewicz\n4\tcontact\t \n");
    EXPECT_EQ(Run({"find", "contacts", "[Email1Address] = \"zoe@example.com\""}).output, "1\tcontact\tZoë Łukasiewicz\n");
    EXPECT_EQ(Run({"find", "calendar", "[Start] = \"2024-02-29T09:15\""}).output, "2\tappointment\tStand-up\n");
    // The appointment meets the first half. In the second half the quoted date is compared with a
    // text field, and no subject reads like that, so nothing is printed.
    EXPECT_EQ(Run({"find", "calendar", "[Start] >= \"2024-02-29\" AND [Subject] = \"2024-02-29\""}).output, "");
    const Result shown = Run({"show", "2"});
    EXPECT_NE(shown.output.find("Subject\tStand-up\n"), std::string::npos) << shown.output;
    EXPECT_NE(shown.output.find("Start\t2024-02-29T09:15\n"), std::string::npos) << shown.output;
    EXPECT_NE(shown.output.find("Recurrence\tEvery month on day 29, 3 times\n"), std::string::npos) << shown.output;
    EXPECT_EQ(Run({"delete", "1"}).exitCode, 0);
    EXPECT_EQ(Run({"find", "contacts", "[Oid] <> 0 OR [Oid] = 0"}).output, "4\tcontact\t \n");
    // The same delete a second time must fail, because the item is gone.
    EXPECT_NE(Run({"delete", "1"}).exitCode, 0);
    // 3000000000 is above 2147483647, the largest signed 32-bit number, so an oid passed through a
    // signed type anywhere on the way would come out wrong here.
    EXPECT_EQ(Run({"set-next-oid", "3000000000"}).exitCode, 0);
    EXPECT_EQ(Run({"add", "task", "--subject", "high"}).output, "3000000000\n");
    // 2147483648 is the first value past the signed range, so the number in the condition has to
    // be read as unsigned or wider as well.
    EXPECT_EQ(Run({"find", "tasks", "[Oid] > 2147483648"}).output, "3000000000\ttask\thigh\n");
    // No item ever had oid 5, yet it is refused: what counts is the highest oid given out,
    // 3000000000, so the lowest that may come next is 3000000001.
    const Result reused = Run({"set-next-oid", "5"});
    EXPECT_NE(reused.exitCode, 0) << "oids are never reused";
    EXPECT_NE(reused.errors.find("oids below 3000000001 have been given out already; they are never reused"),
              std::string::npos)
        << reused.errors;
}

TEST_F(PimTool, BadInputIsRefusedAndWritesNothing) {
    // Several cases sit right at a limit: oid 0 and 4294967296 lie on either side of the valid 1
    // to 4294967295, and February 30 is one day too many even in a leap year. Others pair options
    // that exclude each other, such as --count with --until, or give one without the option it
    // needs, such as --count without --recur.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"frobnicate"},
        {"add"},
        {"add", "note", "--subject", "x"},
        {"add", "contact", "--nickname", "x"},
        {"add", "contact", "--first"},
        {"add", "contact", "--first", "a", "--first", "b"},
        {"add", "contact", "first", "a"},
        {"add", "task", "--subject", "x", "--due", "2024-02-30"},
        {"add", "task", "--subject", "x", "--due", "01/02/2024"},
        {"add", "task", "--subject", "x", "--due", "2024-01-01T25:00"},
        {"add", "appointment", "--subject", "x"},
        {"add", "appointment", "--start", "2024-01-01", "--recur", "hourly"},
        {"add", "appointment", "--start", "2024-01-01", "--count", "3"},
        {"add", "appointment", "--start", "2024-01-01", "--recur", "daily", "--interval", "0"},
        {"add", "appointment", "--start", "2024-01-01", "--recur", "daily", "--count", "2", "--until", "2024-02-01"},
        {"add", "appointment", "--start", "2024-01-01T10:00", "--end", "2023-12-31"},
        {"show", "abc"},
        {"show", "0"},
        {"show", "4294967296"},
        {"show", "-1"},
        {"list", "notes"},
        {"find", "contacts"},
        {"find", "contacts", "[Oid] = 1 OR 1=1"},
        {"find", "contacts", "[Subject] = \"x\""},
        {"find", "calendar", "([Oid] = 1"},
        {"set-next-oid", "0"},
        {"set-next-oid", "99999999999999999999"},
        {"sample", "--contacts", "x"},
        {"sample", "--contacts", "2000000"},
        {"sample", "--people", "3"},
        {"sample"},
        {"sample", "--contacts", "0", "--seed", "4"},
    };
    for (const auto& arguments : cases) {
        const Result result = Run(arguments);
        std::string line;
        // The joined arguments say in a failure message which case it was.
        for (const std::string& argument : arguments) line += argument + " ";
        EXPECT_NE(result.exitCode, 0) << line;
        // With a start position of 0, rfind finds the text at the very beginning or not at all, so
        // this checks a prefix.
        EXPECT_EQ(result.errors.rfind("pim: ", 0), 0u) << line << ": " << result.errors;
        EXPECT_TRUE(result.output.empty()) << line;
        // The cases share one device folder, and this check keeps them independent: each starts
        // without a store because none before it made one.
        EXPECT_FALSE(std::filesystem::exists(root / "device" / "pim.vol")) << line << " wrote the store";
    }
    // A mistyped root must be refused too, and the tool must not create the folder.
    const Result missingRoot = Run({"list"}, "no-such-folder");
    EXPECT_NE(missingRoot.exitCode, 0);
    EXPECT_FALSE(std::filesystem::exists(root / "no-such-folder"));
}

// A first look at a fresh device must not leave an empty store behind: the
// run command gives only a device without items its sample store.
TEST_F(PimTool, CommandsThatReadOrRemoveMakeNoStoreOnAFreshDevice) {
    // These commands are well formed, so the reason left to refuse them is the missing store.
    const std::vector<std::vector<std::string>> cases = {
        {"list"},
        {"list", "tasks"},
        {"find", "contacts", "[Oid] <> 0 OR [Oid] = 0"},
        {"show", "1"},
        {"search", "anna"},
        {"agenda", "2026-12-01", "2026-12-31"},
        {"export", "--format", "vcard"},
        {"edit", "1", "--subject", "x"},
        {"delete", "1"},
    };
    for (const auto& arguments : cases) {
        const Result result = Run(arguments);
        // The code is 1 here, while arguments that are wrong in themselves give 2.
        EXPECT_EQ(result.exitCode, 1) << arguments[0];
        EXPECT_TRUE(result.output.empty()) << arguments[0];
        EXPECT_EQ(result.errors.rfind("pim: there is no PIM store on this device yet", 0), 0u)
            << arguments[0] << ": " << result.errors;
        // SQLite keeps its journal and shared memory in files beside the store, so a store that
        // was opened and then removed could still leave these two behind.
        for (const char* file : {"pim.vol", "pim.vol-wal", "pim.vol-shm"})
            EXPECT_FALSE(std::filesystem::exists(root / "device" / file)) << arguments[0] << " left " << file;
    }
    // Adding makes the store, and from then on an empty folder lists as nothing.
    ASSERT_EQ(Run({"add", "task", "--subject", "first"}).exitCode, 0);
    // The oid is 1 because the refused commands above gave none out. Deleting the only item leaves
    // a store that exists but is empty, which list must accept.
    ASSERT_EQ(Run({"delete", "1"}).exitCode, 0);
    const Result listed = Run({"list"});
    EXPECT_EQ(listed.exitCode, 0) << listed.errors;
    EXPECT_EQ(listed.output, "");
}

TEST_F(PimTool, SampleIsReproducibleAndVaried) {
    std::filesystem::create_directories(root / "second");
    std::filesystem::create_directories(root / "third");
    // The seed has to stay the last argument, because the third run changes it through back().
    const std::vector<std::string> sample = {"sample", "--contacts", "60", "--appointments", "40", "--tasks", "20", "--seed", "42"};
    ASSERT_EQ(Run(sample).exitCode, 0);
    ASSERT_EQ(Run(sample, "second").exitCode, 0);
    std::vector<std::string> other = sample;
    other.back() = "43";
    ASSERT_EQ(Run(other, "third").exitCode, 0);
    const std::string listed = Run({"list"}).output;
    EXPECT_EQ(listed, Run({"list"}, "second").output);
    EXPECT_NE(listed, Run({"list"}, "third").output);
    // 60 contacts, 40 appointments and 20 tasks make 120 items with one line each. A line break
    // inside a name or subject would raise the count.
    EXPECT_EQ(std::count(listed.begin(), listed.end(), '\n'), 120);
    // Names beyond ASCII, some empty names and subjects, recurring appointments.
    EXPECT_TRUE(listed.find("É") != std::string::npos || listed.find("Ł") != std::string::npos ||
                listed.find("ö") != std::string::npos);
    EXPECT_NE(listed.find("\tcontact\t"), std::string::npos);
    // The line break directly after the tab means that the subject is empty.
    EXPECT_NE(listed.find("\tappointment\t\n"), std::string::npos) << "some subjects are empty";
    size_t recurring = 0;
    // The contacts take oids 1 to 60, so the 40 appointments are 61 to 100.
    for (int oid = 61; oid <= 100; ++oid) {
        if (Run({"show", std::to_string(oid)}).output.find("Recurrence\t") != std::string::npos) ++recurring;
    }
    EXPECT_GT(recurring, 0u);
}

TEST_F(PimTool, ErrorsSayWhatIsWrong) {
    // The byte FC never occurs in UTF-8, and C3 opens a two-byte character but is followed by a
    // quote. The bad condition is argument 3 because counting starts at the command, after --root
    // and its value. The dates 1899-12-31 and 3000-01-01T00:00 lie just outside the range at
    // either end.
    const struct {
        std::vector<std::string> arguments;
        const char* errors;
    } cases[] = {
        {{"add", "contact", "--first", "M\xFCller"}, "pim: the value of --first is not UTF-8 text: \"M\\xFCller\"\n"},
        {{"find", "contacts", "[FirstName] = \"\xC3\""}, "pim: argument 3 is not UTF-8 text: \"[FirstName] = \"\\xC3\"\"\n"},
        {{"add", "task", "--subject", "x", "--due", "0001-01-01"},
         "pim: --due 0001-01-01 is outside the dates the store holds, 1900-01-01 to 2999-12-31\n"},
        {{"add", "appointment", "--subject", "x", "--start", "3000-01-01T00:00"},
         "pim: --start 3000-01-01T00:00 is outside the dates the store holds, 1900-01-01 to 2999-12-31\n"},
        {{"add", "task", "--subject", "x", "--due", "1899-12-31"},
         "pim: --due 1899-12-31 is outside the dates the store holds, 1900-01-01 to 2999-12-31\n"},
    };
    for (const auto& entry : cases) {
        const Result result = Run(entry.arguments);
        EXPECT_EQ(result.exitCode, 2) << entry.errors;
        // The usage text that follows the message is cut off before comparing. If there is none,
        // find returns npos and the whole text is compared.
        EXPECT_EQ(result.errors.substr(0, result.errors.find("usage:")), entry.errors);
        EXPECT_FALSE(std::filesystem::exists(root / "device" / "pim.vol")) << entry.errors;
    }
    // The first and last days are the store's.
    EXPECT_EQ(Run({"add", "task", "--subject", "first", "--due", "1900-01-01"}).exitCode, 0);
    EXPECT_EQ(Run({"add", "task", "--subject", "last", "--due", "2999-12-31"}).exitCode, 0);
}

TEST_F(PimTool, AFullIdentifierSpaceIsSaidPlainly) {
    // 4294967295 is the largest unsigned 32-bit number. Moving the counter there reaches the end
    // of the oids with a single add.
    ASSERT_EQ(Run({"set-next-oid", "4294967295"}).exitCode, 0);
    EXPECT_EQ(Run({"add", "task", "--subject", "last"}).output, "4294967295\n");
    // The next number would be 4294967296, which 32 bits can't hold; the add must fail and not
    // start again from 0.
    const Result full = Run({"add", "task", "--subject", "one too many"});
    EXPECT_EQ(full.exitCode, 1);
    EXPECT_EQ(full.errors,
              "pim: saving the item failed: every oid up to 4294967295 has been given out, and oids are never reused, "
              "so the store takes no new item\n");
    // The failed add has left the last item in place, and the store can still be read.
    EXPECT_EQ(Run({"list", "tasks"}).output, "4294967295\ttask\tlast\n");
}

}  // namespace
