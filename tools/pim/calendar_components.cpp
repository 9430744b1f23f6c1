// libical's components, made from the content lines held for them.
#include "calendar_components.h"

namespace ppc::pim {
namespace {

struct ParserFree {
    void operator()(icalparser* parser) const { icalparser_free(parser); }
};

}  // namespace

// The lines are handed over one at a time, unfolded, since libical's
// reading of a string looks for the end of a line again for every 80 bytes
// of it, which took minutes for a line of 40 MB.
OwnedComponent ParseLines(HeldLines& lines) {
    const std::unique_ptr<icalparser, ParserFree> parser(icalparser_new());
    OwnedComponent component;
    size_t at = 0;
    while (at < lines.text.size()) {
        const size_t end = lines.text.find('\n', at);
        lines.text[end] = '\0';
        if (icalcomponent* done = icalparser_add_line(parser.get(), lines.text.data() + at)) {
            if (component) {
                icalcomponent_free(done);  // not for balanced lines, as the nesting checked them
            } else {
                component.reset(done);
            }
        }
        at = end + 1;
    }
    lines.text.clear();
    return component;
}

std::string ComponentName(icalcomponent* component) {
    const char* name = icalcomponent_kind_to_string(icalcomponent_isa(component));
    return name != nullptr ? name : "a component of an unknown kind";
}

}  // namespace ppc::pim
