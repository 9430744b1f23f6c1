// What the viewer shows of a contact's kept vCard lines: addresses, birthday
// and notes from every version's way of writing them, nothing else.
#include <gtest/gtest.h>

#include "kernel/unicode_text.h"
#include "pimstore/kept_properties.h"

namespace ppc::pimstore {
namespace {

// One row of the table: the kept vCard lines given to ShownKeptProperties and the label and value
// pairs expected back, in order. An empty list means the lines must show nothing at all, as for an
// address whose parts are all empty.
struct Case {
    const char16_t* lines;
    std::vector<std::pair<std::u16string, std::u16string>> shown;  // label, value
};

// The whole result is compared at once, so an additional or misplaced property fails just as a
// wrong value does.
TEST(KeptProperties, AddressesThenBirthdayThenNotesAreShownAndNothingElse) {
    // Empty address parts drop out without leaving a comma, and an address with no type, or one
    // that is neither home nor work, is labelled Address. An escaped line break becomes a space in
    // an address but stays a line break in a note.
    const Case cases[] = {
        {u"ADR;TYPE=WORK,PREF:;Floor 3;Storgatan 1;Stockholm;;111 22;Sverige",
         {{u"Work addr", u"Floor 3, Storgatan 1, Stockholm, 111 22, Sverige"}}},
        {u"item5.ADR;type=HOME;type=pref:;;1 Infinite Loop;Cupertino;CA;95014;USA",
         {{u"Home addr", u"1 Infinite Loop, Cupertino, CA, 95014, USA"}}},
        {u"ADR;HOME:;;ul. Marszałkowska 1;Warszawa;;00-001;Polska",
         {{u"Home addr", u"ul. Marszałkowska 1, Warszawa, 00-001, Polska"}}},
        {u"ADR;TYPE=home;LABEL=\"Ginza: Tokyo\";TYPE=\"work,x\":;;1-2-3 Ginza\\, Chuo-ku\\nTokyo;;;;Japan",
         {{u"Home addr", u"1-2-3 Ginza, Chuo-ku Tokyo, Japan"}}},
        {u"ADR:;;;;;;", {}},
        {u"ADR;TYPE=postal:PO Box 7;;;Oslo;;;", {{u"Address", u"PO Box 7, Oslo"}}},
        {u"BDAY:19800229", {{u"Birthday", u"1980-02-29"}}},
        {u"BDAY;VALUE=date:1975-06-01", {{u"Birthday", u"1975-06-01"}}},
        {u"BDAY:1975-06-01T00:00:00Z", {{u"Birthday", u"1975-06-01"}}},
        {u"BDAY:--0415", {{u"Birthday", u"--04-15"}}},
        {u"BDAY;VALUE=text:circa 1800", {{u"Birthday", u"circa 1800"}}},
        {u"NOTE:Met at the fair\\, 2019.\\nLikes tea; not coffee.",
         {{u"Notes", u"Met at the fair, 2019.\nLikes tea; not coffee."}}},
        {u"NOTE:  ", {}},
        // In the order of their kinds, each kind in its own order.
        {u"NOTE:Second\r\nBDAY:19900131\r\nPHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQ\r\nURL:https://example.com\r\n"
         u"ADR;TYPE=WORK:;;A;;;;\r\nX-ADR:;;B;;;;\r\nitem1.ADR:;;C;;;;\r\nNOTE:Third",
         {{u"Work addr", u"A"}, {u"Address", u"C"}, {u"Birthday", u"1990-01-31"}, {u"Notes", u"Second"},
          {u"Notes", u"Third"}}},
        {u"", {}},
    };
    for (const Case& test : cases) {
        // The rows share one expectation, so the trace names the failing row by its input.
        SCOPED_TRACE(kernel::ToUtf8(test.lines));
        // Copied into pairs, which compare directly with the expected list.
        std::vector<std::pair<std::u16string, std::u16string>> shown;
        for (const ShownProperty& property : ShownKeptProperties(test.lines)) {
            shown.emplace_back(property.label, property.value);
        }
        EXPECT_EQ(shown, test.shown);
    }
}

}  // namespace
}  // namespace ppc::pimstore
