// The handle table of the drawing layer: contexts, bitmaps, brushes, pens,
// fonts and icons. Handles are non-null multiples of 4 and never reused, so a
// deleted handle stays invalid instead of naming a newer object.
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <variant>

#include "gdi/objects.h"

namespace ppc::gdi {

using Object = std::variant<std::shared_ptr<Context>, std::shared_ptr<Bitmap>, std::shared_ptr<Brush>,
                            std::shared_ptr<Pen>, std::shared_ptr<Font>, std::shared_ptr<Icon>>;

// The drawing lock's mutex: one atomic exchange to take and one to give back
// while no other thread wants it (a list draws each entry with half a dozen
// calls, each taking it), asleep in the kernel while another holds it.
class DrawingMutex {
public:
    void lock() {
        int free = Free;
        if (!state_.compare_exchange_strong(free, Held, std::memory_order_acquire)) WaitForIt();
    }
    void unlock() {
        if (state_.exchange(Free, std::memory_order_release) == HeldAndAwaited) WakeOne();
    }

private:
    void WaitForIt();
    void WakeOne();
    enum : int { Free, Held, HeldAndAwaited };
    std::atomic<int> state_{Free};
};
extern constinit DrawingMutex drawingMutex;

// How many drawing locks this thread holds: the mutex is taken by the first.
extern constinit thread_local int drawingLocksHeld;

// Every public drawing call holds this lock for its whole run: programs may
// draw from several threads, and FreeType faces are not shared safely. A
// thread that holds it already takes it again without touching the mutex:
// one call makes many lookups in the table. Inline, as a list makes half a
// dozen drawing calls for each entry.
class DrawingLock {
public:
    DrawingLock() {
        if (drawingLocksHeld++ == 0) drawingMutex.lock();
    }
    ~DrawingLock() {
        if (--drawingLocksHeld == 0) drawingMutex.unlock();
    }
    DrawingLock(const DrawingLock&) = delete;
    DrawingLock& operator=(const DrawingLock&) = delete;
};
inline DrawingLock LockDrawing() { return {}; }

// Adds an object and returns its new handle.
void* AddObject(Object object);
// The object behind a handle, or null when the handle is invalid (deleted,
// never made). Callers hold the drawing lock (this does not take it) while
// they use the pointer.
const Object* FindAnyObject(const void* handle);
// The same, with whether it is a stock object.
const Object* FindAnyObject(const void* handle, bool* stock);
// The same, null also when the handle names another kind of object. The
// table holds the object: the pointer is good while the caller holds the
// drawing lock and the handle is not deleted (a call that keeps the object
// beyond that copies the table's shared pointer).
template <class Kind>
Kind* FindObject(const void* handle) {
    const Object* object = FindAnyObject(handle);
    if (!object) return nullptr;
    auto* typed = std::get_if<std::shared_ptr<Kind>>(object);
    return typed ? typed->get() : nullptr;
}
// A new handle for a font of exactly this description, made of the font
// deleted last when that was one and only the table held it (as if made
// anew); null otherwise.
void* AddDeletedFontAgain(const LOGFONT& description);
// A new handle for a solid brush of this colour, made of the brush deleted
// last when that was one and only the table held it (its colour set anew);
// null otherwise.
void* AddDeletedBrushAgain(COLORREF colour);
// Removes a handle; false if it was not in the table.
bool RemoveObject(const void* handle);

void SetInvalidHandleError();
// Like FindObject, but sets ERROR_INVALID_HANDLE when there is none.
template <class Kind>
Kind* Require(const void* handle) {
    Kind* object = FindObject<Kind>(handle);
    if (!object) SetInvalidHandleError();
    return object;
}

// Stock objects: made once, never deleted.
void* StockObject(int index);
bool IsStockObject(const void* handle);
// The 1 x 1 bitmap that a new memory context holds.
void* StockBitmap();

// Whether any context has this object selected.
bool IsSelectedAnywhere(const void* handle);
// A context, other than `except`, that has this bitmap selected.
bool IsBitmapSelectedElsewhere(const void* bitmap, const Context* except);

// A context with the defaults of a new one: the stock brush, pen and font.
std::shared_ptr<Context> NewContext(bool memory);

}  // namespace ppc::gdi
