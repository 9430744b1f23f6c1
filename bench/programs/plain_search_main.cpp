// plain_search STORE QUERY: the plain search as a whole process; prints the
// number of hits.
#include <cstdio>
#include <string>

#include "plain_search.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: plain_search STORE QUERY (ASCII)\n");
        return 2;
    }
    std::u16string query;
    for (const char* character = argv[2]; *character; ++character) query.push_back(char16_t(*character));
    std::vector<PlainHit> hits;
    const int64_t found = PlainSearch(argv[1], query, &hits);
    if (found < 0) {
        std::fprintf(stderr, "plain_search: cannot read %s\n", argv[1]);
        return 1;
    }
    std::printf("%lld\n", static_cast<long long>(found));
    return 0;
}
