#include <malloc.h>

#include "platform/kernel/OS.h"

void release_free_memory()
{
	// Freed memory stays with the allocator's arenas (one per thread that
	// allocated) until it is trimmed.
	malloc_trim(0);
}

void grow_memory_in_steps(size_t bytes)
{
	mallopt(M_TOP_PAD, int(bytes));
}
