#pragma once
// Holds the bytes of the cached questionnaire pages, one after another in large blocks. Each page
// keeps its place until Clear, so the cache and the prepared responses refer to it without a copy.
// The blocks ask the system for transparent huge pages: a large cache holds hundreds of megabytes
// of pages, written once at the start, and touching them in 4 KB pages cost a fault each.

#include <cstddef>
#include <string_view>
#include <vector>

namespace web {

class TPageStore {
public:
    TPageStore() = default;
    ~TPageStore();
    TPageStore(const TPageStore&) = delete;
    TPageStore& operator=(const TPageStore&) = delete;

    // A copy of the bytes, valid until Clear. Throws std::bad_alloc when no block can be had.
    std::string_view Add(std::string_view bytes);
    // Gives every block back; all views handed out before are invalid afterwards.
    void Clear();

private:
    struct Block {
        char* data;
        std::size_t size;
        std::size_t used;
    };

    std::vector<Block> m_blocks;
};

}  // namespace web
