#include "gdi/object_table.h"

#include <atomic>
#include <cstring>
#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "ce/kernel.h"

namespace ppc::gdi {
namespace {

// The drawing lock's mutex: one atomic exchange to take and one to give back
// while no other thread wants it (a list draws each entry with half a dozen
// calls, each taking it), asleep in the kernel while another holds it.
class DrawingMutex {
public:
    void lock() {
        int seen = 0;
        if (state_.compare_exchange_strong(seen, Held, std::memory_order_acquire)) return;
        if (seen != HeldAndAwaited) seen = state_.exchange(HeldAndAwaited, std::memory_order_acquire);
        while (seen != Free) {
            state_.wait(HeldAndAwaited, std::memory_order_relaxed);
            seen = state_.exchange(HeldAndAwaited, std::memory_order_acquire);
        }
    }
    void unlock() {
        if (state_.exchange(Free, std::memory_order_release) == HeldAndAwaited) state_.notify_one();
    }

private:
    enum : int { Free, Held, HeldAndAwaited };
    std::atomic<int> state_{Free};
};

struct Table {
    DrawingMutex mutex;
    std::unordered_map<uintptr_t, Object> objects;
    // The entry of the object deleted last, kept for the next object made: a
    // list makes and deletes a font for every entry. A font that only the
    // table held stays in it, for a font made again with the same
    // description; any other object is let go.
    std::unordered_map<uintptr_t, Object>::node_type spare;
    // Starts away from 0 so that small integers (system colour numbers passed
    // as brushes) never look like handles.
    uintptr_t next = 0x10000;
    std::unordered_map<int, uintptr_t> stock;
    std::unordered_set<uintptr_t> stockHandles;
    uintptr_t stockBitmap = 0;
};

Table& TheTable() {
    // Never destroyed: programs' static objects may still call in while the process exits.
    static Table& table = *new Table;
    return table;
}

uintptr_t Key(const void* handle) { return reinterpret_cast<uintptr_t>(handle); }

std::shared_ptr<Font> SystemFont() {
    auto font = std::make_shared<Font>();
    font->description.lfHeight = -12;  // 9 points at 96 dots per inch
    font->description.lfWeight = FW_NORMAL;
    const char16_t face[] = u"Tahoma";
    std::memcpy(font->description.lfFaceName, face, sizeof face);
    return font;
}

std::shared_ptr<Brush> SolidBrush(COLORREF colour) { return std::make_shared<Brush>(Brush{colour, false}); }
std::shared_ptr<Pen> SolidPen(COLORREF colour) { return std::make_shared<Pen>(Pen{PS_SOLID, 1, colour}); }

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

// How many drawing locks this thread holds: the mutex is taken by the first.
thread_local int locksHeld = 0;

}  // namespace

DrawingLock::DrawingLock() {
    if (locksHeld++ == 0) TheTable().mutex.lock();
}

DrawingLock::~DrawingLock() {
    if (--locksHeld == 0) TheTable().mutex.unlock();
}

DrawingLock LockDrawing() { return {}; }

void* AddObject(Object object) {
    Table& table = TheTable();
    const DrawingLock lock;
    uintptr_t handle = table.next;
    table.next += 4;
    if (table.spare.empty()) {
        table.objects.emplace(handle, std::move(object));
    } else {
        table.spare.key() = handle;
        table.spare.mapped() = std::move(object);
        table.objects.insert(std::move(table.spare));
    }
    return reinterpret_cast<void*>(handle);
}

void* AddDeletedFontAgain(const LOGFONT& description) {
    Table& table = TheTable();
    const DrawingLock lock;
    if (table.spare.empty()) return nullptr;
    auto* font = std::get_if<std::shared_ptr<Font>>(&table.spare.mapped());
    if (!font || !*font || std::memcmp(&(*font)->description, &description, sizeof description) != 0) return nullptr;
    const uintptr_t handle = table.next;
    table.next += 4;
    table.spare.key() = handle;
    table.objects.insert(std::move(table.spare));
    return reinterpret_cast<void*>(handle);
}

const Object* FindAnyObject(const void* handle) {
    Table& table = TheTable();
    const DrawingLock lock;
    auto found = table.objects.find(Key(handle));
    return found == table.objects.end() ? nullptr : &found->second;
}

bool RemoveObject(const void* handle) {
    Table& table = TheTable();
    const DrawingLock lock;
    auto entry = table.objects.extract(Key(handle));
    if (entry.empty()) return false;
    if (table.spare.empty()) {
        auto* font = std::get_if<std::shared_ptr<Font>>(&entry.mapped());
        if (!font || font->use_count() != 1) entry.mapped() = Object{};
        table.spare = std::move(entry);
    }
    return true;
}

void SetInvalidHandleError() { SetLastError(ERROR_INVALID_HANDLE); }

void* StockObject(int index) {
    Table& table = TheTable();
    const DrawingLock lock;
    if (auto found = table.stock.find(index); found != table.stock.end()) return reinterpret_cast<void*>(found->second);
    auto object = MakeStock(index);
    if (!object) return nullptr;
    void* handle = AddObject(std::move(*object));
    table.stock.emplace(index, Key(handle));
    table.stockHandles.insert(Key(handle));
    return handle;
}

bool IsStockObject(const void* handle) {
    Table& table = TheTable();
    const DrawingLock lock;
    return table.stockHandles.contains(Key(handle));
}

void* StockBitmap() {
    Table& table = TheTable();
    const DrawingLock lock;
    if (table.stockBitmap == 0) {
        // The desktop's default bitmap is monochrome; this device has no
        // monochrome surfaces, so it is a 24-bit white pixel.
        auto bitmap = std::make_shared<Bitmap>(Bitmap{std::make_shared<Surface>(1, 1, 0xFFFFFF)});
        table.stockBitmap = Key(AddObject(bitmap));
        table.stockHandles.insert(table.stockBitmap);
    }
    return reinterpret_cast<void*>(table.stockBitmap);
}

bool IsSelectedAnywhere(const void* handle) {
    Table& table = TheTable();
    const DrawingLock lock;
    for (const auto& [key, object] : table.objects) {
        auto* context = std::get_if<std::shared_ptr<Context>>(&object);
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
    for (const auto& [key, object] : table.objects) {
        auto* context = std::get_if<std::shared_ptr<Context>>(&object);
        if (context && context->get() != except && (*context)->bitmap.handle == bitmap) return true;
    }
    return false;
}

template <class Kind>
static Selected<Kind> SelectStock(int index) {
    void* handle = StockObject(index);
    return {handle, FindObject<Kind>(handle)};
}

std::shared_ptr<Context> NewContext(bool memory) {
    auto context = std::make_shared<Context>();
    context->memory = memory;
    if (memory) {
        void* bitmap = StockBitmap();
        context->bitmap = {bitmap, FindObject<Bitmap>(bitmap)};
    }
    context->brush = SelectStock<Brush>(WHITE_BRUSH);
    context->pen = SelectStock<Pen>(BLACK_PEN);
    context->font = SelectStock<Font>(SYSTEM_FONT);
    return context;
}

}  // namespace ppc::gdi
