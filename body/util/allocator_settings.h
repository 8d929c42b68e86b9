#pragma once

// How the allocator gives freed memory back to the system. Applied once at the start of main(),
// before any thread starts: it holds for the whole program.
class AllocatorSettings
{
public:
    // Free memory at the top of a heap goes back to the system beyond 8 MiB instead of 128 KiB, and
    // blocks below 1 MiB come from the heap instead of mappings of their own. With glibc's defaults
    // every package the sync engine rebuilds gave its pages back and faulted them in again on each
    // of its threads (a package of 1,000 chapters took about 40 % more CPU). The cost is per heap,
    // not per program: glibc makes up to 8 heaps a core and the apply pool uses about one a thread,
    // so up to 8 MiB of free memory a heap, about 56 MiB on 8 cores, may stay resident until
    // giveBack() runs (the sync engine calls it once no package followed for a while).
    static void apply();

    // Gives the free memory of every heap back to the system: called when a large piece of work is
    // finished, so the memory it kept for its own speed does not stay resident after it.
    static void giveBack();
};
