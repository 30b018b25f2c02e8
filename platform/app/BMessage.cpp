/*
 * Stores named fields, each with one type and one or more values held as private byte copies, and
 * converts them to and from a flat little-endian form. The typed Add, Find and Replace methods
 * funnel into AddData, FindValue and ReplaceValue, where types, sizes and indexes are checked.
 * FlattenInto writes the flat form for the Flatten methods and for nested messages. Reader parses
 * it back, builds a complete message aside and swaps it in only on success, so a failed Unflatten
 * leaves the target as it was.
 */
#include "platform/app/BMessage.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <unordered_set>

#include "platform/support/BDataIO.h"

namespace {

// "TWMG", version 1: see docs/message-format.md.
constexpr uint8 FLAT_MAGIC[4] = {'T', 'W', 'M', 'G'};
// Reader accepts exactly this number, so raising it makes messages flattened earlier unreadable
// unless Reader learns both forms.
constexpr uint32 FLAT_VERSION = 1;
// Five 4-byte parts: magic, version, total size, what and field count. The total size sits at
// offset 8, where FlattenInto and two of the Unflatten methods address it directly.
constexpr size_t FLAT_HEADER_SIZE = 20;
// A stored message of our own never comes near this; it bounds what a hostile
// recorded size can make us read.
constexpr size_t FLAT_MAX_SIZE = 16 * 1024 * 1024;
// Messages inside messages: deep enough for any real use, shallow enough for the stack.
constexpr int FLAT_MAX_DEPTH = 32;
constexpr size_t READ_CHUNK = 64 * 1024;

// Writes the lowest byte first whatever the host's order: 258 (0x102) becomes the bytes 02 01 00
// 00.
void PutUint32(std::string& out, uint32 value)
{
	char bytes[4] = {char(value & 0xff), char((value >> 8) & 0xff), char((value >> 16) & 0xff),
		char((value >> 24) & 0xff)};
	out.append(bytes, 4);
}

uint32 GetUint32(const char* at)
{
	// Going through unsigned bytes avoids sign extension of values above 0x7f, and reading one
	// byte at a time works at unaligned positions in the buffer.
	const uint8* bytes = reinterpret_cast<const uint8*>(at);
	return uint32(bytes[0]) | uint32(bytes[1]) << 8 | uint32(bytes[2]) << 16
		| uint32(bytes[3]) << 24;
}

// The size every value of a fixed-size type has; 0 for types of any size.
size_t FixedSize(type_code type)
{
	// AddData, ReplaceValue and Reader all enforce these sizes, and FindFixed relies on that when
	// it copies without looking at the stored size. A new fixed-size type needs its entry here,
	// and one in ElementSize if it holds multi-byte numbers.
	switch (type) {
		case B_BOOL_TYPE:
		case B_INT8_TYPE:
			return 1;
		case B_INT16_TYPE:
			return 2;
		case B_INT32_TYPE:
		case B_FLOAT_TYPE:
			return 4;
		case B_INT64_TYPE:
		case B_DOUBLE_TYPE:
		case B_POINT_TYPE:
			return 8;
		case B_RECT_TYPE:
			return 16;
		case B_POINTER_TYPE:
			return sizeof(void*);
		default:
			return 0;
	}
}

// Values of the multi-byte number types are kept in the host's order in
// memory and written little-endian: the element size says how to swap.
size_t ElementSize(type_code type)
{
	// A point is two 4-byte floats and a rect is four, so they swap by 4. Swapping a point as one
	// 8-byte unit would also exchange x and y.
	switch (type) {
		case B_INT16_TYPE:
			return 2;
		case B_INT32_TYPE:
		case B_FLOAT_TYPE:
		case B_POINT_TYPE:
		case B_RECT_TYPE:
			return 4;
		case B_INT64_TYPE:
		case B_DOUBLE_TYPE:
			return 8;
		default:
			return 1;
	}
}

// Reverses each element in place on a big-endian host and does nothing on a little-endian one.
// Reversing is its own inverse, so Reader uses the same function to get back to host order. With
// element 4, the bytes 00 00 01 02 become 02 01 00 00; with element 1 nothing moves.
void ToLittleEndian(char* bytes, size_t size, size_t element)
{
	if constexpr (__BYTE_ORDER__ == __ORDER_BIG_ENDIAN__) {
		for (size_t at = 0; at + element <= size; at += element) {
			for (size_t i = 0; i < element / 2; i++) {
				char swap = bytes[at + i];
				bytes[at + i] = bytes[at + element - 1 - i];
				bytes[at + element - 1 - i] = swap;
			}
		}
	} else {
		(void)bytes;
		(void)size;
		(void)element;
	}
}

// Values that must be one C string. B_MIME_TYPE data is not among them: the
// clipboard keeps its text under that type without a NUL.
bool HoldsText(type_code type)
{
	return type == B_STRING_TYPE || type == B_REF_TYPE;
}

}  // namespace

// Reads one flattened message out of bytes that may be anything.
class BMessage::Reader {
public:
	Reader(const char* data, size_t size) : mData(data), mSize(size) {}

	status_t Read(BMessage* into, int depth, size_t* used);

private:
	bool Take(size_t count, const char** at)
	{
		// mPosition never exceeds mSize, so the subtraction cannot wrap. Testing mPosition + count
		// instead could overflow for a huge recorded count.
		if (count > mSize - mPosition)
			return false;
		*at = mData + mPosition;
		mPosition += count;
		return true;
	}
	bool TakeUint32(uint32* value)
	{
		const char* at;
		if (!Take(4, &at))
			return false;
		*value = GetUint32(at);
		return true;
	}
	// Checks one value before it is stored, so that the Find methods can hand it out without
	// checking again.
	bool ValueIsSound(type_code type, const char* bytes, size_t size, int depth);

	const char* mData;
	size_t mSize;
	size_t mPosition = 0;
};

bool BMessage::Reader::ValueIsSound(type_code type, const char* bytes, size_t size, int depth)
{
	size_t fixed = FixedSize(type);
	if (fixed != 0 && size != fixed)
		return false;
	// The size check above has already made sure that there is exactly one byte to look at.
	if (type == B_BOOL_TYPE)
		return bytes[0] == 0 || bytes[0] == 1;
	// The first NUL must be the last byte, because FindString and FindRef treat the bytes as a C
	// string. "ab" with its NUL (3 bytes) passes; an empty value, a missing NUL or one in the
	// middle fails.
	if (HoldsText(type))
		return size >= 1 && memchr(bytes, '\0', size) == bytes + size - 1;
	// A nested message is parsed in full and thrown away, only to prove that it is sound. It must
	// fill its value exactly, with no bytes left over.
	if (type == B_MESSAGE_TYPE) {
		BMessage inner;
		size_t innerUsed = 0;
		return Reader(bytes, size).Read(&inner, depth + 1, &innerUsed) == B_OK
			&& innerUsed == size;
	}
	return true;
}

status_t BMessage::Reader::Read(BMessage* into, int depth, size_t* used)
{
	// The outermost message has depth 0, so 32 levels of nesting inside it are accepted and the
	// next is refused before the recursion goes on.
	if (depth > FLAT_MAX_DEPTH)
		return B_BAD_DATA;
	const char* magic;
	uint32 version, recorded, what, fieldCount;
	if (!Take(4, &magic) || memcmp(magic, FLAT_MAGIC, 4) != 0 || !TakeUint32(&version)
		|| version != FLAT_VERSION || !TakeUint32(&recorded) || !TakeUint32(&what)
		|| !TakeUint32(&fieldCount))
		return B_BAD_DATA;
	// A size larger than the buffer means a truncated message. A smaller one is fine: the rest of
	// the buffer is ignored, and used tells the caller where the message ended.
	if (recorded < FLAT_HEADER_SIZE || recorded > mSize)
		return B_BAD_DATA;
	// Nothing past the recorded size belongs to the message.
	mSize = recorded;

	// Fields are collected in a local message, so every early return below leaves the caller's
	// message untouched.
	BMessage message(what);
	// A set of the names seen keeps a hostile run of fields linear.
	std::unordered_set<std::string> names;
	// Neither count is used to reserve memory. Each field and value takes at least its length
	// bytes from the buffer, so an inflated count simply runs out of data and fails in Take.
	for (uint32 f = 0; f < fieldCount; f++) {
		uint32 type, nameLength, valueCount;
		const char* name;
		// A name with a NUL inside could not be found through a C string, and a field without
		// values breaks the rule that RemoveData keeps. Pointers are refused because an address
		// means nothing outside the process that stored it, and FlattenInto does not write them.
		if (!TakeUint32(&type) || !TakeUint32(&nameLength) || !Take(nameLength, &name)
			|| memchr(name, '\0', nameLength) != nullptr || !TakeUint32(&valueCount)
			|| valueCount == 0 || type == B_ANY_TYPE || type == B_POINTER_TYPE)
			return B_BAD_DATA;
		auto field = std::make_unique<Field>();
		field->name.assign(name, nameLength);
		field->type = type;
		// FindField stops at the first match, so the values of a second field with the same name
		// would be out of reach.
		if (!names.insert(field->name).second)
			return B_BAD_DATA;
		for (uint32 v = 0; v < valueCount; v++) {
			uint32 valueSize;
			const char* bytes;
			if (!TakeUint32(&valueSize) || !Take(valueSize, &bytes)
				|| !ValueIsSound(type, bytes, valueSize, depth))
				return B_BAD_DATA;
			Value value = MakeValue(bytes, valueSize);
			// The conversion runs on the copy, after the checks; the input buffer stays unchanged.
			ToLittleEndian(value.bytes.get(), value.size, ElementSize(type));
			field->values.push_back(std::move(value));
		}
		message.mFields.push_back(std::move(field));
	}
	// The fields must end exactly at the recorded size. Unread bytes before that point mean that
	// the counts and the size disagree.
	if (mPosition != recorded)
		return B_BAD_DATA;
	*used = recorded;
	into->Swap(message);
	return B_OK;
}

BMessage::BMessage() = default;

BMessage::BMessage(uint32 whatCode) : what(whatCode) {}

BMessage::BMessage(const BMessage& other) : what(other.what)
{
	*this = other;
}

// Makes a deep copy: every value gets its own buffer, so the two messages can change or be
// destroyed independently. BLooper::PostMessage depends on this to leave the caller's message with
// the caller.
BMessage& BMessage::operator=(const BMessage& other)
{
	// Clearing the fields below would destroy the source of a self-assignment.
	if (this == &other)
		return *this;
	what = other.what;
	mFields.clear();
	for (const auto& field : other.mFields) {
		auto copy = std::make_unique<Field>();
		copy->name = field->name;
		copy->type = field->type;
		for (const Value& value : field->values)
			copy->values.push_back(MakeValue(value.bytes.get(), value.size));
		mFields.push_back(std::move(copy));
	}
	return *this;
}

BMessage::~BMessage() = default;

BMessage::Value BMessage::MakeValue(const void* data, size_t size)
{
	Value value;
	// At least one byte is allocated, so an empty value still has a non-null address for FindData
	// to return.
	value.bytes = std::make_unique<char[]>(size > 0 ? size : 1);
	if (size > 0)
		memcpy(value.bytes.get(), data, size);
	value.size = size;
	return value;
}

BMessage::Field* BMessage::FindField(const char* name)
{
	return const_cast<Field*>(static_cast<const BMessage*>(this)->FindField(name));
}

const BMessage::Field* BMessage::FindField(const char* name) const
{
	// Comparing a std::string with a null pointer is undefined, so a null name is turned into "not
	// found" here for all the lookups.
	if (name == nullptr)
		return nullptr;
	for (const auto& field : mFields) {
		if (field->name == name)
			return field.get();
	}
	return nullptr;
}

// Appends one value, creating the field on first use. The first value fixes the field's type, and
// a later value of another type gives B_BAD_TYPE. Adding 5 and then 7 as "n" gives index 0 and
// index 1.
status_t BMessage::AddData(const char* name, type_code type, const void* data, ssize_t numBytes,
	bool /*isFixedSize*/, int32 /*count*/)
{
	if (name == nullptr || numBytes < 0 || (data == nullptr && numBytes > 0)
		|| type == B_ANY_TYPE)
		return B_BAD_VALUE;
	size_t fixed = FixedSize(type);
	// FindFixed copies a fixed number of bytes, so a value of another size must not get in: 3
	// bytes offered as B_INT32_TYPE give B_BAD_VALUE.
	if (fixed != 0 && static_cast<size_t>(numBytes) != fixed)
		return B_BAD_VALUE;
	Field* field = FindField(name);
	if (field == nullptr) {
		auto made = std::make_unique<Field>();
		made->name = name;
		made->type = type;
		field = made.get();
		mFields.push_back(std::move(made));
	} else if (field->type != type) {
		return B_BAD_TYPE;
	}
	field->values.push_back(MakeValue(data, static_cast<size_t>(numBytes)));
	return B_OK;
}

status_t BMessage::AddString(const char* name, const char* string)
{
	if (string == nullptr)
		return B_BAD_VALUE;
	// The terminating NUL is stored as part of the value, since FindString returns the stored
	// bytes as they are. "abc" takes 4 bytes.
	return AddData(name, B_STRING_TYPE, string, static_cast<ssize_t>(strlen(string) + 1));
}

status_t BMessage::AddString(const char* name, const BString& string)
{
	return AddString(name, string.String());
}

status_t BMessage::AddInt8(const char* name, int8 value)
{
	return AddData(name, B_INT8_TYPE, &value, sizeof(value));
}

status_t BMessage::AddInt16(const char* name, int16 value)
{
	return AddData(name, B_INT16_TYPE, &value, sizeof(value));
}

status_t BMessage::AddInt32(const char* name, int32 value)
{
	return AddData(name, B_INT32_TYPE, &value, sizeof(value));
}

status_t BMessage::AddInt64(const char* name, int64 value)
{
	return AddData(name, B_INT64_TYPE, &value, sizeof(value));
}

status_t BMessage::AddBool(const char* name, bool value)
{
	// Stored as a single byte of 0 or 1, the two values that Reader accepts, whatever size bool
	// has on the platform.
	int8 byte = value ? 1 : 0;
	return AddData(name, B_BOOL_TYPE, &byte, 1);
}

status_t BMessage::AddFloat(const char* name, float value)
{
	return AddData(name, B_FLOAT_TYPE, &value, sizeof(value));
}

status_t BMessage::AddDouble(const char* name, double value)
{
	return AddData(name, B_DOUBLE_TYPE, &value, sizeof(value));
}

status_t BMessage::AddRect(const char* name, BRect value)
{
	// The order left, top, right, bottom is part of the stored form; FindRect and ReplaceRect
	// depend on the same order.
	float sides[4] = {value.left, value.top, value.right, value.bottom};
	return AddData(name, B_RECT_TYPE, sides, sizeof(sides));
}

status_t BMessage::AddPoint(const char* name, BPoint value)
{
	float coordinates[2] = {value.x, value.y};
	return AddData(name, B_POINT_TYPE, coordinates, sizeof(coordinates));
}

status_t BMessage::AddRef(const char* name, const entry_ref* ref)
{
	if (ref == nullptr)
		return B_BAD_VALUE;
	// Only the path is stored, with its NUL; FindRef rebuilds the ref from it through SetPath.
	return AddData(name, B_REF_TYPE, ref->Path(), static_cast<ssize_t>(strlen(ref->Path()) + 1));
}

status_t BMessage::AddMessage(const char* name, const BMessage* message)
{
	if (message == nullptr)
		return B_BAD_VALUE;
	// The nested message is stored as flat bytes, a snapshot that later changes to the original do
	// not reach. Its pointer fields are lost, because FlattenInto leaves them out.
	std::string flat;
	message->FlattenInto(flat);
	return AddData(name, B_MESSAGE_TYPE, flat.data(), static_cast<ssize_t>(flat.size()));
}

status_t BMessage::AddPointer(const char* name, const void* pointer)
{
	// The value is the address itself, not what it points to, so the target must live as long as
	// anyone may look it up. Such fields stay in memory and are skipped when the message is
	// flattened.
	return AddData(name, B_POINTER_TYPE, &pointer, sizeof(pointer));
}

// The one lookup behind the Find, Has and Replace methods. It reports a missing name first, then a
// wrong type, then an index out of range. B_ANY_TYPE matches a field of any type.
status_t BMessage::FindValue(const char* name, type_code type, int32 index,
	const Value** value) const
{
	const Field* field = FindField(name);
	if (field == nullptr)
		return B_NAME_NOT_FOUND;
	if (type != B_ANY_TYPE && field->type != type)
		return B_BAD_TYPE;
	if (index < 0 || static_cast<size_t>(index) >= field->values.size())
		return B_BAD_INDEX;
	*value = &field->values[static_cast<size_t>(index)];
	return B_OK;
}

status_t BMessage::FindFixed(const char* name, type_code type, int32 index, void* out,
	size_t size) const
{
	// A null target is refused before the lookup, so it gives B_BAD_VALUE even when the field does
	// not exist.
	if (out == nullptr)
		return B_BAD_VALUE;
	const Value* value;
	status_t status = FindValue(name, type, index, &value);
	if (status != B_OK)
		return status;
	// The copy takes the caller's size without comparing it with the stored one, so type and size
	// must belong together as FixedSize has them. Copying also avoids reading a number through a
	// char buffer.
	memcpy(out, value->bytes.get(), size);
	return B_OK;
}

status_t BMessage::FindData(const char* name, type_code type, int32 index, const void** data,
	ssize_t* numBytes) const
{
	const Value* value;
	status_t status = FindValue(name, type, index, &value);
	if (status != B_OK)
		return status;
	// The address handed out still belongs to the message. It stays good until that value is
	// replaced or removed or the message is cleared or destroyed; callers that need it longer must
	// copy the bytes. Either output may be null.
	if (data != nullptr)
		*data = value->bytes.get();
	if (numBytes != nullptr)
		*numBytes = static_cast<ssize_t>(value->size);
	return B_OK;
}

status_t BMessage::FindData(const char* name, type_code type, const void** data,
	ssize_t* numBytes) const
{
	return FindData(name, type, 0, data, numBytes);
}

status_t BMessage::FindString(const char* name, int32 index, const char** string) const
{
	const void* data;
	status_t status = FindData(name, B_STRING_TYPE, index, &data, nullptr);
	if (status == B_OK && string != nullptr)
		*string = static_cast<const char*>(data);
	return status;
}

status_t BMessage::FindString(const char* name, const char** string) const
{
	return FindString(name, 0, string);
}

status_t BMessage::FindString(const char* name, int32 index, BString* string) const
{
	const char* text;
	// The text is copied into the BString, so unlike the const char* form the result outlives the
	// message. On failure the string keeps its old content.
	status_t status = FindString(name, index, &text);
	if (status == B_OK && string != nullptr)
		string->SetTo(text);
	return status;
}

status_t BMessage::FindString(const char* name, BString* string) const
{
	return FindString(name, 0, string);
}

status_t BMessage::FindInt8(const char* name, int32 index, int8* value) const
{
	return FindFixed(name, B_INT8_TYPE, index, value, sizeof(*value));
}

status_t BMessage::FindInt8(const char* name, int8* value) const
{
	return FindInt8(name, 0, value);
}

status_t BMessage::FindInt16(const char* name, int32 index, int16* value) const
{
	return FindFixed(name, B_INT16_TYPE, index, value, sizeof(*value));
}

status_t BMessage::FindInt16(const char* name, int16* value) const
{
	return FindInt16(name, 0, value);
}

status_t BMessage::FindInt32(const char* name, int32 index, int32* value) const
{
	return FindFixed(name, B_INT32_TYPE, index, value, sizeof(*value));
}

status_t BMessage::FindInt32(const char* name, int32* value) const
{
	return FindInt32(name, 0, value);
}

status_t BMessage::FindInt64(const char* name, int32 index, int64* value) const
{
	return FindFixed(name, B_INT64_TYPE, index, value, sizeof(*value));
}

status_t BMessage::FindInt64(const char* name, int64* value) const
{
	return FindInt64(name, 0, value);
}

status_t BMessage::FindBool(const char* name, int32 index, bool* value) const
{
	int8 byte = 0;
	// A null target is passed on as null, so FindFixed refuses it with B_BAD_VALUE. Status B_OK
	// therefore also proves that value may be written to.
	status_t status = FindFixed(name, B_BOOL_TYPE, index, value != nullptr ? &byte : nullptr, 1);
	if (status == B_OK)
		*value = byte != 0;
	return status;
}

status_t BMessage::FindBool(const char* name, bool* value) const
{
	return FindBool(name, 0, value);
}

status_t BMessage::FindFloat(const char* name, int32 index, float* value) const
{
	return FindFixed(name, B_FLOAT_TYPE, index, value, sizeof(*value));
}

status_t BMessage::FindFloat(const char* name, float* value) const
{
	return FindFloat(name, 0, value);
}

status_t BMessage::FindDouble(const char* name, int32 index, double* value) const
{
	return FindFixed(name, B_DOUBLE_TYPE, index, value, sizeof(*value));
}

status_t BMessage::FindDouble(const char* name, double* value) const
{
	return FindDouble(name, 0, value);
}

status_t BMessage::FindRect(const char* name, int32 index, BRect* value) const
{
	float sides[4];
	// Reads into a plain array first, so the caller's rect changes only after a successful lookup.
	// A null value takes the same way out as in FindBool.
	status_t status = FindFixed(name, B_RECT_TYPE, index, value != nullptr ? sides : nullptr,
		sizeof(sides));
	if (status == B_OK)
		value->Set(sides[0], sides[1], sides[2], sides[3]);
	return status;
}

status_t BMessage::FindRect(const char* name, BRect* value) const
{
	return FindRect(name, 0, value);
}

status_t BMessage::FindPoint(const char* name, int32 index, BPoint* value) const
{
	float coordinates[2];
	status_t status = FindFixed(name, B_POINT_TYPE, index,
		value != nullptr ? coordinates : nullptr, sizeof(coordinates));
	if (status == B_OK)
		value->Set(coordinates[0], coordinates[1]);
	return status;
}

status_t BMessage::FindPoint(const char* name, BPoint* value) const
{
	return FindPoint(name, 0, value);
}

status_t BMessage::FindRef(const char* name, int32 index, entry_ref* ref) const
{
	const void* data;
	status_t status = FindData(name, B_REF_TYPE, index, &data, nullptr);
	if (status == B_OK && ref != nullptr)
		ref->SetPath(static_cast<const char*>(data));
	return status;
}

status_t BMessage::FindRef(const char* name, entry_ref* ref) const
{
	return FindRef(name, 0, ref);
}

status_t BMessage::FindMessage(const char* name, int32 index, BMessage* message) const
{
	const void* data;
	ssize_t size;
	status_t status = FindData(name, B_MESSAGE_TYPE, index, &data, &size);
	// With a null target this only tells whether such a value exists; the bytes are not parsed.
	if (status != B_OK || message == nullptr)
		return status;
	// Each call parses the stored bytes anew, so the result is an independent message and editing
	// it does not alter this one. To store the edits, pass it to ReplaceMessage.
	return message->Unflatten(static_cast<const char*>(data), size);
}

status_t BMessage::FindMessage(const char* name, BMessage* message) const
{
	return FindMessage(name, 0, message);
}

status_t BMessage::FindPointer(const char* name, int32 index, void** pointer) const
{
	return FindFixed(name, B_POINTER_TYPE, index, pointer, sizeof(*pointer));
}

status_t BMessage::FindPointer(const char* name, void** pointer) const
{
	return FindPointer(name, 0, pointer);
}

const char* BMessage::GetString(const char* name, const char* defaultValue) const
{
	const char* text;
	// A missing name and a field of another type both give the default. A found text still belongs
	// to the message, so it must not be freed or kept beyond it.
	return FindString(name, &text) == B_OK ? text : defaultValue;
}

int32 BMessage::GetInt32(const char* name, int32 defaultValue) const
{
	int32 value;
	return FindInt32(name, &value) == B_OK ? value : defaultValue;
}

bool BMessage::GetBool(const char* name, bool defaultValue) const
{
	bool value;
	return FindBool(name, &value) == B_OK ? value : defaultValue;
}

// Overwrites one existing value in place; it never adds one. For a field with two values, index 2
// gives B_BAD_INDEX. The field keeps its type and position, while values of variable-size types
// may change length.
status_t BMessage::ReplaceValue(const char* name, type_code type, int32 index, const void* data,
	size_t size)
{
	const Value* found;
	status_t status = FindValue(name, type, index, &found);
	if (status != B_OK)
		return status;
	size_t fixed = FixedSize(type);
	if ((fixed != 0 && size != fixed) || (data == nullptr && size > 0))
		return B_BAD_VALUE;
	// MakeValue copies the new bytes before the old buffer is released, so data may even point
	// into the value being replaced.
	FindField(name)->values[static_cast<size_t>(index)] = MakeValue(data, size);
	return B_OK;
}

status_t BMessage::ReplaceData(const char* name, type_code type, int32 index, const void* data,
	ssize_t numBytes)
{
	// B_ANY_TYPE must be stopped here: FindValue would match any field with it, and FixedSize
	// would give 0, so a number could be replaced by bytes of the wrong size.
	if (numBytes < 0 || type == B_ANY_TYPE)
		return B_BAD_VALUE;
	return ReplaceValue(name, type, index, data, static_cast<size_t>(numBytes));
}

status_t BMessage::ReplaceData(const char* name, type_code type, const void* data,
	ssize_t numBytes)
{
	return ReplaceData(name, type, 0, data, numBytes);
}

status_t BMessage::ReplaceString(const char* name, int32 index, const char* string)
{
	if (string == nullptr)
		return B_BAD_VALUE;
	return ReplaceValue(name, B_STRING_TYPE, index, string, strlen(string) + 1);
}

status_t BMessage::ReplaceString(const char* name, const char* string)
{
	return ReplaceString(name, 0, string);
}

status_t BMessage::ReplaceString(const char* name, int32 index, const BString& string)
{
	return ReplaceString(name, index, string.String());
}

status_t BMessage::ReplaceString(const char* name, const BString& string)
{
	return ReplaceString(name, 0, string.String());
}

status_t BMessage::ReplaceInt32(const char* name, int32 index, int32 value)
{
	return ReplaceValue(name, B_INT32_TYPE, index, &value, sizeof(value));
}

status_t BMessage::ReplaceInt32(const char* name, int32 value)
{
	return ReplaceInt32(name, 0, value);
}

status_t BMessage::ReplaceInt64(const char* name, int32 index, int64 value)
{
	return ReplaceValue(name, B_INT64_TYPE, index, &value, sizeof(value));
}

status_t BMessage::ReplaceInt64(const char* name, int64 value)
{
	return ReplaceInt64(name, 0, value);
}

status_t BMessage::ReplaceBool(const char* name, int32 index, bool value)
{
	// Same one-byte form as in AddBool, which the fixed size of B_BOOL_TYPE demands.
	int8 byte = value ? 1 : 0;
	return ReplaceValue(name, B_BOOL_TYPE, index, &byte, 1);
}

status_t BMessage::ReplaceBool(const char* name, bool value)
{
	return ReplaceBool(name, 0, value);
}

status_t BMessage::ReplaceFloat(const char* name, int32 index, float value)
{
	return ReplaceValue(name, B_FLOAT_TYPE, index, &value, sizeof(value));
}

status_t BMessage::ReplaceFloat(const char* name, float value)
{
	return ReplaceFloat(name, 0, value);
}

status_t BMessage::ReplaceRect(const char* name, int32 index, BRect value)
{
	float sides[4] = {value.left, value.top, value.right, value.bottom};
	return ReplaceValue(name, B_RECT_TYPE, index, sides, sizeof(sides));
}

status_t BMessage::ReplaceRect(const char* name, BRect value)
{
	return ReplaceRect(name, 0, value);
}

status_t BMessage::ReplacePoint(const char* name, int32 index, BPoint value)
{
	float coordinates[2] = {value.x, value.y};
	return ReplaceValue(name, B_POINT_TYPE, index, coordinates, sizeof(coordinates));
}

status_t BMessage::ReplacePoint(const char* name, BPoint value)
{
	return ReplacePoint(name, 0, value);
}

status_t BMessage::ReplaceRef(const char* name, int32 index, const entry_ref* ref)
{
	if (ref == nullptr)
		return B_BAD_VALUE;
	return ReplaceValue(name, B_REF_TYPE, index, ref->Path(), strlen(ref->Path()) + 1);
}

status_t BMessage::ReplaceRef(const char* name, const entry_ref* ref)
{
	return ReplaceRef(name, 0, ref);
}

status_t BMessage::ReplaceMessage(const char* name, int32 index, const BMessage* message)
{
	if (message == nullptr)
		return B_BAD_VALUE;
	// Flattened before the lookup, so even a message replaced inside itself is stored as it was
	// before the change.
	std::string flat;
	message->FlattenInto(flat);
	return ReplaceValue(name, B_MESSAGE_TYPE, index, flat.data(), flat.size());
}

status_t BMessage::ReplaceMessage(const char* name, const BMessage* message)
{
	return ReplaceMessage(name, 0, message);
}

status_t BMessage::ReplacePointer(const char* name, int32 index, const void* pointer)
{
	return ReplaceValue(name, B_POINTER_TYPE, index, &pointer, sizeof(pointer));
}

status_t BMessage::ReplacePointer(const char* name, const void* pointer)
{
	return ReplacePointer(name, 0, pointer);
}

// True only when name, type and index all match, so the typed forms below are false for a field
// that exists with another type.
bool BMessage::HasData(const char* name, type_code type, int32 index) const
{
	const Value* value;
	return FindValue(name, type, index, &value) == B_OK;
}

bool BMessage::HasString(const char* name, int32 index) const
{
	return HasData(name, B_STRING_TYPE, index);
}

bool BMessage::HasInt8(const char* name, int32 index) const
{
	return HasData(name, B_INT8_TYPE, index);
}

bool BMessage::HasInt16(const char* name, int32 index) const
{
	return HasData(name, B_INT16_TYPE, index);
}

bool BMessage::HasInt32(const char* name, int32 index) const
{
	return HasData(name, B_INT32_TYPE, index);
}

bool BMessage::HasInt64(const char* name, int32 index) const
{
	return HasData(name, B_INT64_TYPE, index);
}

bool BMessage::HasBool(const char* name, int32 index) const
{
	return HasData(name, B_BOOL_TYPE, index);
}

bool BMessage::HasFloat(const char* name, int32 index) const
{
	return HasData(name, B_FLOAT_TYPE, index);
}

bool BMessage::HasDouble(const char* name, int32 index) const
{
	return HasData(name, B_DOUBLE_TYPE, index);
}

bool BMessage::HasRect(const char* name, int32 index) const
{
	return HasData(name, B_RECT_TYPE, index);
}

bool BMessage::HasPoint(const char* name, int32 index) const
{
	return HasData(name, B_POINT_TYPE, index);
}

bool BMessage::HasRef(const char* name, int32 index) const
{
	return HasData(name, B_REF_TYPE, index);
}

bool BMessage::HasMessage(const char* name, int32 index) const
{
	return HasData(name, B_MESSAGE_TYPE, index);
}

bool BMessage::HasPointer(const char* name, int32 index) const
{
	return HasData(name, B_POINTER_TYPE, index);
}

status_t BMessage::RemoveName(const char* name)
{
	for (auto field = mFields.begin(); field != mFields.end(); ++field) {
		// Erasing invalidates the iterator, hence the return right after it. Names are unique
		// within a message, so there is no second match to look for.
		if (name != nullptr && (*field)->name == name) {
			mFields.erase(field);
			return B_OK;
		}
	}
	return B_NAME_NOT_FOUND;
}

status_t BMessage::RemoveData(const char* name, int32 index)
{
	Field* field = FindField(name);
	if (field == nullptr)
		return B_NAME_NOT_FOUND;
	if (index < 0 || static_cast<size_t>(index) >= field->values.size())
		return B_BAD_INDEX;
	// Later values move down by one: after index 1 is removed from 10, 20, 30, index 1 holds 30.
	// Code that removes while walking should go from the highest index to the lowest.
	field->values.erase(field->values.begin() + index);
	// A field does not stay behind without values, because Reader refuses such a field and the
	// flattened message could not be read back.
	if (field->values.empty())
		RemoveName(name);
	return B_OK;
}

status_t BMessage::MakeEmpty()
{
	// The what code survives; only the fields go.
	mFields.clear();
	return B_OK;
}

bool BMessage::IsEmpty() const
{
	return mFields.empty();
}

int32 BMessage::CountNames(type_code type) const
{
	// Counts fields, not values: one name with three values counts once.
	int32 count = 0;
	for (const auto& field : mFields) {
		if (type == B_ANY_TYPE || field->type == type)
			count++;
	}
	return count;
}

status_t BMessage::GetInfo(const char* name, type_code* type, int32* count) const
{
	const Field* field = FindField(name);
	if (field == nullptr)
		return B_NAME_NOT_FOUND;
	if (type != nullptr)
		*type = field->type;
	if (count != nullptr)
		*count = static_cast<int32>(field->values.size());
	return B_OK;
}

// Finds a field by its position among those of the given type, in the order they were added.
// Callers can walk all of them by raising index until the result is no longer B_OK, as
// BClipboard::Commit does.
status_t BMessage::GetInfo(type_code type, int32 index, const char** name, type_code* typeFound,
	int32* count) const
{
	if (index < 0)
		return B_BAD_INDEX;
	for (const auto& field : mFields) {
		if (type != B_ANY_TYPE && field->type != type)
			continue;
		// Only matching fields use up the index. With index 1 the first match is skipped, lowering
		// it to 0, and the second is returned.
		if (index-- > 0)
			continue;
		// The name points into the field itself, so it is valid only while the field exists.
		if (name != nullptr)
			*name = field->name.c_str();
		if (typeFound != nullptr)
			*typeFound = field->type;
		if (count != nullptr)
			*count = static_cast<int32>(field->values.size());
		return B_OK;
	}
	// Tells "no field of this type at all" apart from "fewer than asked for". An empty message
	// therefore gives B_BAD_TYPE, even for B_ANY_TYPE.
	return CountNames(type) == 0 ? B_BAD_TYPE : B_BAD_INDEX;
}

// Appends the flat form to whatever out already holds. A message with one int32 named "n" takes 41
// bytes: the 20-byte header, then type 4, name length 4, name 1, value count 4, value size 4 and
// value 4.
void BMessage::FlattenInto(std::string& out) const
{
	size_t start = out.size();
	out.append(reinterpret_cast<const char*>(FLAT_MAGIC), 4);
	PutUint32(out, FLAT_VERSION);
	PutUint32(out, 0);  // the size, filled in at the end
	PutUint32(out, what);
	// This count has to agree with the fields the loop below really writes, or Reader rejects the
	// result; both leave out pointers.
	PutUint32(out, static_cast<uint32>(mFields.size() - CountNames(B_POINTER_TYPE)));
	for (const auto& field : mFields) {
		if (field->type == B_POINTER_TYPE)
			continue;
		PutUint32(out, field->type);
		PutUint32(out, static_cast<uint32>(field->name.size()));
		out.append(field->name);
		PutUint32(out, static_cast<uint32>(field->values.size()));
		for (const Value& value : field->values) {
			PutUint32(out, static_cast<uint32>(value.size));
			// The bytes are converted in the output, after copying, so the message in memory keeps
			// the host's order.
			size_t at = out.size();
			out.append(value.bytes.get(), value.size);
			ToLittleEndian(out.data() + at, value.size, ElementSize(field->type));
		}
	}
	std::string size;
	PutUint32(size, static_cast<uint32>(out.size() - start));
	// Offset 8 lies behind magic and version. The size counts the header too, so an empty message
	// records 20, and it is measured from start because out may have held other bytes before.
	out.replace(start + 8, 4, size);
}

ssize_t BMessage::FlattenedSize() const
{
	// The size is found by flattening for real, so this costs as much as Flatten itself.
	std::string flat;
	FlattenInto(flat);
	return static_cast<ssize_t>(flat.size());
}

status_t BMessage::Flatten(char* buffer, ssize_t size) const
{
	std::string flat;
	FlattenInto(flat);
	// A buffer that is too small gets nothing at all, not a truncated message. FlattenedSize gives
	// the size it must have.
	if (buffer == nullptr || size < static_cast<ssize_t>(flat.size()))
		return B_BAD_VALUE;
	memcpy(buffer, flat.data(), flat.size());
	return B_OK;
}

status_t BMessage::Flatten(BDataIO* stream, ssize_t* size) const
{
	if (stream == nullptr)
		return B_BAD_VALUE;
	std::string flat;
	FlattenInto(flat);
	// The message is written with one call. The size is reported only when that succeeds.
	status_t status = stream->WriteExactly(flat.data(), flat.size());
	if (status == B_OK && size != nullptr)
		*size = static_cast<ssize_t>(flat.size());
	return status;
}

status_t BMessage::Unflatten(const char* buffer, ssize_t size)
{
	if (buffer == nullptr || size < 0)
		return B_BAD_VALUE;
	size_t used;
	// The size is an upper bound: bytes behind the recorded end of the message are ignored.
	return Reader(buffer, static_cast<size_t>(size)).Read(this, 0, &used);
}

status_t BMessage::Unflatten(const char* buffer)
{
	if (buffer == nullptr)
		return B_BAD_VALUE;
	if (memcmp(buffer, FLAT_MAGIC, 4) != 0)
		return B_BAD_DATA;
	// The length is taken from the message's own header, so the buffer must hold at least as many
	// bytes as are recorded there.
	return Unflatten(buffer, static_cast<ssize_t>(GetUint32(buffer + 8)));
}

status_t BMessage::Unflatten(BDataIO* stream)
{
	if (stream == nullptr)
		return B_BAD_VALUE;
	// Reads the fixed header first, to learn how many more bytes belong to the message. The stream
	// is read no further than its end, so another message may follow directly.
	std::string flat(FLAT_HEADER_SIZE, '\0');
	if (stream->ReadExactly(flat.data(), FLAT_HEADER_SIZE) != B_OK)
		return B_BAD_DATA;
	size_t recorded = GetUint32(flat.data() + 8);
	// A size below the header's own would describe no valid message, and the upper bound is tested
	// before any further memory is taken.
	if (memcmp(flat.data(), FLAT_MAGIC, 4) != 0 || recorded < FLAT_HEADER_SIZE
		|| recorded > FLAT_MAX_SIZE)
		return B_BAD_DATA;
	// Grows only with bytes that really arrive, whatever the header claims.
	while (flat.size() < recorded) {
		// The last chunk is cut to what is left: a recorded size of 100,020 leaves 100,000 after
		// the header, read as 65,536 and then 34,464.
		size_t chunk = std::min(READ_CHUNK, recorded - flat.size());
		size_t at = flat.size();
		flat.resize(at + chunk);
		if (stream->ReadExactly(flat.data() + at, chunk) != B_OK)
			return B_BAD_DATA;
	}
	return Unflatten(flat.data(), static_cast<ssize_t>(flat.size()));
}

// Exchanges the contents without copying any values; Reader uses it to hand over a finished
// message in one step.
void BMessage::Swap(BMessage& other)
{
	std::swap(what, other.what);
	mFields.swap(other.mFields);
}

void BMessage::PrintToStream() const
{
	// The code is shown as its four characters, highest byte first, so B_QUIT_REQUESTED appears as
	// _QUI.
	printf("BMessage('%c%c%c%c') {\n", char(what >> 24), char(what >> 16), char(what >> 8),
		char(what));
	for (const auto& field : mFields) {
		type_code t = field->type;
		for (size_t i = 0; i < field->values.size(); i++) {
			const Value& value = field->values[i];
			printf("\t%s[%zu] '%c%c%c%c' ", field->name.c_str(), i, char(t >> 24), char(t >> 16),
				char(t >> 8), char(t));
			// Only types stored with a NUL may go through %s; for the others just the size is
			// printed.
			if (HoldsText(t))
				printf("\"%s\"\n", value.bytes.get());
			else
				printf("%zu bytes\n", value.size);
		}
	}
	printf("}\n");
}
