#include "gdi/object_table.h"

#include <array>
#include <atomic>
#include <cstring>
#include <optional>
#include <unordered_map>

#include "ce/kernel.h"

namespace ppc::gdi {
namespace {

// A handle's place in the table: the object, and whether it is a stock
// object (never deleted).
struct Entry {
    Object object;
    bool stock = false;
};

using Entries = std::unordered_map<uintptr_t, Entry>;

// Stock object indexes run from WHITE_BRUSH (0) to DEFAULT_GUI_FONT (17).
constexpr size_t StockIndexes = 18;

// The handles looked up last, each with its entry (entries stay where they
// are while they are in the table): a list draws each entry with half a
// dozen calls on the same two contexts, each call looking up its handles.
// A removed handle leaves it; handles are never reused, so no other handle
// can find a removed handle's entry.
class RecentHandles {
public:
    Entry* Find(uintptr_t key) const {
        const Slot& slot = slots_[SlotOf(key)];
        return slot.key == key ? slot.entry : nullptr;
    }
    void Remember(uintptr_t key, Entry* entry) { slots_[SlotOf(key)] = {key, entry}; }
    void Forget(uintptr_t key) {
        Slot& slot = slots_[SlotOf(key)];
        if (slot.key == key) slot = {};
    }

private:
    static constexpr size_t Count = 16;
    // Handles go up by 4, so consecutive handles take consecutive slots.
    static size_t SlotOf(uintptr_t key) { return (key >> 2) % Count; }
    struct Slot {
        uintptr_t key = 0;
        Entry* entry = nullptr;
    };
    std::array<Slot, Count> slots_{};
};

struct Table {
    Entries objects;
    RecentHandles recent;
    // The entry of the object deleted last, kept for the next object made: a
    // list makes and deletes a font for every entry, and a brush for every
    // rectangle it fills. A font or brush that only the table held stays in
    // it, for a font made again with the same description or a brush of any
    // colour; any other object is let go.
    Entries::node_type spare;
    // A font made again from the spare entry lives here, outside the map,
    // while it is the only one: making, finding and deleting it then never
    // hashes (its key is its handle).
    Entries::node_type remade;
    // Starts away from 0 so that small integers (system colour numbers passed
    // as brushes) never look like handles.
    uintptr_t next = 0x10000;
    // The stock objects' handles by their index (0 until made).
    std::array<uintptr_t, StockIndexes> stock{};
    uintptr_t stockBitmap = 0;
};

Table* MakeTable() {
    // Never destroyed: programs' static objects may still call in while the process exits.
    static Table* const made = new Table;
    return made;
}

// Made before main; a program's static object that draws before that makes
// it through MakeTable, as the first caller does.
Table* madeTable = MakeTable();

Table& TheTable() {
    Table* table = madeTable;
    return table ? *table : *MakeTable();
}

uintptr_t Key(const void* handle) { return reinterpret_cast<uintptr_t>(handle); }

std::shared_ptr<Font> SystemFont() {
    auto font = std::make_shared<Font>();
    font->description.lfHeight = -12;  // 9 points at 96 dots per inch
    font->description.lfWeight = FW_NORMAL;
    const char16_t face[] = u"Tahoma";
    // The size includes the terminating zero, which ends the name in the fixed array.
    std::memcpy(font->description.lfFaceName, face, sizeof face);
    return font;
}

std::shared_ptr<Brush> SolidBrush(COLORREF colour) { return std::make_shared<Brush>(Brush{colour, false}); }
std::shared_ptr<Pen> SolidPen(COLORREF colour) { return std::make_shared<Pen>(Pen{PS_SOLID, 1, colour}); }

// An index without an object here gives nothing, which StockObject passes on as null. The two font
// indexes get separate objects with equal contents, since stock objects are kept by index.
std::optional<Object> MakeStock(int index) {
    switch (index) {
        case WHITE_BRUSH: return SolidBrush(0xFFFFFF);
        case LTGRAY_BRUSH: return SolidBrush(0xC0C0C0);
        case GRAY_BRUSH: return SolidBrush(0x808080);
        case DKGRAY_BRUSH: return SolidBrush(0x404040);
        case BLACK_BRUSH: return SolidBrush(0x000000);
        case NULL_BRUSH: return std::make_shared<Brush>(Brush{0, true});
        case WHITE_PEN: return SolidPen(0xFFFFFF);
        case BLACK_PEN: return SolidPen(0x000000);
        case NULL_PEN: return std::make_shared<Pen>(Pen{PS_NULL, 1, 0});
        case SYSTEM_FONT:
        case DEFAULT_GUI_FONT: return SystemFont();
        default: return std::nullopt;
    }
}

}  // namespace

constinit thread_local int drawingLocksHeld = 0;

constinit DrawingMutex drawingMutex;

void DrawingMutex::WaitForIt() {
    int seen = state_.load(std::memory_order_relaxed);
    if (seen != HeldAndAwaited) seen = state_.exchange(HeldAndAwaited, std::memory_order_acquire);
    while (seen != Free) {
        state_.wait(HeldAndAwaited, std::memory_order_relaxed);
        seen = state_.exchange(HeldAndAwaited, std::memory_order_acquire);
    }
}

void DrawingMutex::WakeOne() { state_.notify_one(); }

void* AddObject(Object object) {
    Table& table = TheTable();
    const DrawingLock lock;
    uintptr_t handle = table.next;
    table.next += 4;
    if (table.spare.empty()) {
        table.objects.emplace(handle, Entry{std::move(object)});
    } else {
        table.spare.key() = handle;
        table.spare.mapped() = Entry{std::move(object)};
        table.objects.insert(std::move(table.spare));
    }
    return reinterpret_cast<void*>(handle);
}

void* AddDeletedFontAgain(const LOGFONT& description) {
    Table& table = TheTable();
    const DrawingLock lock;
    if (table.spare.empty()) return nullptr;
    auto* font = std::get_if<std::shared_ptr<Font>>(&table.spare.mapped().object);
    if (!font || !*font || std::memcmp(&(*font)->description, &description, sizeof description) != 0) return nullptr;
    const uintptr_t handle = table.next;
    table.next += 4;
    table.spare.key() = handle;
    if (table.remade.empty())
        table.remade = std::move(table.spare);
    else
        table.objects.insert(std::move(table.spare));
    return reinterpret_cast<void*>(handle);
}

void* AddDeletedBrushAgain(COLORREF colour) {
    Table& table = TheTable();
    const DrawingLock lock;
    if (table.spare.empty()) return nullptr;
    auto* brush = std::get_if<std::shared_ptr<Brush>>(&table.spare.mapped().object);
    if (!brush || !*brush) return nullptr;
    **brush = Brush{colour, false};
    const uintptr_t handle = table.next;
    table.next += 4;
    table.spare.key() = handle;
    table.objects.insert(std::move(table.spare));
    return reinterpret_cast<void*>(handle);
}

namespace {

Entry* FindEntry(Table& table, uintptr_t key) {
    if (Entry* known = table.recent.Find(key)) return known;
    if (!table.remade.empty() && table.remade.key() == key) return &table.remade.mapped();
    auto found = table.objects.find(key);
    if (found == table.objects.end()) return nullptr;
    table.recent.Remember(key, &found->second);
    return &found->second;
}

}  // namespace

const Object* FindAnyObject(const void* handle) {
    Table& table = TheTable();
    const Entry* entry = FindEntry(table, Key(handle));
    return entry ? &entry->object : nullptr;
}

const Object* FindAnyObject(const void* handle, bool* stock) {
    Table& table = TheTable();
    const Entry* entry = FindEntry(table, Key(handle));
    *stock = entry && entry->stock;
    return entry ? &entry->object : nullptr;
}

bool RemoveObject(const void* handle) {
    Table& table = TheTable();
    const DrawingLock lock;
    table.recent.Forget(Key(handle));
    auto entry = !table.remade.empty() && table.remade.key() == Key(handle) ? std::move(table.remade)
                                                                             : table.objects.extract(Key(handle));
    if (entry.empty()) return false;
    if (table.spare.empty()) {
        const Object& object = entry.mapped().object;
        auto* font = std::get_if<std::shared_ptr<Font>>(&object);
        auto* brush = std::get_if<std::shared_ptr<Brush>>(&object);
        const bool kept = font ? font->use_count() == 1 : brush && brush->use_count() == 1;
        if (!kept) entry.mapped().object = Object{};
        table.spare = std::move(entry);
    }
    return true;
}

void SetInvalidHandleError() { SetLastError(ERROR_INVALID_HANDLE); }

void* StockObject(int index) {
    Table& table = TheTable();
    const DrawingLock lock;
    if (index < 0 || size_t(index) >= StockIndexes) return nullptr;
    if (uintptr_t known = table.stock[size_t(index)]) return reinterpret_cast<void*>(known);
    auto object = MakeStock(index);
    if (!object) return nullptr;
    void* handle = AddObject(std::move(*object));
    table.stock[size_t(index)] = Key(handle);
    FindEntry(table, Key(handle))->stock = true;
    return handle;
}

bool IsStockObject(const void* handle) {
    Table& table = TheTable();
    const DrawingLock lock;
    const Entry* entry = FindEntry(table, Key(handle));
    return entry && entry->stock;
}

void* StockBitmap() {
    Table& table = TheTable();
    const DrawingLock lock;
    if (table.stockBitmap == 0) {
        // The desktop's default bitmap is monochrome; this device has no
        // monochrome surfaces, so it is a 24-bit white pixel.
        auto bitmap = std::make_shared<Bitmap>(Bitmap{std::make_shared<Surface>(1, 1, 0xFFFFFF)});
        table.stockBitmap = Key(AddObject(bitmap));
        FindEntry(table, table.stockBitmap)->stock = true;
    }
    return reinterpret_cast<void*>(table.stockBitmap);
}

bool IsSelectedAnywhere(const void* handle) {
    Table& table = TheTable();
    const DrawingLock lock;
    for (const auto& [key, entry] : table.objects) {
        auto* context = std::get_if<std::shared_ptr<Context>>(&entry.object);
        if (!context) continue;
        const Context& c = **context;
        if (c.bitmap.handle == handle || c.brush.handle == handle || c.pen.handle == handle || c.font.handle == handle)
            return true;
    }
    return false;
}

bool IsBitmapSelectedElsewhere(const void* bitmap, const Context* except) {
    Table& table = TheTable();
    const DrawingLock lock;
    for (const auto& [key, entry] : table.objects) {
        auto* context = std::get_if<std::shared_ptr<Context>>(&entry.object);
        if (context && context->get() != except && (*context)->bitmap.handle == bitmap) return true;
    }
    return false;
}

template <class Kind>
static std::shared_ptr<Kind> SharedObject(const void* handle) {
    const Object* object = FindAnyObject(handle);
    auto* typed = object ? std::get_if<std::shared_ptr<Kind>>(object) : nullptr;
    return typed ? *typed : nullptr;
}

template <class Kind>
static Selected<Kind> SelectStock(int index) {
    void* handle = StockObject(index);
    return {handle, SharedObject<Kind>(handle)};
}

std::shared_ptr<Context> NewContext(bool memory) {
    auto context = std::make_shared<Context>();
    context->memory = memory;
    if (memory) {
        void* bitmap = StockBitmap();
        context->bitmap = {bitmap, SharedObject<Bitmap>(bitmap)};
    }
    context->brush = SelectStock<Brush>(WHITE_BRUSH);
    context->pen = SelectStock<Pen>(BLACK_PEN);
    context->font = SelectStock<Font>(SYSTEM_FONT);
    return context;
}

}  // namespace ppc::gdi
