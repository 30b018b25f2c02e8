#include "platform/support/parsedate.h"

time_t parsedate(const char*, time_t)
{
	return 0;
}
