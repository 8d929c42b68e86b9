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
    // 4 MiB of small blocks freed again: the heap keeps their pages for the next ones. Blocks go first
    // into what earlier work left free in the heap, until it grows, so that the 4 MiB have to grow it.
    std::vector<void *> filler;
    for (const std::size_t arena = mallinfo2().arena; mallinfo2().arena == arena;)
        filler.push_back(std::malloc(4096));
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
    for (void *block : filler)
        std::free(block);
    AllocatorSettings::giveBack();
    EXPECT_LT(mallinfo2().arena, grown);
}

#endif
