#include <malloc.h>

#include "platform/kernel/OS.h"

void release_free_memory()
{
	// Freed memory stays with the allocator's arenas (one per thread that
	// allocated) until it is trimmed.
	malloc_trim(0);
}
