// A user's own address book and calendar, imported with the pim tool and
// searched in vesperon: the hits on the screen are those pim search prints,
// kind by kind and in order.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>

#include "search_device.h"

namespace ppc::testing {
namespace {

// What a command prints on its standard output.
std::string OutputOf(const std::string& command) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return output;
    char buffer[4096];
    size_t read;
    while ((read = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, read);
    EXPECT_EQ(pclose(pipe), 0) << command;
    return output;
}

TEST(ImportedData, VesperonFindsWhatWasImportedAsPimSearchDoes) {
    DeviceFolder device;
    std::filesystem::create_directories(device.root);
    const std::string pim = "TZ=Europe/Berlin " + std::string(PIM_PATH) + " --root " + device.root.string();
    const std::string fixtures = PIM_FIXTURES;
    OutputOf(pim + " import " + fixtures + "/contacts-21.vcf " + fixtures + "/contacts-30.vcf " + fixtures +
             "/contacts-40.vcf " + fixtures + "/folder " + fixtures + "/calendar.ics 2>/dev/null");

    // "an": contacts with names beyond ASCII, appointments and a task.
    std::vector<std::string> kinds;
    std::istringstream lines(OutputOf(pim + " search an"));
    for (std::string line; std::getline(lines, line);) kinds.push_back(line.substr(line.find('\t') + 1, line.find('\t', line.find('\t') + 1) - line.find('\t') - 1));
    ASSERT_EQ(kinds, (std::vector<std::string>{"contact", "contact", "contact", "appointment", "appointment", "task"}));

    gdi::Surface screen =
        RunAndRead(device, SearchByTyping("an") + Shot(device, "imported.png"), {"imported.png"})[0];
    const Picture icons[] = {ReadPicture("list_contact.bmp"), ReadPicture("list_appointment.bmp"),
                             ReadPicture("list_task.bmp")};
    auto iconOf = [&](const std::string& kind) -> const Picture& {
        return kind == "contact" ? icons[0] : kind == "appointment" ? icons[1] : icons[2];
    };
    // The bands down the list's right-hand column: one per hit, alternating.
    std::vector<std::pair<uint32_t, int>> runs;
    for (int y = 17; y < 179; ++y) {
        const uint32_t pixel = ListPixel(screen, 225, y);
        if (runs.empty() || runs.back().first != pixel) runs.push_back({pixel, 0});
        ++runs.back().second;
    }
    ASSERT_EQ(runs.size(), kinds.size() + 1);
    EXPECT_EQ(runs.back().first, ListGround);
    int top = 17;
    for (size_t band = 0; band < kinds.size(); ++band) {
        EXPECT_EQ(runs[band].first, band % 2 == 0 ? EvenBand : OddBand) << band;
        // Each band begins with its kind's icon at (5, top + 1), red left clear.
        const Picture& icon = iconOf(kinds[band]);
        bool shown = true;
        for (int row = 0; row < icon.height; ++row)
            for (int column = 0; column < 11; ++column) {
                const uint32_t wanted = icon.At(column, row);
                if (wanted != Colour(255, 0, 0) && ListPixel(screen, 5 + column, top + 1 + row) != wanted) shown = false;
            }
        EXPECT_TRUE(shown) << "band " << band << " shows a " << kinds[band];
        top += runs[band].second;
    }
    KeepOnFailure(device, "imported.png");
}

}  // namespace
}  // namespace ppc::testing
