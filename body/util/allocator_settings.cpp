#include "util/allocator_settings.h"

// Any C library header tells which library this is.
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void AllocatorSettings::apply()
{
#if defined(__GLIBC__)
    mallopt(M_TRIM_THRESHOLD, 8 * 1024 * 1024);
    mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
#endif
}

void AllocatorSettings::giveBack()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}
