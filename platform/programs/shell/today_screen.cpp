// The Today screen's picture and its taps.
#include "programs/shell/today_screen.h"

#include <cmath>
#include <string>

#include "com/automation_date.h"
#include "kernel/clock.h"
#include "kernel/unicode_text.h"
#include "programs/shell/shell_drawing.h"

namespace ppc::shell {

namespace {

// Paints the Today screen and remembers which program each painted line starts. Refresh takes the
// day from the clock and loads the agenda, Draw paints from those two and rebuilds the list of
// tappable rows, and TapAt searches that list. Refresh therefore has to come before Draw for
// current content, and Draw before TapAt. Between a Refresh and the next Draw, taps still answer
// for the lines last painted.
constexpr int ScreenWidth = 240;
constexpr int ScreenHeight = 320;
constexpr int BarHeight = 26;
constexpr int MenuBarTop = 294;
constexpr int RowHeight = 18;
// Bounded by the space above the menu bar: a full section takes 18 + 5 * 18 + 6 = 114 pixels, so
// two of them starting at 56 end at 284, short of 294. A sixth line in each would run to 320.
constexpr size_t LinesEach = 5;
constexpr COLORREF BarColour = RGB(16, 50, 120);
constexpr COLORREF White = RGB(255, 255, 255);
constexpr COLORREF Black = RGB(0, 0, 0);
constexpr COLORREF Band = RGB(222, 231, 247);
constexpr COLORREF Heading = RGB(16, 50, 120);
constexpr COLORREF Quiet = RGB(96, 96, 96);

constexpr const char* DayNames[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
constexpr const char* MonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                      "July",    "August",   "September", "October", "November", "December"};

// Hours 0 and 12 both show as 12: 0:05 is "12:05 AM", 12:05 is "12:05 PM" and 13:05 is "1:05 PM".
std::string TimeText(int hour, int minute) {
    return std::to_string(hour % 12 == 0 ? 12 : hour % 12) + ":" + (minute < 10 ? "0" : "") + std::to_string(minute) +
           (hour < 12 ? " AM" : " PM");
}

std::u16string LongDate(double date) {
    const auto time = com::CivilTimeOfDate(date);
    if (!time) return u"";
    const int64_t day = com::DayOfDate(date);
    // DayNames is indexed from 0 for Sunday, while months count from 1, hence the subtraction.
    return kernel::ToUtf16(std::string(DayNames[com::DayOfWeek(day)]) + ", " + MonthNames[time->month - 1] + " " +
                           std::to_string(time->day) + ", " + std::to_string(time->year));
}

// "Feb 11, 11:15 AM" (or "Today, ..."), or the day alone for a task.
std::u16string ShortDate(double date, double today, bool withTime) {
    const auto time = com::CivilTimeOfDate(date);
    if (!time) return u"";
    std::string text = com::DayOfDate(date) == com::DayOfDate(today)
                           ? "Today"
                           : std::string(MonthNames[time->month - 1]).substr(0, 3) + " " + std::to_string(time->day);
    // The year is added only when it differs from today's: seen from December 2024, an appointment
    // in January reads "Jan 3 2025, 9:00 AM".
    if (com::DayOfDate(date) != com::DayOfDate(today) && time->year != com::CivilTimeOfDate(today)->year)
        text += " " + std::to_string(time->year);
    if (withTime) text += ", " + TimeText(time->hour, time->minute);
    return kernel::ToUtf16(text);
}

// Works on its own copy, so the agenda keeps the subject as stored. Each break or tab becomes one
// space, because the rows are drawn as single lines.
std::u16string OneLine(std::u16string text) {
    for (char16_t& character : text)
        if (character == u'\r' || character == u'\n' || character == u'\t') character = u' ';
    return text.empty() ? u"(no subject)" : text;
}

}  // namespace

std::u16string AppointmentCommand(uint32_t oid, double start) {
    // Dates are days with the time as a fraction, and a day has 1440 minutes: 45000.5 gives
    // 64800720. Rounding matters because a fraction may lie just below a whole minute, and
    // truncating would then name the minute before.
    const long long minutes = std::llround(start * 1440);
    return kernel::ToUtf16("PO O A " + std::to_string(oid) + "|" + std::to_string(minutes));
}

std::u16string TaskCommand(uint32_t oid) { return kernel::ToUtf16("PO O T " + std::to_string(oid) + "|"); }

void TodayScreen::Refresh() {
    const kernel::LocalDateTime now = kernel::LocalNow();
    today_ = com::AutomationDate(now.year, now.month, now.day, now.hour, now.minute, now.second);
    // Only the data changes here; `rows_` stays as it is until the next Draw.
    agenda_ = ReadTodayAgenda(today_, LinesEach);
}

void TodayScreen::Draw(gdi::Surface& screen) {
    Drawing drawing(ScreenWidth, ScreenHeight);
    drawing.Fill({0, 0, ScreenWidth, ScreenHeight}, White);
    drawing.Fill({0, 0, ScreenWidth, BarHeight}, BarColour);
    drawing.Text({6, 0, 120, BarHeight}, u"Start", White, 12, true, DT_SINGLELINE | DT_VCENTER);
    // The clock is read anew at each drawing, whereas the date below it is the one from the last
    // Refresh.
    const kernel::LocalDateTime now = kernel::LocalNow();
    drawing.Text({170, 0, 236, BarHeight}, kernel::ToUtf16(TimeText(now.hour, now.minute)), White, 12, true,
                 DT_SINGLELINE | DT_VCENTER | DT_RIGHT);
    drawing.Fill({0, BarHeight, ScreenWidth, BarHeight + 24}, Band);
    drawing.Text({8, BarHeight, 236, BarHeight + 24}, LongDate(today_), Black, 12, true, DT_SINGLELINE | DT_VCENTER);

    // Rows of the previous picture must go, or taps would also find lines no longer shown.
    rows_.clear();
    int top = BarHeight + 30;
    // Paints one section and moves `top` past it, so the order of the calls is the order on the
    // screen. `appointments` decides both whether a time is shown and which command a row gets.
    auto section = [&](const char16_t* title, const std::vector<AgendaLine>& lines, const char16_t* none, bool appointments) {
        drawing.Text({8, top, 236, top + RowHeight}, title, Heading, 11, true, DT_SINGLELINE | DT_VCENTER);
        top += RowHeight;
        // The notice gets no entry in `rows_`, so a tap on it starts nothing.
        if (lines.empty()) {
            drawing.Text({16, top, 236, top + RowHeight}, none, Quiet, 11, false, DT_SINGLELINE | DT_VCENTER);
            top += RowHeight;
        }
        for (const AgendaLine& line : lines) {
            // The tappable area spans the full width, including the gaps around the two text
            // columns.
            const RECT row{0, top, ScreenWidth, top + RowHeight};
            drawing.Text({12, top, 134, top + RowHeight}, ShortDate(line.date, today_, appointments), Quiet, 11, false,
                         DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
            drawing.Text({136, top, 236, top + RowHeight}, OneLine(line.subject), Black, 11, false,
                         DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS);
            // The command is built from the same date that is shown, so a moved occurrence is
            // named by its new start.
            rows_.push_back(
                {row, Launch{HelperPath, appointments ? AppointmentCommand(line.oid, line.date) : TaskCommand(line.oid)}});
            top += RowHeight;
        }
        top += 6;
    };
    section(u"Next appointments", agenda_.appointments, u"No upcoming appointments", true);
    section(u"Tasks due", agenda_.tasks, u"No tasks due", false);
    // Painted after the sections, so the bar would cover a line that reached into it.
    drawing.Fill({0, MenuBarTop, ScreenWidth, ScreenHeight}, RGB(214, 211, 206));
    drawing.Fill({0, MenuBarTop, ScreenWidth, MenuBarTop + 1}, RGB(128, 128, 128));
    drawing.CopyTo(screen, 0, 0);
}

// Right and bottom edges are exclusive, so a point on the border of two adjoining rows belongs to
// the lower one only.
std::optional<Launch> TodayScreen::TapAt(int x, int y) const {
    for (const Row& row : rows_)
        if (x >= row.area.left && x < row.area.right && y >= row.area.top && y < row.area.bottom) return row.launch;
    return std::nullopt;
}

}  // namespace ppc::shell
