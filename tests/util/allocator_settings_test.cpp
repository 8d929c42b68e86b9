#include "util/allocator_settings.h"

#include <cstdlib>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <gtest/gtest.h>

#if defined(__GLIBC__)

TEST(AllocatorSettingsTest, TheHeapKeepsFreedPagesAndServesMidSizedBlocks)
{
    AllocatorSettings::apply();
    // A block of 512 KiB comes from the heap, not from a mapping of its own.
    const std::size_t mappedBefore = mallinfo2().hblks;
    void *mid = std::malloc(512 * 1024);
    ASSERT_NE(mid, nullptr);
    EXPECT_EQ(mallinfo2().hblks, mappedBefore);
    std::free(mid);
    // 4 MiB of small blocks freed again: the heap keeps their pages for the next ones.
    std::vector<void *> blocks;
    const std::size_t arenaBefore = mallinfo2().arena;
    for (int i = 0; i < 1024; ++i)
        blocks.push_back(std::malloc(4096));
    const std::size_t grown = mallinfo2().arena;
    ASSERT_GT(grown, arenaBefore);
    for (auto block = blocks.rbegin(); block != blocks.rend(); ++block)
        std::free(*block);
    EXPECT_GE(mallinfo2().arena, grown);
    // Given back when the work is done.
    AllocatorSettings::giveBack();
    EXPECT_LT(mallinfo2().arena, grown);
}

#endif
