// A device for whole-program runs of the helper: a store seeded with one
// item of each kind and a weekly appointment, commands run through the real
// program with a script, the trace's lines of interest, and reference
// screens made in-process by the device's own viewer and editor.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "gdi/surface.h"
#include "pimstore/item_record.h"
#include "program.h"
#include "screenshots.h"

namespace ppc::testing {

struct SeededItems {
    uint32_t contact = 0;
    uint32_t task = 0;
    uint32_t single = 0;  // an appointment on 18 December 2026, 10:00
    uint32_t weekly = 0;  // Thursdays 09:15 from 17 December 2026, ten times
};
SeededItems SeedStore(const DeviceFolder& device);

// The product family's English language library, and what the occurrence
// question says with it and without it.
inline constexpr const char* LanguageLibrary = "\\Program Files\\Brannik\\Lanterra\\LangRes\\VesperonEngRc.dll";
inline constexpr const char* LibraryQuestion =
    "This is one occurrence of a recurring appointment. Open only this occurrence (Yes) or the whole series (No)?";
inline constexpr const char* LibraryCaption = "Recurring appointment";
inline constexpr const char* BuiltInQuestion = "Open only this occurrence (Yes) or the whole series (No)?";
inline constexpr const char* BuiltInCaption = "Recurring item";
// Copies a file the build made to a device path ("\\Windows\\Notes.exe").
void InstallOnDevice(const DeviceFolder& device, const std::string& hostFile, const std::string& devicePath);
void InstallLanguageLibrary(const DeviceFolder& device, const std::string& devicePath = LanguageLibrary);
// Sets a string value in the device's registry under HKEY_CURRENT_USER.
void StoreRegistryString(const DeviceFolder& device, const std::u16string& key, const std::u16string& name,
                         const std::u16string& value);
bool RegistryKeyExists(const DeviceFolder& device, const std::u16string& key);
std::optional<pimstore::ItemRecord> StoredItem(const DeviceFolder& device, uint32_t oid);
std::vector<pimstore::ItemRecord> StoredItems(const DeviceFolder& device);

// Minutes since 30 December 1899 00:00, as commands carry times.
int64_t Minutes(int year, int month, int day, int hour = 0, int minute = 0);
// A day value as the helper makes it from minutes: multiplied by the double nearest 1/1440.
double DayValue(int64_t minutes);

// Runs tessaly with the command as its command line and the script.
ProgramRun RunHelper(const DeviceFolder& device, const std::string& command, const std::string& script = {});

// A text as the trace quotes it.
std::string TraceQuoted(const std::string& text);
// The trace's lines that start with one of these words, in order.
std::vector<std::string> TraceLines(const DeviceFolder& device, const std::vector<std::string>& starts);

// The navigation bar's title part as the device draws it for an active
// window with this title, made in-process.
gdi::Surface TitleStrip(const std::u16string& title);
// The title part of a screenshot.
gdi::Surface TitleStripOf(const gdi::Surface& screen);
bool SameSurface(const gdi::Surface& left, const gdi::Surface& right);
// Checks that the screenshot shows `title` in the navigation bar, never the
// helper's own window.
void ExpectTitle(const gdi::Surface& screen, const std::u16string& title, const std::string& label);

// The screen the device's viewer (or editor) shows for the item, or for its
// occurrence on a date, opened by a second program of the test's own code.
enum class ItemScreen { Viewer, Editor };
gdi::Surface ReferenceScreen(const DeviceFolder& device, uint32_t oid, std::optional<double> occurrence, ItemScreen kind);

}  // namespace ppc::testing
