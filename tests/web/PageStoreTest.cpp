// The store of the cached pages' bytes: a page keeps its bytes and its place however many pages come
// after it, also across blocks and for a page larger than a block.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "web/PageStore.h"

namespace {

TEST(PageStoreTest, PagesKeepTheirBytesAndPlaceAcrossBlocks) {
    web::TPageStore store;
    const std::string first = "<p>第一页</p>";
    const std::string_view firstView = store.Add(first);
    std::vector<std::pair<std::string, std::string_view>> pages;
    // 80 pages of 1 MB and one of 40 MB: more than two blocks, and one page larger than a block.
    for (int i = 0; i < 80; ++i) {
        std::string page(1024 * 1024, static_cast<char>('a' + i % 26));
        pages.emplace_back(page, store.Add(page));
    }
    const std::string large(40 * 1024 * 1024, 'z');
    const std::string_view largeView = store.Add(large);

    EXPECT_EQ(firstView, first);
    EXPECT_NE(firstView.data(), first.data()) << "the store holds a copy";
    for (const auto& [page, view] : pages) {
        ASSERT_EQ(view, page);
    }
    EXPECT_EQ(largeView, large);
    EXPECT_TRUE(store.Add("").empty());
}

}  // namespace
