// The Today screen: what the device shows where no program covers it (the
// date, the next appointments, the tasks due) and what a tap on it starts.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "gdi/surface.h"
#include "programs/shell/today_agenda.h"

namespace ppc::shell {

// A program to start: its device path and its parameter text.
struct Launch {
    std::u16string file;
    std::u16string parameters;
};

inline constexpr char16_t HelperPath[] = u"\\Program Files\\Brannik\\Lanterra\\tessaly.exe";
// The navigation bar's left end, which opens the Start menu.
inline constexpr RECT StartButtonArea{0, 0, 48, 26};

class TodayScreen {
public:
    // Rereads the store for the device clock's day.
    void Refresh();
    // Draws the whole screen onto `screen` (240 x 320).
    void Draw(gdi::Surface& screen);
    // What a tap at (x, y) starts: the helper with the line's item.
    std::optional<Launch> TapAt(int x, int y) const;

private:
    struct Row {
        RECT area;
        Launch launch;
    };
    double today_ = 0;
    TodayAgenda agenda_;
    std::vector<Row> rows_;
};

// The helper's command for an appointment's occurrence (its start in
// minutes since 30 December 1899) and for a task, as the product family
// starts it.
std::u16string AppointmentCommand(uint32_t oid, double start);
std::u16string TaskCommand(uint32_t oid);

}  // namespace ppc::shell
