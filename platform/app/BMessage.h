#pragma once
// A message: a what code and named, typed fields, each with one or more values
// in the order they were added. Flatten and Unflatten use the byte layout of
// docs/message-format.md.
#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/storage/entry_ref.h"
#include "platform/support/BPoint.h"
#include "platform/support/BRect.h"
#include "platform/support/BString.h"
#include "platform/support/SupportDefs.h"
#include "platform/support/TypeConstants.h"

class BDataIO;

class BMessage {
public:
	uint32 what = 0;

	BMessage();
	explicit BMessage(uint32 what);
	BMessage(const BMessage& other);
	BMessage& operator=(const BMessage& other);
	virtual ~BMessage();

	// Data of any type. A field keeps the type of its first value: adding a
	// value of another type under the same name gives B_BAD_TYPE.
	status_t AddData(const char* name, type_code type, const void* data, ssize_t numBytes,
		bool isFixedSize = true, int32 count = 1);
	status_t AddString(const char* name, const char* string);
	status_t AddString(const char* name, const BString& string);
	status_t AddInt8(const char* name, int8 value);
	status_t AddInt16(const char* name, int16 value);
	status_t AddInt32(const char* name, int32 value);
	status_t AddInt64(const char* name, int64 value);
	status_t AddBool(const char* name, bool value);
	status_t AddFloat(const char* name, float value);
	status_t AddDouble(const char* name, double value);
	status_t AddRect(const char* name, BRect value);
	status_t AddPoint(const char* name, BPoint value);
	status_t AddRef(const char* name, const entry_ref* ref);
	status_t AddMessage(const char* name, const BMessage* message);
	// Pointers live only inside the process: they are not flattened.
	status_t AddPointer(const char* name, const void* pointer);

	// B_NAME_NOT_FOUND without such a field, B_BAD_TYPE for a field of another
	// type, B_BAD_INDEX past its last value. A found pointer stays valid until
	// the field is changed or removed.
	status_t FindData(const char* name, type_code type, int32 index, const void** data,
		ssize_t* numBytes) const;
	status_t FindData(const char* name, type_code type, const void** data, ssize_t* numBytes) const;
	status_t FindString(const char* name, int32 index, const char** string) const;
	status_t FindString(const char* name, const char** string) const;
	status_t FindString(const char* name, int32 index, BString* string) const;
	status_t FindString(const char* name, BString* string) const;
	status_t FindInt8(const char* name, int32 index, int8* value) const;
	status_t FindInt8(const char* name, int8* value) const;
	status_t FindInt16(const char* name, int32 index, int16* value) const;
	status_t FindInt16(const char* name, int16* value) const;
	status_t FindInt32(const char* name, int32 index, int32* value) const;
	status_t FindInt32(const char* name, int32* value) const;
	status_t FindInt64(const char* name, int32 index, int64* value) const;
	status_t FindInt64(const char* name, int64* value) const;
	status_t FindBool(const char* name, int32 index, bool* value) const;
	status_t FindBool(const char* name, bool* value) const;
	status_t FindFloat(const char* name, int32 index, float* value) const;
	status_t FindFloat(const char* name, float* value) const;
	status_t FindDouble(const char* name, int32 index, double* value) const;
	status_t FindDouble(const char* name, double* value) const;
	status_t FindRect(const char* name, int32 index, BRect* value) const;
	status_t FindRect(const char* name, BRect* value) const;
	status_t FindPoint(const char* name, int32 index, BPoint* value) const;
	status_t FindPoint(const char* name, BPoint* value) const;
	status_t FindRef(const char* name, int32 index, entry_ref* ref) const;
	status_t FindRef(const char* name, entry_ref* ref) const;
	status_t FindMessage(const char* name, int32 index, BMessage* message) const;
	status_t FindMessage(const char* name, BMessage* message) const;
	status_t FindPointer(const char* name, int32 index, void** pointer) const;
	status_t FindPointer(const char* name, void** pointer) const;

	// Convenience readers: the value, or the default when there is none.
	const char* GetString(const char* name, const char* defaultValue) const;
	int32 GetInt32(const char* name, int32 defaultValue) const;
	bool GetBool(const char* name, bool defaultValue) const;

	// Replace the value at the index (0 for the overloads without one).
	status_t ReplaceData(const char* name, type_code type, int32 index, const void* data,
		ssize_t numBytes);
	status_t ReplaceData(const char* name, type_code type, const void* data, ssize_t numBytes);
	status_t ReplaceString(const char* name, int32 index, const char* string);
	status_t ReplaceString(const char* name, const char* string);
	status_t ReplaceString(const char* name, int32 index, const BString& string);
	status_t ReplaceString(const char* name, const BString& string);
	status_t ReplaceInt32(const char* name, int32 index, int32 value);
	status_t ReplaceInt32(const char* name, int32 value);
	status_t ReplaceInt64(const char* name, int32 index, int64 value);
	status_t ReplaceInt64(const char* name, int64 value);
	status_t ReplaceBool(const char* name, int32 index, bool value);
	status_t ReplaceBool(const char* name, bool value);
	status_t ReplaceFloat(const char* name, int32 index, float value);
	status_t ReplaceFloat(const char* name, float value);
	status_t ReplaceRect(const char* name, int32 index, BRect value);
	status_t ReplaceRect(const char* name, BRect value);
	status_t ReplacePoint(const char* name, int32 index, BPoint value);
	status_t ReplacePoint(const char* name, BPoint value);
	status_t ReplaceRef(const char* name, int32 index, const entry_ref* ref);
	status_t ReplaceRef(const char* name, const entry_ref* ref);
	status_t ReplaceMessage(const char* name, int32 index, const BMessage* message);
	status_t ReplaceMessage(const char* name, const BMessage* message);
	status_t ReplacePointer(const char* name, int32 index, const void* pointer);
	status_t ReplacePointer(const char* name, const void* pointer);

	bool HasData(const char* name, type_code type, int32 index = 0) const;
	bool HasString(const char* name, int32 index = 0) const;
	bool HasInt8(const char* name, int32 index = 0) const;
	bool HasInt16(const char* name, int32 index = 0) const;
	bool HasInt32(const char* name, int32 index = 0) const;
	bool HasInt64(const char* name, int32 index = 0) const;
	bool HasBool(const char* name, int32 index = 0) const;
	bool HasFloat(const char* name, int32 index = 0) const;
	bool HasDouble(const char* name, int32 index = 0) const;
	bool HasRect(const char* name, int32 index = 0) const;
	bool HasPoint(const char* name, int32 index = 0) const;
	bool HasRef(const char* name, int32 index = 0) const;
	bool HasMessage(const char* name, int32 index = 0) const;
	bool HasPointer(const char* name, int32 index = 0) const;

	status_t RemoveName(const char* name);
	status_t RemoveData(const char* name, int32 index = 0);
	status_t MakeEmpty();
	bool IsEmpty() const;
	int32 CountNames(type_code type) const;
	int32 CountNames() const { return CountNames(B_ANY_TYPE); }
	// The type and the number of values of a field.
	status_t GetInfo(const char* name, type_code* type, int32* count = nullptr) const;
	// The index-th field of the type (B_ANY_TYPE: of any type), in the order
	// the fields were made; the name stays owned by the message.
	status_t GetInfo(type_code type, int32 index, const char** name, type_code* typeFound,
		int32* count = nullptr) const;

	ssize_t FlattenedSize() const;
	status_t Flatten(char* buffer, ssize_t size) const;
	status_t Flatten(BDataIO* stream, ssize_t* size = nullptr) const;
	// Untrusted input: on any failure the message stays exactly as it was.
	// The stream is read only as far as the recorded size.
	status_t Unflatten(BDataIO* stream);
	// Reads at most size bytes of the buffer.
	status_t Unflatten(const char* buffer, ssize_t size);
	// For a buffer known to hold a whole flattened message: its recorded size is
	// trusted as the buffer's length.
	status_t Unflatten(const char* buffer);

	// The fields as text on standard output, for debugging.
	void PrintToStream() const;

	void Swap(BMessage& other);

private:
	struct Value {
		std::unique_ptr<char[]> bytes;
		size_t size = 0;
	};
	struct Field {
		std::string name;
		type_code type = 0;
		std::vector<Value> values;
	};

	Field* FindField(const char* name);
	const Field* FindField(const char* name) const;
	status_t FindValue(const char* name, type_code type, int32 index, const Value** value) const;
	status_t FindFixed(const char* name, type_code type, int32 index, void* out, size_t size) const;
	status_t ReplaceValue(const char* name, type_code type, int32 index, const void* data,
		size_t size);
	static Value MakeValue(const void* data, size_t size);
	void FlattenInto(std::string& out) const;
	class Reader;

	std::vector<std::unique_ptr<Field>> mFields;
};
