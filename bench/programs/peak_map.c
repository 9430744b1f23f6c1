/* What a process's peak resident memory is made of: preloaded into it
 * (LD_PRELOAD), a thread reads the resident size every 200 microseconds and
 * keeps /proc/self/smaps as it stood at each new highest; at exit the last
 * one kept is summed by kind of mapping into the file PEAK_MAP_OUT names.
 * Its own buffers are mappings of their own, left out of the sums. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>

/* A constructor maps one shared block, splits it into two halves and starts a detached sampling
   thread; without PEAK_MAP_OUT it does neither. Each sample that beats the highest so far is
   written to the spare half, and the halves then change roles. The destructor takes a last sample,
   then walks the kept text line by line, adding each mapping's figures to the kind set by its
   header line. One mutex covers the halves and their bookkeeping, since the thread may still be
   running at exit. */
enum { Room = 4 << 20 };

static char* taken;  /* the status and smaps being read */
static char* kept;   /* those of the highest resident size so far */
static size_t keptLength;
static long keptPages;
static pthread_mutex_t keeping = PTHREAD_MUTEX_INITIALIZER;

/* Reads until the end or until the room is full, because a /proc file may arrive in several
   pieces. Text beyond the room is cut off, no terminator is added, and a file that cannot be
   opened gives 0. */
static size_t ReadInto(const char* name, char* into, size_t room) {
    int file = open(name, O_RDONLY | O_CLOEXEC);
    if (file < 0) return 0;
    size_t length = 0;
    ssize_t got;
    while (length < room && (got = read(file, into + length, room - length)) > 0) length += (size_t)got;
    close(file);
    return length;
}

static long ResidentPages(void) {
    char text[128];
    size_t length = ReadInto("/proc/self/statm", text, sizeof text - 1);
    text[length] = 0;
    long size = 0, resident = 0;
    /* The second number of statm is the resident size in pages: "5000 1200 ..." gives 1200. */
    return sscanf(text, "%ld %ld", &size, &resident) == 2 ? resident : 0;
}

static void KeepIfHighest(void) {
    pthread_mutex_lock(&keeping);
    long pages = ResidentPages();
    /* Only a strictly higher count costs a reading of smaps; an equal or lower one leaves the kept
       text alone. */
    if (pages > keptPages) {
        /* The status may take up to 1 MB of the 4 MB half. The mappings follow it directly, so
           Finish can parse both as one text. */
        size_t length = ReadInto("/proc/self/status", taken, Room / 4);
        length += ReadInto("/proc/self/smaps", taken + length, Room - length);
        /* Swapping the pointers avoids a copy and leaves the old record whole until the new one is
           complete. */
        char* swap = kept;
        kept = taken;
        taken = swap;
        keptLength = length;
        keptPages = pages;
    }
    pthread_mutex_unlock(&keeping);
}

static void* Watch(void* unused) {
    (void)unused;
    const struct timespec interval = {0, 200000};
    for (;;) {
        KeepIfHighest();
        nanosleep(&interval, NULL);
    }
    return NULL;
}

static int Ends(const char* text, const char* end) {
    size_t length = strlen(text), endLength = strlen(end);
    return length >= endLength && strcmp(text + length - endLength, end) == 0;
}

enum Kind { ProgramCode, ProgramData, LibraryCode, LibraryData, Fonts, Heap, Stack, LargeAnonymous, Anonymous, Files, Kinds };
static const char* const KindNames[Kinds] = {
    "program code", "program data", "library code", "library data", "fonts", "heap", "stacks",
    "anonymous mappings of 1 MB or more", "other anonymous", "other files",
};

/* The order of the tests decides. The program's own path is compared first, and ".so" may stand
   anywhere so that "libc.so.6" counts. Only executable mappings are code, so a library's read-only
   parts count as data. Nameless mappings are split by their mapped size, not their resident size. */
static enum Kind KindOf(const char* name, const char* permissions, const char* program, unsigned long bytes) {
    const int code = permissions[2] == 'x';
    if (strcmp(name, program) == 0) return code ? ProgramCode : ProgramData;
    if (strstr(name, ".so")) return code ? LibraryCode : LibraryData;
    if (Ends(name, ".ttf") || Ends(name, ".otf") || Ends(name, ".ttc") || Ends(name, ".pfb")) return Fonts;
    if (strcmp(name, "[heap]") == 0) return Heap;
    if (strncmp(name, "[stack", 6) == 0) return Stack;
    if (name[0] == 0) return bytes >= (1ul << 20) ? LargeAnonymous : Anonymous;
    return Files;
}

__attribute__((constructor)) static void Start(void) {
    if (!getenv("PEAK_MAP_OUT")) return;
    /* Shared, so that it never merges with a mapping of the process beside it. */
    void* room = mmap(NULL, 2 * (size_t)Room, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    if (room == MAP_FAILED) return;
    taken = room;
    kept = (char*)room + Room;
    pthread_t watcher;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    /* The large buffers lie in the shared block, so the thread needs little stack. */
    pthread_attr_setstacksize(&attributes, 64 * 1024);
    if (pthread_create(&watcher, &attributes, Watch, NULL) == 0) pthread_detach(watcher);
    pthread_attr_destroy(&attributes);
}

__attribute__((destructor)) static void Finish(void) {
    const char* output = getenv("PEAK_MAP_OUT");
    if (!output || !kept) return;
    /* Catches a peak reached since the last sample. It takes the mutex itself, so it must run
       before the lock below. */
    KeepIfHighest();
    pthread_mutex_lock(&keeping);
    char program[4096] = {0};
    /* readlink adds no terminator; the zeroed array and the byte held back supply it. */
    if (readlink("/proc/self/exe", program, sizeof program - 1) < 0) program[0] = 0;
    /* Either half may be the kept one after the swaps; the lower address is where the block
       starts, as smaps shows it. */
    const unsigned long ownStart = (unsigned long)(kept < taken ? kept : taken);
    long resident[Kinds] = {0}, large[Kinds] = {0}, highest = 0;
    enum Kind kind = Files;
    int own = 0;
    char* line = kept;
    char* end = kept + keptLength;
    while (line < end) {
        char* next = memchr(line, '\n', (size_t)(end - line));
        /* A last line without its newline was cut off by the buffer's end and is not counted. */
        if (!next) break;
        *next = 0;
        unsigned long start = 0, stop = 0, offset = 0, inode = 0;
        char permissions[8] = {0}, device[16] = {0};
        int nameAt = 0;
        long value = 0;
        /* %n is not counted in sscanf's result, so six fields make a header line. It gives the
           offset of the name, which for a nameless mapping is the end of the line. */
        if (sscanf(line, "%lx-%lx %7s %lx %15s %lu %n", &start, &stop, permissions, &offset, device, &inode, &nameAt) >= 6 &&
            nameAt > 0) {
            own = start == ownStart;
            kind = KindOf(line + nameAt, permissions, program, stop - start);
        } else if (sscanf(line, "VmHWM: %ld", &value) == 1) {
            /* The kernel's own high-water mark, which can lie above the sum of the sampled
               mappings. */
            highest = value;
        } else if (!own && sscanf(line, "Rss: %ld", &value) == 1) {
            /* The colon in the pattern keeps the status line "RssAnon:" from matching. */
            resident[kind] += value;
        } else if (!own && sscanf(line, "AnonHugePages: %ld", &value) == 1) {
            large[kind] += value;
        }
        line = next + 1;
    }
    FILE* out = fopen(output, "w");
    if (out) {
        long sum = 0;
        fprintf(out, "%s: highest resident %ld kB\n", program, highest);
        for (int each = 0; each < Kinds; ++each) {
            if (!resident[each]) continue;
            sum += resident[each];
            fprintf(out, "%8ld kB %s", resident[each], KindNames[each]);
            /* Large pages are already part of the resident figure, so they are shown but not added
               to the sum. */
            if (large[each]) fprintf(out, " (%ld kB of it in large pages)", large[each]);
            fputc('\n', out);
        }
        fprintf(out, "%8ld kB in all, without the measure's own\n", sum);
        fclose(out);
    }
    pthread_mutex_unlock(&keeping);
}
