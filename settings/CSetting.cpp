#include "settings/CSetting.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <thread>
#include <vector>

#include "platform/app/BMessage.h"

namespace {

std::vector<std::string> WordsOf(const char* words)
{
	std::vector<std::string> list;
	std::istringstream stream(words != nullptr ? words : "");
	for (std::string word; stream >> word;)
		list.push_back(word);
	return list;
}

// A list as text is one value a line, as "config get" shows it; empty lines
// are no values.
bool StoreLines(BMessage* message, const char* key, const std::string& text)
{
	message->RemoveName(key);
	size_t start = 0;
	while (start < text.size()) {
		size_t end = text.find('\n', start);
		if (end == std::string::npos)
			end = text.size();
		if (end > start && message->AddString(key, text.substr(start, end - start).c_str())
			!= B_OK)
			return false;
		start = end + 1;
	}
	return true;
}

// left,top,right,bottom, each a number.
bool ParseRect(const std::string& text, BRect* rect)
{
	float sides[4];
	size_t start = 0;
	for (int i = 0; i < 4; i++) {
		const size_t comma = i < 3 ? text.find(',', start) : text.size();
		if (comma == std::string::npos)
			return false;
		const std::string side = text.substr(start, comma - start);
		char* end = nullptr;
		errno = 0;
		sides[i] = std::strtof(side.c_str(), &end);
		if (side.empty() || *end != '\0' || errno != 0)
			return false;
		start = comma + 1;
	}
	*rect = BRect(sides[0], sides[1], sides[2], sides[3]);
	return true;
}

}  // namespace

const CSetting* CSetting::Find(std::string_view key)
{
	const CSetting* found = std::find_if(Begin(), End(),
		[key](const CSetting& setting) { return key == setting.mKey; });
	return found != End() ? found : nullptr;
}

const CSetting* CSetting::Begin()
{
	return std::begin(SETTINGS);
}

const CSetting* CSetting::End()
{
	return std::end(SETTINGS);
}

const char* CSetting::TypeName() const
{
	switch (mType) {
		case eBool:
			return "bool";
		case eInt32:
			return "int32";
		case eRect:
			return "rect";
		case eString:
			return "string";
		case eStringList:
			return "list";
	}
	return "other";
}

std::string CSetting::DefaultText() const
{
	if (mDefaultInWords != nullptr)
		return mDefaultInWords;
	switch (mType) {
		case eBool:
			return mBool ? "true" : "false";
		case eInt32:
			return std::to_string(mInt32);
		case eRect: {
			std::ostringstream text;
			text << mRect.left << ',' << mRect.top << ',' << mRect.right << ',' << mRect.bottom;
			return text.str();
		}
		case eString:
		case eStringList:
			return mString;
	}
	return std::string();
}

std::string CSetting::Takes() const
{
	switch (mType) {
		case eBool:
			return "true or false";
		case eInt32:
			if (mLeast == 0 && mMost == 0)
				return "a whole number";
			return "a whole number from " + std::to_string(mLeast) + " to "
				+ std::to_string(mMost);
		case eRect:
			return "left,top,right,bottom";
		case eString: {
			if (mPrefix != nullptr)
				return std::string("an address that begins with ") + mPrefix;
			const std::vector<std::string> words = WordsOf(mWords);
			if (words.empty())
				return "a text";
			std::string text;
			for (size_t i = 0; i < words.size(); i++)
				text += (i == 0 ? "" : i + 1 == words.size() ? " or " : ", ") + words[i];
			return text;
		}
		case eStringList:
			return "a list of texts";
	}
	return std::string();
}

bool CSetting::Allows(int32 value) const
{
	return (mLeast == 0 && mMost == 0) || (value >= mLeast && value <= mMost);
}

bool CSetting::Allows(const char* text) const
{
	if (mPrefix != nullptr)
		return std::strncmp(text, mPrefix, std::strlen(mPrefix)) == 0;
	if (mWords == nullptr)
		return true;
	const std::vector<std::string> words = WordsOf(mWords);
	return std::find(words.begin(), words.end(), text) != words.end();
}

int32 CSetting::Int32Default() const
{
	return mMachineDefault != nullptr ? mMachineDefault() : mInt32;
}

int32 CSetting::MachineThreads()
{
	return std::clamp(int32(std::thread::hardware_concurrency()), int32(1),
		DEFAULT_MOST_THREADS);
}

bool CSetting::ParseInt32(const std::string& text, int32* value) const
{
	char* end = nullptr;
	errno = 0;
	const long number = std::strtol(text.c_str(), &end, 10);
	if (text.empty() || *end != '\0' || errno != 0 || number < INT32_MIN || number > INT32_MAX
		|| !Allows(int32(number)))
		return false;
	if (value != nullptr)
		*value = int32(number);
	return true;
}

type_code CSetting::Code() const
{
	switch (mType) {
		case eBool:
			return B_BOOL_TYPE;
		case eInt32:
			return B_INT32_TYPE;
		case eRect:
			return B_RECT_TYPE;
		case eString:
		case eStringList:
			return B_STRING_TYPE;
	}
	return B_ANY_TYPE;
}

bool CSetting::Store(BMessage* message, const std::string& text) const
{
	bool flag = text == "true";
	int32 number = 0;
	BRect rect;
	switch (mType) {
		case eBool:
			if (!flag && text != "false")
				return false;
			message->RemoveName(mKey);
			return message->AddBool(mKey, flag) == B_OK;
		case eInt32:
			if (!ParseInt32(text, &number))
				return false;
			message->RemoveName(mKey);
			return message->AddInt32(mKey, number) == B_OK;
		case eRect:
			if (!ParseRect(text, &rect))
				return false;
			message->RemoveName(mKey);
			return message->AddRect(mKey, rect) == B_OK;
		case eString:
			if (!Allows(text.c_str()))
				return false;
			message->RemoveName(mKey);
			return message->AddString(mKey, text.c_str()) == B_OK;
		case eStringList:
			return StoreLines(message, mKey, text);
	}
	return false;
}


bool CSetting::Stored(const BMessage& message, const char* name, type_code type,
	std::string* text)
{
	bool flag;
	int32 number;
	BRect rect;
	const char* string;
	std::ostringstream shown;
	switch (type) {
		case B_BOOL_TYPE:
			if (message.FindBool(name, &flag) != B_OK)
				return false;
			*text = flag ? "true" : "false";
			return true;
		case B_INT32_TYPE:
			if (message.FindInt32(name, &number) != B_OK)
				return false;
			*text = std::to_string(number);
			return true;
		case B_RECT_TYPE:
			if (message.FindRect(name, &rect) != B_OK)
				return false;
			shown << rect.left << ',' << rect.top << ',' << rect.right << ',' << rect.bottom;
			*text = shown.str();
			return true;
		case B_STRING_TYPE:
			if (message.FindString(name, &string) != B_OK)
				return false;
			*text = string;
			for (int32 i = 1; message.FindString(name, i, &string) == B_OK; i++)
				*text += std::string("\n") + string;
			return true;
	}
	return false;
}

bool CSetting::StoreHoldsSecret(const char* store)
{
	return std::any_of(Begin(), End(), [store](const CSetting& setting) {
		return setting.mSecret && strcmp(setting.mStore, store) == 0;
	});
}
