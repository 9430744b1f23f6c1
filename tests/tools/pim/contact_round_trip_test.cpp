// Contacts through the device and back: every vCard property the store has
// no field for kept as it came and written back, field texts and "file as"
// exactly as given, and Apple's grouped labels read by what they say.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "kernel/unicode_text.h"
#include "pim_process.h"
#include "program.h"

namespace ppc::pim::testing {
namespace {

using pimstore::ItemRecord;
using pimstore::TextField;

// Sends vCards through the pim tool and back, and checks that what the store has no field for is
// kept as text and written out again. Devices with other names, such as "second" and "third", are
// separate stores in the same folder, so an export from one can be imported into the next and the
// results compared. Unfolded makes the exported text searchable line by line, and ByLastName finds
// a contact without relying on the order of the items. The later tests write small cards of their
// own and look at single fields and at keptProperties, the text kept beside the fields.
const std::string Fixtures = FIXTURES_PATH;

// The content lines of a vCard file, unfolded, in order.
std::vector<std::string> Unfolded(const std::string& text) {
    // The lines found so far; a continuation is added to the last of them.
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find("\r\n", at);
        // A last line without CRLF runs to the end of the text; at then lands beyond the size and
        // the loop stops.
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(at, end - at);
        // A line that begins with a space continues the one before it, and just that one space is
        // dropped: "NOTE:ab", CRLF, " cd" gives "NOTE:abcd". With no line before it, it stands as
        // a line of its own.
        if (!line.empty() && line[0] == ' ' && !lines.empty()) {
            lines.back() += line.substr(1);
        } else {
            lines.push_back(line);
        }
        at = end + 2;
    }
    return lines;
}

// Returns the first match, or null when there is none. The pointer leads into the caller's vector,
// so that vector must outlive it and stay unchanged.
const ItemRecord* ByLastName(const std::vector<ItemRecord>& items, std::u16string_view last) {
    for (const ItemRecord& item : items) {
        if (item.Text(TextField::LastName) == last) return &item;
    }
    return nullptr;
}

// The fixture goes in once and is exported; that export is then taken through a second and a third
// device, as one file and as a folder, and must come out unchanged.
TEST(ContactRoundTrip, EveryPropertyWithoutAFieldIsWrittenBackAsItCameAndASecondRoundChangesNothing) {
    PimFolder folder;
    const PimResult imported = folder.Run({"import", Fixtures + "/every-property.vcf"});
    ASSERT_EQ(imported.exitCode, 0) << imported.errors;
    // Only what describes the file is not kept.
    EXPECT_EQ(imported.errors,
              Fixtures + "/every-property.vcf:48: note: PRODID is not kept (it describes the file the contact came in)\n");
    const std::filesystem::path first = folder.root / "first.vcf", second = folder.root / "second.vcf";
    ASSERT_EQ(folder.Run({"export", "--format", "vcard", first.string()}).exitCode, 0);
    const std::vector<std::string> lines = Unfolded(ppc::testing::ReadWholeFile(first));
    // Compares whole lines, so a property that gained or lost a parameter, or changed its escapes,
    // counts as missing.
    auto has = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
    // What must be in the export, in the spelling of the card's own version: a 2.1 card keeps the
    // bare TEL;FAX, a 3.0 card keeps TEL;TYPE=WORK,FAX. The order of this list does not matter, as
    // has searches all the lines.
    const char* const kept[] = {
        // vCard 2.1: bare types; decoded quoted-printable, escaped as 3.0 escapes text.
        "TEL;FAX:+48 22 000 0002",
        "TEL;PAGER:+48 22 000 0003",
        "ADR;HOME:;;ul. Marszałkowska 1 m. 2;Warszawa;;00-001;Polska",
        "BDAY:19800229",
        "NOTE:Pierwsza\\, linia\\nDruga linia i dalej",
        "URL:http://example.pl/jan",
        "NICKNAME:Janek",
        "PHOTO;ENCODING=BASE64;TYPE=GIF:R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7",
        "X-SKYPE-USERNAME:jan.kowalski",
        // vCard 3.0: what the store has no place for, and what finds its place taken.
        "TITLE:Second title",
        "TEL;TYPE=HOME,VOICE:+46 8 000 03",
        "TEL;TYPE=WORK,FAX:+46 8 000 04",
        "EMAIL;TYPE=INTERNET:a4@example.se",
        "ADR;TYPE=WORK,PREF:;Floor 3;Storgatan 1;Stockholm;;111 22;Sverige",
        "BDAY;VALUE=date:1975-06-01",
        "NOTE:Met at the fair\\, 2019.\\nLikes tea; not coffee.",
        "URL;TYPE=WORK:https://fabrikam.example/anna",
        "NICKNAME:Annie,Anka",
        "GEO:59.33;18.06",
        "ROLE:Purchasing",
        "X-ANNIVERSARY:2005-08-20",
        "X-EVOLUTION-SPOUSE:Erik",
        // Apple's groups, their labels with them.
        "item2.X-ABLabel:Mobile",
        "item2.TEL:+1 408 555 0102",
        "item3.TEL:+1 408 555 0103",
        "item3.X-ABLabel:_$!<HomeFAX>!$_",
        "item5.ADR;type=HOME;type=pref:;;1 Infinite Loop;Cupertino;CA;95014;USA",
        "item5.X-ABADR:us",
        "item6.URL;type=pref:https://apple.example/johnny",
        "item6.X-ABLabel:_$!<HomePage>!$_",
        "X-ABShowAs:PERSON",
        // vCard 4.0.
        "KIND:individual",
        "GENDER:F",
        "TEL;VALUE=uri;TYPE=fax:tel:+81-3-0000-0002",
        "ADR;TYPE=home;LABEL=\"1-2-3 Ginza\\nTokyo: Chuo-ku\":;;1-2-3 Ginza;Chuo-ku;Tokyo;104-0061;Japan",
        "BDAY:--0415",
        "ANNIVERSARY:20100612",
        "NOTE;LANGUAGE=ja:茶道の先生。",
        "PHOTO:data:image/gif;base64,R0lGODlhAQABAIAAAAAAAP///yH5BAEAAAAALAAAAAABAAEAAAIBRAA7",
        "IMPP;PREF=1:xmpp:hana@example.jp",
        "RELATED;TYPE=friend:urn:uuid:03a0e51f-d1aa-4385-8a53-e29025acd8af",
        "LANG;TYPE=work:ja",
        "X-PHONETIC-LAST-NAME:イトウ",
    };
    // EXPECT rather than ASSERT, so that one run names all the lines that are missing.
    for (const char* line : kept) EXPECT_TRUE(has(line)) << line;
    // A label read with the field its number went into is not written again.
    EXPECT_FALSE(has("item1.X-ABLabel:_$!<Mobile>!$_"));
    EXPECT_FALSE(has("item4.X-ABLabel:_$!<Work>!$_"));

    // Device, file, device, file: the same file; and the same folder.
    const PimResult back = folder.Run({"import", first.string()}, "second");
    ASSERT_EQ(back.exitCode, 0) << back.errors;
    // The first import noted PRODID; the tool's own export must give it nothing to note.
    EXPECT_EQ(back.errors, "");
    ASSERT_EQ(folder.Run({"export", "--format", "vcard", second.string()}, "second").exitCode, 0);
    // The comparison is of raw bytes, folding included, and not of the unfolded lines.
    EXPECT_EQ(ppc::testing::ReadWholeFile(second), ppc::testing::ReadWholeFile(first));
    // Vectors compare element by element, so the contacts must also come back in the same order.
    EXPECT_EQ(folder.Items("second"), folder.Items());
    const std::filesystem::path firstFolder = folder.root / "first", secondFolder = folder.root / "second-folder";
    // With a slash at its end the path yields a folder of files, where first.vcf above is a single
    // file. The test does not create the folder itself.
    ASSERT_EQ(folder.Run({"export", "--format", "vcard", firstFolder.string() + "/"}, "second").exitCode, 0);
    ASSERT_EQ(folder.Run({"import", firstFolder.string()}, "third").exitCode, 0);
    ASSERT_EQ(folder.Run({"export", "--format", "vcard", secondFolder.string() + "/"}, "third").exitCode, 0);
    size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(firstFolder)) {
        // Files are paired by name, so the names must come out the same in both rounds as well as
        // the contents.
        EXPECT_EQ(ppc::testing::ReadWholeFile(secondFolder / entry.path().filename()), ppc::testing::ReadWholeFile(entry.path())) << entry.path();
        ++files;
    }
    // Without this count an empty folder would pass, since the loop above would compare nothing.
    EXPECT_EQ(files, 4u);
}

// Blanks at the edges of a text are easily lost on the way through a file, so the values here
// carry them on purpose.
TEST(ContactRoundTrip, FieldTextsAndAFileAsThatIsTheNameComeBackExactly) {
    PimFolder folder;
    ASSERT_EQ(folder.Run({"add", "contact", "--first", "Anna", "--last", "Berg", "--company", "Fabrikam "}).exitCode,
              0);
    // This file as is the same text as first name plus last name. It was given, so it has to come
    // back as a value and not be taken for one that can be left out.
    ASSERT_EQ(folder.Run({"edit", "1", "--file-as", "Anna Berg", "--job-title", " Buyer"}).exitCode, 0);
    // The opposite case: no file as at all, and a company made of two blanks, which must not turn
    // into an empty text.
    ASSERT_EQ(folder.Run({"add", "contact", "--first", "Bo", "--last", "Ek", "--company", "  "}).exitCode, 0);
    const auto items = folder.Items();
    ASSERT_EQ(items.size(), 2u);
    const std::string file = (folder.root / "out.vcf").string();
    ASSERT_EQ(folder.Run({"export", "--format", "vcard", file}).exitCode, 0);
    ASSERT_EQ(folder.Run({"import", file}, "second").exitCode, 0);
    const auto back = folder.Items("second");
    ASSERT_EQ(back.size(), 2u);
    // Looked up by name because the order after the import is not part of what is tested.
    const ItemRecord* anna = ByLastName(back, u"Berg");
    ASSERT_NE(anna, nullptr);
    EXPECT_EQ(anna->Text(TextField::FileAs), u"Anna Berg");
    EXPECT_EQ(anna->Text(TextField::CompanyName), u"Fabrikam ");
    EXPECT_EQ(anna->Text(TextField::JobTitle), u" Buyer");
    const ItemRecord* bo = ByLastName(back, u"Ek");
    ASSERT_NE(bo, nullptr);
    EXPECT_EQ(bo->Text(TextField::FileAs), u"") << "a contact with no file as gets none";
    EXPECT_EQ(bo->Text(TextField::CompanyName), u"  ");
}

// Each card holds one number, and the test asks which telephone field it landed in.
TEST(ContactRoundTrip, AnAppleLabelNamesTheFieldOfTheNumberInItsGroup) {
    struct Case {
        const char* lines;  // of one card, between N and END
        TextField field;    // where the number goes
    };
    // A known label in the number's group wins over its types: type=HOME with the label Work goes
    // to the business number. If the label is not known the types decide, as CELL does beside
    // Boat, and with neither the number goes to the home field, as in the last case. Group and
    // property names match in either case, and the label may stand before or after its number.
    const Case cases[] = {
        {"item1.TEL:+1 555 0101\r\nitem1.X-ABLabel:Mobile\r\n", TextField::MobileTelephoneNumber},
        {"item1.X-ABLabel:_$!<Mobile>!$_\r\nitem1.TEL;type=pref:+1 555 0101\r\n", TextField::MobileTelephoneNumber},
        {"item1.TEL;type=VOICE:+1 555 0101\r\nitem1.X-ABLabel:iPhone\r\n", TextField::MobileTelephoneNumber},
        {"item1.TEL;type=HOME:+1 555 0101\r\nitem1.X-ABLabel:_$!<Work>!$_\r\n", TextField::BusinessTelephoneNumber},
        {"ITEM1.TEL;type=WORK:+1 555 0101\r\nitem1.X-ABLABEL:_$!<Home>!$_\r\n", TextField::HomeTelephoneNumber},
        // A label of the user's own says nothing: the types do.
        {"item1.TEL;type=CELL:+1 555 0101\r\nitem1.X-ABLabel:Boat\r\n", TextField::MobileTelephoneNumber},
        // Another group's label is not this number's.
        {"item1.TEL:+1 555 0101\r\nitem2.X-ABLabel:Mobile\r\n", TextField::HomeTelephoneNumber},
    };
    PimFolder folder;
    int round = 0;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.lines);
        // The counter is raised first, so the rounds use device1, device2 and so on. A store of
        // its own for each card is what lets the test expect exactly one item.
        const std::string device = "device" + std::to_string(++round);
        const std::filesystem::path file = folder.root / (device + ".vcf");
        std::ofstream(file, std::ios::binary) << "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Doe;Jo;;;\r\n" << test.lines
                                              << "END:VCARD\r\n";
        const PimResult result = folder.Run({"import", file.string()}, device);
        ASSERT_EQ(result.exitCode, 0) << result.errors;
        const auto items = folder.Items(device);
        ASSERT_EQ(items.size(), 1u);
        // The number must arrive as written, with its plus sign and blanks.
        EXPECT_EQ(items[0].Text(test.field), u"+1 555 0101");
    }
}

// These labels name kinds of number that must not fill one of the four telephone fields checked
// below, so number and label are kept as text together.
TEST(ContactRoundTrip, AFaxOrPagerByItsAppleLabelIsKeptWithItsLabel) {
    PimFolder folder;
    const std::filesystem::path file = folder.root / "in.vcf";
    std::ofstream(file, std::ios::binary) << "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Doe;Jo;;;\r\n"
                                             "item1.TEL:+1 555 0101\r\nitem1.X-ABLabel:_$!<WorkFAX>!$_\r\n"
                                             "item2.TEL:+1 555 0102\r\nitem2.X-ABLabel:_$!<Pager>!$_\r\nEND:VCARD\r\n";
    const PimResult result = folder.Run({"import", file.string()});
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    EXPECT_EQ(result.errors, "");
    const auto items = folder.Items();
    ASSERT_EQ(items.size(), 1u);
    // A number without types would otherwise land in the home field, as the test before this one
    // shows, so it is not enough to look at the kept text.
    for (TextField field : {TextField::HomeTelephoneNumber, TextField::Home2TelephoneNumber,
                            TextField::BusinessTelephoneNumber, TextField::MobileTelephoneNumber}) {
        // The field is printed as a number to tell which round of the loop failed.
        EXPECT_EQ(items[0].Text(field), u"") << int(field);
    }
    // The kept lines stand in the order of the card, joined by CRLF with none after the last. The
    // group prefix stays on both lines of a pair, as it is what ties a label to its number.
    EXPECT_EQ(items[0].keptProperties, u"item1.TEL:+1 555 0101\r\nitem1.X-ABLabel:_$!<WorkFAX>!$_\r\n"
                                       u"item2.TEL:+1 555 0102\r\nitem2.X-ABLabel:_$!<Pager>!$_");
}

// Both cards carry UID:jo, which is how the second import finds the contact of the first.
TEST(ContactRoundTrip, AnImportOfTheCardWithoutAPropertyTakesItAway) {
    PimFolder folder;
    const std::filesystem::path file = folder.root / "in.vcf";
    std::ofstream(file, std::ios::binary) << "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:jo\r\nN:Doe;Jo;;;\r\nNOTE:Old\r\n"
                                             "END:VCARD\r\n";
    ASSERT_EQ(folder.Run({"import", file.string()}).exitCode, 0);
    // Makes sure there is a kept note to take away; otherwise the empty text at the end would
    // prove nothing. at throws on an empty list, where an index would be undefined.
    ASSERT_EQ(folder.Items().at(0).keptProperties, u"NOTE:Old");
    // The same card without its NOTE, written over the first file.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:jo\r\nN:Doe;Jo;;;\r\n"
                                                               "END:VCARD\r\n";
    ASSERT_EQ(folder.Run({"import", file.string()}).exitCode, 0);
    const auto items = folder.Items();
    // Still one item: the second import changed the contact and did not add another beside it.
    ASSERT_EQ(items.size(), 1u);
    // The kept text is replaced by what the new card holds, not merged with it, so the old note is
    // gone.
    EXPECT_EQ(items[0].keptProperties, u"");
}

}  // namespace
}  // namespace ppc::pim::testing
