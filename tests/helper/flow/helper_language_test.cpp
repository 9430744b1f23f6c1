// Where the occurrence question takes its words: the language library named
// in the registry (its key made when missing), else the default path, then
// that path without its leading backslash; without any library, built-in
// English, never an unfilled text.
#include <gtest/gtest.h>

#include "helper_device.h"
#include "kernel/unicode_text.h"

namespace ppc::testing {
namespace {

const std::u16string LanguageKey = u"Software\\Brannik\\Lanterra";
// The default path from its second character on, "Program Files\\...", as the helper tries it
// after a failed load.
const std::string Relative = std::string(LanguageLibrary).substr(1);

TEST(HelperLanguage, TheQuestionsWordsComeFromTheLibraryTheRegistryNamesOrTheDefaultOrAreBuiltIn) {
    struct Case {
        const char* name;
        std::optional<std::u16string> value;  // "SelectedLangResFile"
        std::vector<std::string> installed;   // device paths of copies of the library
        // A successful load is followed by one release of the same path, a failed one by none. The
        // trace doubles each backslash inside its quotes, so paths written out by hand here need
        // four in the source.
        std::vector<std::string> loads;       // the trace's loadlibrary and freelibrary lines
        bool fromLibrary;
    } cases[] = {
        {"no value: the default path", std::nullopt, {LanguageLibrary},
         {"loadlibrary " + TraceQuoted(LanguageLibrary) + " ok", "freelibrary " + TraceQuoted(LanguageLibrary)}, true},
        {"no value and no library: built-in words", std::nullopt, {},
         {"loadlibrary " + TraceQuoted(LanguageLibrary) + " fail", "loadlibrary " + TraceQuoted(Relative) + " fail"}, false},
        {"the value names a library", u"\\Storage Card\\Lang.dll", {"\\Storage Card\\Lang.dll", LanguageLibrary},
         {"loadlibrary \"\\\\Storage Card\\\\Lang.dll\" ok", "freelibrary \"\\\\Storage Card\\\\Lang.dll\""}, true},
        {"the value names no file: the default without its backslash next", u"\\Storage Card\\Missing.dll",
         {LanguageLibrary},
         {"loadlibrary \"\\\\Storage Card\\\\Missing.dll\" fail", "loadlibrary " + TraceQuoted(Relative) + " ok",
          "freelibrary " + TraceQuoted(Relative)},
         true},
        {"a value too long to read: the default path", std::u16string(300, u'x'), {LanguageLibrary},
         {"loadlibrary " + TraceQuoted(LanguageLibrary) + " ok", "freelibrary " + TraceQuoted(LanguageLibrary)}, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        // A new device for each case: installed copies and the registry key would otherwise carry
        // over, and a run itself makes the key.
        DeviceFolder device;
        const SeededItems items = SeedStore(device);
        for (const std::string& path : test.installed) InstallLanguageLibrary(device, path);
        if (test.value) StoreRegistryString(device, LanguageKey, u"SelectedLangResFile", *test.value);
        // Storing the value makes the key too, so before the run the key exists exactly in the
        // cases with a value. In the others, the check at the end can then pass only if the run
        // made it.
        EXPECT_EQ(RegistryKeyExists(device, LanguageKey), test.value.has_value());

        const ProgramRun run = RunHelper(
            device, "PO O A " + std::to_string(items.weekly) + "|" + std::to_string(Minutes(2026, 12, 24, 9, 15)),
            Shot(device, "question.png") + "button cancel\n");
        EXPECT_EQ(run.exitCode, 0) << run.errors;
        // Order and number both count. With "Lang.dll" named, the default library is installed too
        // but must not be tried; with "Missing.dll", the only second attempt is the path without
        // its backslash; the value of 300 characters must cause no attempt of its own.
        EXPECT_EQ(TraceLines(device, {"loadlibrary ", "freelibrary "}), test.loads);
        const std::string question = test.fromLibrary ? LibraryQuestion : BuiltInQuestion;
        const std::string caption = test.fromLibrary ? LibraryCaption : BuiltInCaption;
        // The buttons, 3, and the answer to cancel, 2, are the same whichever words are used, so
        // only question and caption vary with the source.
        EXPECT_EQ(TraceLines(device, {"messagebox "}),
                  std::vector<std::string>{"messagebox " + TraceQuoted(question) + " " + TraceQuoted(caption) + " 3 2"});
        ExpectTitle(ReadScreenshot(device.Path("question.png")), kernel::ToUtf16(caption), "question");
        EXPECT_TRUE(RegistryKeyExists(device, LanguageKey)) << "the key is made when it is missing";
    }
}

}  // namespace
}  // namespace ppc::testing
