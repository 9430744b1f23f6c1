// Blocks of one size that each thread keeps for its next object of that size.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>

namespace ppc::kernel {

// Objects made and released by the thousand, one after another (one for each
// item a walk reads), take their memory from here instead of from the
// allocator: at most `Kept` freed blocks of `Bytes` bytes wait on each thread,
// a block freed on another thread waits there, and a thread gives back what
// it keeps when it ends.
template <size_t Bytes, unsigned Kept = 16>
class KeptBlocks {
public:
    // A block of `Bytes` bytes; std::bad_alloc when there is no memory.
    static void* Take() {
        Shelf& shelf = TheShelf();
        if (Link* block = shelf.first) {
            shelf.first = block->next;
            --shelf.count;
            return block;
        }
        if (void* block = std::malloc(Bytes < sizeof(Link) ? sizeof(Link) : Bytes)) return block;
        throw std::bad_alloc();
    }

    static void Give(void* block) {
        if (block == nullptr) return;
        Shelf& shelf = TheShelf();
        if (shelf.closed || shelf.count >= Kept) {
            std::free(block);
            return;
        }
        // Naming the release makes the thread destroy it when it ends.
        (void)&release;
        auto* link = static_cast<Link*>(block);
        link->next = shelf.first;
        shelf.first = link;
        ++shelf.count;
    }

private:
    struct Link {
        Link* next;
    };
    // Trivially destructible, so that a block freed while the thread's
    // objects are being destroyed still finds it.
    struct Shelf {
        Link* first;
        unsigned count;
        bool closed;
    };
    struct Release {
        ~Release() {
            Shelf& shelf = TheShelf();
            shelf.closed = true;
            while (Link* block = shelf.first) {
                shelf.first = block->next;
                std::free(block);
            }
            shelf.count = 0;
        }
    };

    static Shelf& TheShelf() {
        static thread_local Shelf shelf{};
        return shelf;
    }
    static thread_local Release release;
};

template <size_t Bytes, unsigned Kept>
thread_local typename KeptBlocks<Bytes, Kept>::Release KeptBlocks<Bytes, Kept>::release;

}  // namespace ppc::kernel
