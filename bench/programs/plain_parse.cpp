// plain_parse FILE...: each vCard file read into cards by our vCard reader,
// each iCalendar file into components by libical's parser, nothing made of
// them and nothing stored: what reading the text alone costs, beside
// `pim import` of the same files.
#include <libical/ical.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "vcard_reader.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: plain_parse FILE...\n");
        return 2;
    }
    size_t items = 0;
    for (int index = 1; index < argc; ++index) {
        std::ifstream file(argv[index], std::ios::binary);
        if (!file) {
            std::fprintf(stderr, "plain_parse: cannot read %s\n", argv[index]);
            return 1;
        }
        std::ostringstream read;
        read << file.rdbuf();
        const std::string text = read.str();
        if (ppc::pim::LooksLikeVCard(text)) {
            ppc::pim::ForEachVCard(text, [&](ppc::pim::VCard&) { ++items; });
            continue;
        }
        icalcomponent* calendar = icalparser_parse_string(text.c_str());
        if (calendar == nullptr) {
            std::fprintf(stderr, "plain_parse: libical cannot read %s\n", argv[index]);
            return 1;
        }
        items += size_t(icalcomponent_count_components(calendar, ICAL_ANY_COMPONENT));
        icalcomponent_free(calendar);
    }
    std::printf("%zu items\n", items);
    return 0;
}
