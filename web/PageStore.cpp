#include "web/PageStore.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstring>
#include <new>

namespace web {

namespace {

constexpr std::size_t HugePage = 2 * 1024 * 1024;
// Large enough that a big cache takes few blocks, small enough that a small one wastes no more
// than address space: what is never written is never resident.
constexpr std::size_t BlockSize = 32 * 1024 * 1024;

}  // namespace

TPageStore::~TPageStore() {
    Clear();
}

std::string_view TPageStore::Add(std::string_view bytes) {
    if (bytes.empty()) {
        return {};
    }
    if (m_blocks.empty() || m_blocks.back().size - m_blocks.back().used < bytes.size()) {
        const std::size_t size = std::max(BlockSize, (bytes.size() + HugePage - 1) / HugePage * HugePage);
        void* data = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (data == MAP_FAILED) {
            throw std::bad_alloc();
        }
        // Only advice: without huge pages the block works the same, a fault per 4 KB.
        ::madvise(data, size, MADV_HUGEPAGE);
        m_blocks.push_back({static_cast<char*>(data), size, 0});
    }
    Block& block = m_blocks.back();
    char* copy = block.data + block.used;
    std::memcpy(copy, bytes.data(), bytes.size());
    block.used += bytes.size();
    return {copy, bytes.size()};
}

void TPageStore::Clear() {
    for (const Block& block : m_blocks) {
        ::munmap(block.data, block.size);
    }
    m_blocks.clear();
}

}  // namespace web
