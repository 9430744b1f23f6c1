/*
 * Holds the fixed table that turns a property name and an item kind into a store column and value
 * type, along with small conversions for kinds. A lookup filters by kind first and then compares
 * names, so a property of another kind is treated as unknown.
 */
#include "pimstore/properties.h"

namespace ppc::pimstore {
namespace {

constexpr unsigned Contact = KindBit(ItemKind::Contact);
constexpr unsigned Appointment = KindBit(ItemKind::Appointment);
constexpr unsigned Task = KindBit(ItemKind::Task);

// The kind decides which names exist: "StartDate" finds the column start for a task but nothing
// for an appointment, which calls it "Start". No name stands here twice, so the order of rows does
// not affect a lookup.
constexpr Property Properties[] = {
    {u"Oid", "oid", ValueType::Number, Contact | Appointment | Task},
    {u"FirstName", "first_name", ValueType::Text, Contact},
    {u"LastName", "last_name", ValueType::Text, Contact},
    {u"CompanyName", "company", ValueType::Text, Contact},
    {u"JobTitle", "job_title", ValueType::Text, Contact},
    {u"FileAs", "file_as", ValueType::Text, Contact},
    {u"MobileTelephoneNumber", "mobile", ValueType::Text, Contact},
    {u"HomeTelephoneNumber", "home", ValueType::Text, Contact},
    {u"Home2TelephoneNumber", "home2", ValueType::Text, Contact},
    {u"BusinessTelephoneNumber", "business", ValueType::Text, Contact},
    {u"Email1Address", "email1", ValueType::Text, Contact},
    {u"Email2Address", "email2", ValueType::Text, Contact},
    {u"Email3Address", "email3", ValueType::Text, Contact},
    {u"Categories", "categories", ValueType::Text, Contact | Appointment | Task},
    {u"Subject", "subject", ValueType::Text, Appointment | Task},
    {u"Location", "location", ValueType::Text, Appointment},
    {u"Start", "start", ValueType::Date, Appointment},
    {u"End", "end_", ValueType::Date, Appointment},
    {u"StartDate", "start", ValueType::Date, Task},
    {u"DueDate", "due", ValueType::Date, Task},
    {u"Complete", "complete", ValueType::Number, Task},
};

// Changes a to z only, so u'a' (97) becomes u'A' (65), and letters outside ASCII must match
// exactly.
char16_t AsciiUpper(char16_t character) { return character >= u'a' && character <= u'z' ? character - 32 : character; }

bool SameName(std::u16string_view left, std::u16string_view right) {
    // Equal lengths also keep the index below within both names.
    if (left.size() != right.size()) {
        return false;
    }
    for (size_t index = 0; index < left.size(); ++index) {
        if (AsciiUpper(left[index]) != AsciiUpper(right[index])) {
            return false;
        }
    }
    return true;
}

}  // namespace

std::optional<Property> FindProperty(ItemKind kind, std::u16string_view name) {
    for (const Property& property : Properties) {
        if ((property.kinds & KindBit(kind)) != 0 && SameName(property.name, name)) {
            return property;
        }
    }
    return std::nullopt;
}

std::string_view KindName(ItemKind kind) {
    switch (kind) {
    case ItemKind::Appointment:
        return "appointment";
    case ItemKind::Contact:
        return "contact";
    case ItemKind::Task:
        return "task";
    }
    return "item";
}

std::optional<ItemKind> KindOfNumber(int64_t number) {
    // The range is checked before the cast, so a number from outside never becomes an ItemKind
    // without a name.
    if (number >= 1 && number <= 3) {
        return ItemKind(number);
    }
    return std::nullopt;
}

}  // namespace ppc::pimstore
