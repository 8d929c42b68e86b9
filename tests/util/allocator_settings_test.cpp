#include "util/allocator_settings.h"

#include <cstdlib>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#include <unistd.h>
#endif

#include <gtest/gtest.h>

// Under AddressSanitizer the allocator is the sanitizer's, not the C library's.
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)

namespace {

// The end of the main heap. The test runs on the main thread, which allocates from that heap alone;
// other threads have heaps of their own, so only this thread's blocks and trims move it.
const char *heapBreak()
{
    return static_cast<const char *>(sbrk(0));
}

} // namespace

TEST(AllocatorSettingsTest, TheHeapKeepsFreedPagesAndServesMidSizedBlocks)
{
    // The C library's own thresholds, which it raises by itself as large blocks are freed: whatever
    // earlier work in this process did to them, the settings are applied over the defaults.
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024);
    AllocatorSettings::apply();
    // A block of 512 KiB comes from the heap, below its end, not from a mapping of its own.
    void *mid = std::malloc(512 * 1024);
    ASSERT_NE(mid, nullptr);
    EXPECT_LT(static_cast<const char *>(mid), heapBreak());
    std::free(mid);
    // 4 MiB of small blocks freed again: the heap keeps their pages for the next ones. Blocks go first
    // into what earlier work left free in the heap; filling that until the heap's end moves leaves
    // little free at its top, so that the 4 MiB have to move it again.
    // The free room is at most the trim limit and what earlier tests freed: 256 MiB is far past it,
    // and a heap that cannot grow (the C library mapping instead) fails here rather than filling memory.
    std::vector<void *> filler;
    for (const char *start = heapBreak(); heapBreak() == start;) {
        ASSERT_LT(filler.size(), std::size_t(64 * 1024)) << "the main heap's end never moved";
        for (int i = 0; i < 64; ++i)
            filler.push_back(std::malloc(4096));
    }
    std::vector<void *> blocks;
    blocks.reserve(1024);
    const char *before = heapBreak();
    for (int i = 0; i < 1024; ++i)
        blocks.push_back(std::malloc(4096));
    const char *grown = heapBreak();
    ASSERT_GT(grown, before);
    for (auto block = blocks.rbegin(); block != blocks.rend(); ++block)
        std::free(*block);
    EXPECT_GE(heapBreak(), grown);
    // Given back when the work is done.
    for (void *block : filler)
        std::free(block);
    AllocatorSettings::giveBack();
    EXPECT_LT(heapBreak(), grown);
}

#endif
