// The flattened message: whatever Unflatten accepts reads field by field and
// flattens back to exactly the bytes it was read from.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/app/BMessage.h"

namespace {

// Every value of every field, through the typed readers where there is one.
void ReadEveryField(const BMessage& message)
{
	const char* name = nullptr;
	type_code type = 0;
	int32 count = 0;
	for (int32 i = 0; message.GetInfo(B_ANY_TYPE, i, &name, &type, &count) == B_OK; i++) {
		for (int32 index = 0; index < count; index++) {
			const void* data = nullptr;
			ssize_t size = 0;
			if (message.FindData(name, type, index, &data, &size) != B_OK)
				abort();
			const char* text = nullptr;
			message.FindString(name, index, &text);
			int32 number = 0;
			message.FindInt32(name, index, &number);
			BRect rect;
			message.FindRect(name, index, &rect);
			entry_ref ref;
			message.FindRef(name, index, &ref);
			BMessage inner;
			if (message.FindMessage(name, index, &inner) == B_OK)
				ReadEveryField(inner);
		}
	}
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
	BMessage message;
	if (message.Unflatten(reinterpret_cast<const char*>(data), static_cast<ssize_t>(size))
		!= B_OK)
		return 0;
	ReadEveryField(message);
	const ssize_t flatSize = message.FlattenedSize();
	if (flatSize <= 0 || static_cast<size_t>(flatSize) > size)
		abort();
	std::vector<char> again(static_cast<size_t>(flatSize));
	if (message.Flatten(again.data(), flatSize) != B_OK
		|| memcmp(again.data(), data, again.size()) != 0)
		abort();
	return 0;
}
