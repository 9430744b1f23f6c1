/*
 * Turns a face name and weight into the path of a font file, and lists the fallback files for
 * characters that file lacks. A request takes the lock, looks in the remembered results, and on a
 * miss tries candidate file names in order of preference through the folders, PPC_FONT_PATH first.
 * Results and given warnings share one process-wide state, so a repeated request touches no disk.
 * Changing the default folders clears that state and raises a generation number, by which holders
 * of earlier results can tell that they are out of date.
 */
#include "gdi/font_finder.h"

#include <dirent.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "kernel/diagnostics.h"
#include "kernel/unicode_text.h"

namespace ppc::gdi {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path> SystemFontFolders() {
    return {"/usr/share/wine/fonts", "/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/truetype/wqy",
            "/usr/share/fonts/truetype/droid"};
}

// The mutex guards every member but the generation, which is atomic so that it can be read without
// the lock.
struct Finder {
    std::mutex mutex;
    std::vector<fs::path> defaultFolders = SystemFontFolders();
    // An empty value is a remembered failure, distinct from a key not yet searched for.
    std::map<std::pair<bool, bool>, std::optional<fs::path>> found;  // (tahoma, bold) -> file
    std::map<bool, std::vector<fs::path>> linked;                     // bold -> files
    std::set<std::string> warned;
    std::atomic<uint64_t> generation{0};
};

Finder& TheFinder() {
    // Never destroyed: programs' static objects may still call in while the process exits.
    static Finder& finder = *new Finder;
    return finder;
}

// The cast to unsigned char is needed because tolower is undefined for negative values, which
// bytes of UTF-8 above 0x7F are where char is signed.
std::string Lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return lower;
}

bool IsTahoma(std::u16string_view faceName) {
    return Lower(kernel::ToUtf8(faceName)) == "tahoma";
}

std::vector<fs::path> SearchFolders(const Finder& finder) {
    std::vector<fs::path> folders;
    // Read at each search, not once at the start, so a changed variable takes effect as soon as
    // the remembered results are cleared.
    if (const char* extra = std::getenv("PPC_FONT_PATH")) {
        std::string_view list(extra);
        while (!list.empty()) {
            size_t colon = list.find(':');
            // Without a colon the count is npos and substr takes all that remains. "/a::/b" gives
            // "/a", an empty piece that is skipped, then "/b".
            std::string_view folder = list.substr(0, colon);
            if (!folder.empty()) folders.emplace_back(folder);
            list = colon == std::string_view::npos ? std::string_view{} : list.substr(colon + 1);
        }
    }
    folders.insert(folders.end(), finder.defaultFolders.begin(), finder.defaultFolders.end());
    return folders;
}

bool SameIgnoringAsciiCase(std::string_view one, std::string_view other) {
    // Sizes are compared first because this form of std::equal would read past the end of a
    // shorter second name.
    return one.size() == other.size() && std::equal(one.begin(), one.end(), other.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

// File names are matched without regard to case: fonts copied from other
// systems are often called Tahoma.ttf. The folder is listed by its plain
// names: a folder of fonts holds dozens, and only a match becomes a path.
std::optional<fs::path> FindIn(const std::vector<fs::path>& folders, std::string_view fileName) {
    for (const fs::path& folder : folders) {
        std::error_code error;
        fs::path exact = folder / fileName;
        // The error_code overload makes a missing folder or unreadable entry count as not found
        // instead of throwing.
        if (fs::is_regular_file(exact, error)) return exact;
        DIR* listing = ::opendir(folder.c_str());
        if (listing == nullptr) continue;
        std::optional<fs::path> found;
        while (const dirent* entry = ::readdir(listing)) {
            if (!SameIgnoringAsciiCase(entry->d_name, fileName)) continue;
            fs::path candidate = folder / entry->d_name;
            if (fs::is_regular_file(candidate, error)) {
                // Held until after the loop instead of returned here, so that closedir is reached
                // on a match too.
                found = std::move(candidate);
                break;
            }
        }
        ::closedir(listing);
        if (found) return found;
    }
    return std::nullopt;
}

std::string Describe(const std::vector<fs::path>& folders) {
    std::string text;
    for (const fs::path& folder : folders) text += (text.empty() ? "" : ":") + folder.string();
    return text.empty() ? "(no folders)" : text;
}

void WarnOnce(Finder& finder, const std::string& message) {
    // insert reports whether the text was new, so messages that differ only in the folders they
    // name are each given once.
    if (finder.warned.insert(message).second) kernel::Warn(message);
}

// The first of the candidate files found, warning once when it is not the
// first; when none is, warns once that no `kind` font file was found, and
// what follows.
std::optional<fs::path> SearchFor(Finder& finder, const std::vector<std::string_view>& candidates,
                                  const std::string& kind, const std::string& consequence) {
    std::vector<fs::path> folders = SearchFolders(finder);
    // Names are the outer loop and folders the inner: a preferred name in the last folder wins
    // over a substitute in the first.
    for (std::string_view candidate : candidates) {
        auto file = FindIn(folders, candidate);
        if (!file) continue;
        if (candidate != candidates.front())
            WarnOnce(finder, "font file " + std::string(candidates.front()) + " not found in " + Describe(folders) +
                                 "; using " + file->string() + " instead");
        return file;
    }
    std::string looked;
    for (std::string_view candidate : candidates) looked += (looked.empty() ? "" : ", ") + std::string(candidate);
    WarnOnce(finder, "no " + kind + "font file found (looked for " + looked + " in " + Describe(folders) +
                         "): " + consequence);
    return std::nullopt;
}

// For bold Tahoma a real bold of the other family comes before Tahoma's regular file, which
// OpenFontFace would have to embolden.
std::optional<fs::path> Search(Finder& finder, bool tahoma, bool bold) {
    std::vector<std::string_view> candidates;
    if (tahoma)
        candidates = bold ? std::vector<std::string_view>{"tahomabd.ttf", "DejaVuSans-Bold.ttf", "tahoma.ttf", "DejaVuSans.ttf"}
                          : std::vector<std::string_view>{"tahoma.ttf", "DejaVuSans.ttf"};
    else
        candidates = bold ? std::vector<std::string_view>{"DejaVuSans-Bold.ttf", "DejaVuSans.ttf", "tahomabd.ttf", "tahoma.ttf"}
                          : std::vector<std::string_view>{"DejaVuSans.ttf", "tahoma.ttf"};
    return SearchFor(finder, candidates, "",
                     "text cannot be drawn; install fonts-wine and fonts-dejavu or set PPC_FONT_PATH");
}

// Either group may be absent without affecting the other. The list can include the file already
// selected for the face; LinkedFace skips it when opening links.
std::vector<fs::path> SearchLinks(Finder& finder, bool bold) {
    std::vector<fs::path> links;
    auto dejaVu = SearchFor(finder,
                            bold ? std::vector<std::string_view>{"DejaVuSans-Bold.ttf", "DejaVuSans.ttf"}
                                 : std::vector<std::string_view>{"DejaVuSans.ttf"},
                            "linked ", "characters that Tahoma lacks show as boxes; install fonts-dejavu-core or set "
                            "PPC_FONT_PATH");
    if (dejaVu) links.push_back(*dejaVu);
    auto ideographs = SearchFor(finder, {"wqy-microhei.ttc", "wqy-zenhei.ttc", "DroidSansFallbackFull.ttf"},
                                "CJK ", "Chinese, Japanese and Korean characters show as boxes; install "
                                "fonts-wqy-microhei or set PPC_FONT_PATH");
    if (ideographs) links.push_back(*ideographs);
    return links;
}

}  // namespace

std::optional<fs::path> FindFontFile(std::u16string_view faceName, bool bold) {
    Finder& finder = TheFinder();
    // Held through the search as well, so two threads asking at once search once, and WarnOnce
    // needs no lock of its own.
    std::lock_guard lock(finder.mutex);
    std::pair key{IsTahoma(faceName), bold};
    auto known = finder.found.find(key);
    if (known != finder.found.end()) return known->second;
    auto file = Search(finder, key.first, bold);
    // Stored even when empty, so a failed search is not repeated until the folders are set again.
    finder.found.emplace(key, file);
    return file;
}

std::vector<fs::path> FindLinkedFontFiles(bool bold) {
    Finder& finder = TheFinder();
    std::lock_guard lock(finder.mutex);
    auto known = finder.linked.find(bold);
    if (known == finder.linked.end()) known = finder.linked.emplace(bold, SearchLinks(finder, bold)).first;
    // Returned as a copy made under the lock, since SetDefaultFontFolders may clear the map
    // afterwards.
    return known->second;
}

void SetDefaultFontFolders(std::vector<fs::path> folders) {
    Finder& finder = TheFinder();
    std::lock_guard lock(finder.mutex);
    finder.defaultFolders = std::move(folders);
    finder.found.clear();
    finder.linked.clear();
    finder.warned.clear();
    // FaceForFont compares this number with the one its faces were made under and drops them when
    // it differs.
    ++finder.generation;
}

uint64_t FontFindingsGeneration() { return TheFinder().generation.load(); }

// Goes through the setter, so findings are forgotten and the generation rises even if the folders
// were the system's already.
void RestoreDefaultFontFolders() { SetDefaultFontFolders(SystemFontFolders()); }

}  // namespace ppc::gdi
