#include "locale/picture.h"

#include <chrono>
#include <vector>

#include "locale/us_english.h"

namespace ppc::locale {
namespace {

// One piece of a picture: a field uses `letter` and `count`, the length of its run, while literal
// text uses `text` alone. "dd/M" becomes d with count 2, the text "/", and M with count 1.
struct Element {
    char16_t letter = 0;  // 0 for literal text
    size_t count = 0;
    std::u16string text;
};

// Splits a picture into runs of one field letter and literal text.
std::vector<Element> Elements(std::u16string_view picture, std::u16string_view fieldLetters) {
    std::vector<Element> elements;
    // Joins adjoining literal text into one element, quoted or not, so two literal elements never
    // stand side by side. FormatTimePicture relies on this when it removes a whole separator as a
    // single element.
    const auto literal = [&](std::u16string_view text) {
        if (elements.empty() || elements.back().letter != 0) {
            elements.push_back({});
        }
        elements.back().text += text;
    };
    for (size_t index = 0; index < picture.size();) {
        const char16_t unit = picture[index];
        if (unit == u'\'') {
            // Text in quotes is copied; '' is a quote, inside quotes or not.
            if (index + 1 < picture.size() && picture[index + 1] == u'\'') {
                literal(u"'");
                index += 2;
                continue;
            }
            // An opening quote without a closing one makes the rest of the picture literal.
            ++index;
            while (index < picture.size()) {
                if (picture[index] == u'\'') {
                    if (index + 1 < picture.size() && picture[index + 1] == u'\'') {
                        literal(u"'");
                        index += 2;
                        continue;
                    }
                    ++index;
                    break;
                }
                literal(picture.substr(index, 1));
                ++index;
            }
            continue;
        }
        // Letters are matched by case and by kind of picture: in a date picture, "m" is plain
        // text.
        if (fieldLetters.find(unit) == std::u16string_view::npos) {
            literal(picture.substr(index, 1));
            ++index;
            continue;
        }
        size_t end = index;
        while (end < picture.size() && picture[end] == unit) {
            ++end;
        }
        elements.push_back({unit, end - index, {}});
        index = end;
    }
    return elements;
}

// Builds the digits from the last to the first and pads with zeros on the left: 5 with two digits
// gives "05", and a longer number is not cut. The loop runs at least once so that 0 gives "0". The
// value must not be negative.
std::u16string Number(int value, size_t minimumDigits) {
    std::u16string digits;
    do {
        digits.insert(digits.begin(), static_cast<char16_t>(u'0' + value % 10));
        value /= 10;
    } while (value > 0);
    while (digits.size() < minimumDigits) {
        digits.insert(digits.begin(), u'0');
    }
    return digits;
}

// The run's length picks the form: one or two letters give a number, three a short name and four
// or more the full name. For the year 2005, "y" gives "5", "yy" gives "05" and longer runs give
// "2005". The weekday is computed from the date, so the caller's wDayOfWeek is ignored.
std::u16string DateField(const Element& element, const SYSTEMTIME& date) {
    switch (element.letter) {
        case u'd':
            if (element.count <= 2) return Number(date.wDay, element.count);
            return std::u16string(element.count == 3 ? kShortDayNames[DayOfWeek(date.wYear, date.wMonth, date.wDay)]
                                                     : kDayNames[DayOfWeek(date.wYear, date.wMonth, date.wDay)]);
        case u'M':
            if (element.count <= 2) return Number(date.wMonth, element.count);
            return std::u16string(element.count == 3 ? kShortMonthNames[date.wMonth - 1] : kMonthNames[date.wMonth - 1]);
        case u'y':
            if (element.count <= 2) return Number(date.wYear % 100, element.count);
            return Number(date.wYear, 1);
        case u'g':
            return std::u16string(kEra);
        default:
            return {};
    }
}

std::u16string TimeField(const Element& element, const SYSTEMTIME& time, bool twentyFourHours) {
    // Runs longer than two letters count as two.
    const size_t digits = element.count >= 2 ? 2 : 1;
    switch (element.letter) {
        case u'h':
            // On the 12-hour clock both 0 and 12 show as 12, and 13 shows as 1.
            if (!twentyFourHours) return Number(time.wHour % 12 == 0 ? 12 : time.wHour % 12, digits);
            [[fallthrough]];
        case u'H':
            return Number(time.wHour, digits);
        case u'm':
            return Number(time.wMinute, digits);
        case u's':
            return Number(time.wSecond, digits);
        case u't': {
            const std::u16string_view marker = time.wHour < 12 ? kMorning : kAfternoon;
            return std::u16string(element.count == 1 ? marker.substr(0, 1) : marker);
        }
        default:
            return {};
    }
}

// Leaving out the minutes leaves out the seconds too, since seconds right after the hour would
// mislead.
bool Dropped(char16_t letter, uint32_t flags) {
    switch (letter) {
        case u'm': return (flags & kTimeNoMinutesOrSeconds) != 0;
        case u's': return (flags & (kTimeNoMinutesOrSeconds | kTimeNoSeconds)) != 0;
        case u't': return (flags & kTimeNoTimeMarker) != 0;
        default: return false;
    }
}

}  // namespace

// Goes through a count of days, from which the weekday follows; c_encoding numbers Sunday as 0,
// the order of the day name tables.
int DayOfWeek(int year, int month, int day) {
    using namespace std::chrono;
    const sys_days days = year_month_day(std::chrono::year(year), std::chrono::month(static_cast<unsigned>(month)),
                                         std::chrono::day(static_cast<unsigned>(day)));
    return static_cast<int>(weekday(days).c_encoding());
}

bool IsValidDate(const SYSTEMTIME& date) {
    // SYSTEMTIME covers 1601 to 30827.
    if (date.wYear < 1601 || date.wYear > 30827) {
        return false;
    }
    using namespace std::chrono;
    // ok() knows the length of each month and leap years: 29 February passes for 2024 and fails
    // for 2023.
    return year_month_day(std::chrono::year(date.wYear), std::chrono::month(date.wMonth), std::chrono::day(date.wDay))
        .ok();
}

bool IsValidTime(const SYSTEMTIME& time) {
    return time.wHour <= 23 && time.wMinute <= 59 && time.wSecond <= 59 && time.wMilliseconds <= 999;
}

std::u16string FormatDatePicture(std::u16string_view picture, const SYSTEMTIME& date) {
    // A list formats one date per entry with the same picture: it is split
    // again only when it is another text.
    thread_local std::u16string lastPicture;
    thread_local std::vector<Element> lastElements;
    if (lastElements.empty() || picture != lastPicture) {
        lastElements = Elements(picture, u"dMyg");
        lastPicture = picture;
    }
    std::u16string out;
    for (const Element& element : lastElements) {
        out += element.letter == 0 ? element.text : DateField(element, date);
    }
    return out;
}

std::u16string FormatTimePicture(std::u16string_view picture, const SYSTEMTIME& time, uint32_t flags) {
    std::vector<Element> elements = Elements(picture, u"hHmst");
    // A dropped field takes the separator before it along ("h:mm:ss tt"
    // without seconds is "h:mm tt"); a leading one, the separator after it.
    for (size_t index = 0; index < elements.size();) {
        if (elements[index].letter == 0 || !Dropped(elements[index].letter, flags)) {
            ++index;
            continue;
        }
        if (index > 0 && elements[index - 1].letter == 0) {
            // The index steps back because two elements went, one of them before it, and so lands
            // on the element that followed the field. Without minutes and seconds, "h:mm:ss tt"
            // first becomes "h:ss tt" and then "h tt".
            elements.erase(elements.begin() + static_cast<long>(index - 1), elements.begin() + static_cast<long>(index + 1));
            --index;
        } else if (index + 1 < elements.size() && elements[index + 1].letter == 0) {
            elements.erase(elements.begin() + static_cast<long>(index), elements.begin() + static_cast<long>(index + 2));
        } else {
            elements.erase(elements.begin() + static_cast<long>(index));
        }
    }
    std::u16string out;
    // Affects "h" alone; the AM or PM marker stays unless kTimeNoTimeMarker removes it.
    const bool twentyFourHours = (flags & kTimeForce24HourFormat) != 0;
    for (const Element& element : elements) {
        out += element.letter == 0 ? element.text : TimeField(element, time, twentyFourHours);
    }
    return out;
}

}  // namespace ppc::locale
