// Services of the device that the other parts of the layer share: the root
// folder, device paths, the trace, diagnostics and the clock.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace ppc::kernel {

// The host folder that holds the device's file system. PPC_ROOT, or
// $XDG_DATA_HOME/ppc-device (~/.local/share/ppc-device). Created on first use;
// a root that cannot be created is a fatal, clearly reported error.
const std::filesystem::path& DeviceRoot();
// For tests: use another root from now on (creates it).
void SetDeviceRoot(const std::filesystem::path& root);

// Maps a device path ("\Windows\x.txt", "\pim.vol") into the root. Matching
// of existing components is case-insensitive. Returns nothing for paths that
// would leave the root ("..", drive letters, host absolute paths).
std::optional<std::filesystem::path> MapDevicePath(std::u16string_view devicePath);

// Appends one line to PPC_TRACE (if set). Lines from several processes interleave
// whole, never torn.
void Trace(std::string_view line);
bool TraceEnabled();
// A text in double quotes with \" and \\ escaped, as trace lines carry texts.
std::string TraceQuote(std::u16string_view text);
std::string TraceQuote(std::string_view utf8);

// A diagnostic for the user on standard error, prefixed with the program name.
void Warn(std::string_view message);
// The same, once per process for each distinct message, and recorded in the
// trace: for a cause that every later call would meet again.
void WarnOnce(std::string_view message);
// A call the layer does not implement: logs its name and arguments, sets
// ERROR_CALL_NOT_IMPLEMENTED. The caller then returns its failure value.
void NotImplemented(std::string_view call, std::string_view arguments = {});

// Name of the running program (for "start NAME"), set at start-up.
void SetProgramName(std::string_view name);
const std::string& ProgramName();

// The device clock. PPC_CLOCK=YYYY-MM-DDTHH:MM sets the local time at start;
// from there it runs with the host's monotonic clock. Tests may advance it.
uint64_t MonotonicMilliseconds();
void AdvanceClock(uint64_t milliseconds);
// Virtual time: the clock (tick count and local time) stands still and moves
// only by AdvanceClock; switched off, it runs on in real time from where it
// stood. What a scripted headless run uses, so that it repeats exactly.
void UseVirtualClock(bool on);
bool ClockIsVirtual();
struct LocalDateTime {
    int year, month, day, hour, minute, second, millisecond, dayOfWeek;
};
LocalDateTime LocalNow();
// Sets the clock so that LocalNow() is this time now (for tests).
void SetLocalNow(const LocalDateTime& time);

// UTF-16 <-> UTF-8 for host-side texts (file names, trace, diagnostics).
std::string ToUtf8(std::u16string_view text);
std::u16string ToUtf16(std::string_view text);
// Whether ToUtf16 would take every byte as it stands (no U+FFFD for damage).
bool IsValidUtf8(std::string_view text);
// The platform's legacy ("ANSI") code page, Windows-1252: every byte has a
// character, so nothing is lost.
std::u16string FromWindows1252(std::string_view text);

}  // namespace ppc::kernel
