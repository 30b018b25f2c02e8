/*
 * Lists, reads and changes the main settings store as text. Run gets the action and its words from
 * CCommandActions, settles the key's type through TypeOf, then reads with Stored or changes with
 * Store, which turn values into text and back by that type. The KEYS table gives types and
 * defaults, so a key that is not stored yet can still be read or set. A change is made in the
 * store that GPrefsMain points to and is kept once Put succeeds at the end.
 */
#include "cli/CConfigCommand.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cli/CCommandActions.h"
#include "cli/CCommandLine.h"
#include "common/Constants.h"
#include "platform/app/CommandLine.h"
#include "platform/support/BString.h"
#include "platform/support/TypeConstants.h"
#include "registered/CRegistryUpdate.h"
#include "scan/CScanOptions.h"
#include "settings/CPrefs.h"

namespace {

// Every key the program reads from the main store, with its type and what
// it takes when missing.
struct Key {
	const char* name;
	type_code type;
	const char* fallback;
	// List hides a stored value so marked; 'get' prints it.
	bool secret;
};

// The type here wins over that of a stored field, and Store checks new values against it. A
// fallback in brackets describes a default instead of giving its value, and both List and 'get'
// print it as it stands.
const Key KEYS[] = {
	{PREFS_APP_CONTACT, B_STRING_TYPE, PREFS_APP_CONTACT_DEFAULT, false},
	{PREFS_CHK_THREADS, B_INT32_TYPE, "(the machine's cores, at most 16)", false},
	{PREFS_TAB_CONVERSION, B_BOOL_TYPE, "false", false},
	{PREFS_TAB_IDENTIFY, B_BOOL_TYPE, "false", false},
	{PREFS_TAB_SIGNATURES, B_BOOL_TYPE, "true", false},
	{PREFS_TAB_CASE, B_BOOL_TYPE, "false", false},
	{PREFS_TAB_SUPPORTED, B_BOOL_TYPE, "true", false},
	{UPD_IANA_HOST_KEY, B_STRING_TYPE, IANA_HOST, false},
	{UPD_IANA_PASSWORD_KEY, B_STRING_TYPE, ANONYMOUS_PASSWORD, true},
	{UPD_IANA_SOURCE_KEY, B_STRING_TYPE, IANA_SOURCE, false},
	{UPD_IANA_URL_KEY, B_STRING_TYPE, IANA_URL, false},
	{PREFS_WIN_FRAME, B_RECT_TYPE, "(the window's first place)", false},
	{PREFS_WIN_SELECTED_TAB, B_INT32_TYPE, "0", false},
};

const Key* Known(const std::string& name)
{
	for (const Key& key : KEYS) {
		if (name == key.name)
			return &key;
	}
	return nullptr;
}

const char* TypeName(type_code type)
{
	switch (type) {
		case B_BOOL_TYPE:
			return "bool";
		case B_INT32_TYPE:
			return "int32";
		case B_RECT_TYPE:
			return "rect";
		case B_STRING_TYPE:
			return "string";
	}
	return "other";
}

// What each type takes, for the message that refuses a value.
const char* TypeForm(type_code type)
{
	switch (type) {
		case B_BOOL_TYPE:
			return "true or false";
		case B_INT32_TYPE:
			return "a whole number";
		case B_RECT_TYPE:
			return "left,top,right,bottom";
	}
	return "a text";
}

// The key's type: the table's, else the stored field's; 0 when neither knows it.
type_code TypeOf(const CPrefs& store, const std::string& name)
{
	// Asking the table first lets 'set' work on a known key that the store does not hold yet. A
	// key outside the table can be changed only while the store has a field of that name.
	if (const Key* key = Known(name))
		return key->type;
	type_code type = 0;
	return store.GetInfo(name.c_str(), &type) == B_OK ? type : 0;
}

// The stored value as text; false when the store has none of that type.
bool Stored(const CPrefs& store, const char* name, type_code type, std::string* text)
{
	// Room for four sides: %g writes a float in at most 12 characters, so 52 with the commas and
	// the closing zero.
	char buffer[128];
	bool flag;
	int32 number;
	BRect rect;
	const char* string;
	switch (type) {
		case B_BOOL_TYPE:
			if (store.FindBool(name, &flag) != B_OK)
				return false;
			*text = flag ? "true" : "false";
			return true;
		case B_INT32_TYPE:
			if (store.FindInt32(name, &number) != B_OK)
				return false;
			*text = std::to_string(number);
			return true;
		case B_RECT_TYPE:
			if (store.FindRect(name, &rect) != B_OK)
				return false;
			// Sides 10, 20, 300.5 and 400 become "10,20,300.5,400", the form Store takes back.
			std::snprintf(buffer, sizeof(buffer), "%g,%g,%g,%g", rect.left, rect.top, rect.right,
				rect.bottom);
			*text = buffer;
			return true;
		case B_STRING_TYPE:
			if (store.FindString(name, &string) != B_OK)
				return false;
			*text = string;
			return true;
	}
	// A type without a text form counts as not stored, and text is left untouched; the callers
	// then show a default or a note instead.
	return false;
}

bool ParseNumber(const char* text, double* value)
{
	char* end = nullptr;
	errno = 0;
	*value = std::strtod(text, &end);
	// The whole text must be one number: end == text refuses an empty text, the check for the
	// closing zero refuses "12px", and errno refuses a value out of a double's range.
	return end != text && *end == '\0' && errno == 0;
}

// Replaces the key's values by the one the text gives; false when the text
// is not of the type.
bool Store(CPrefs* store, const char* name, type_code type, const std::string& text)
{
	if (type == B_BOOL_TYPE) {
		if (text != "true" && text != "false")
			return false;
		// Here and for the other types the text is checked before the old value is removed, so a
		// refused text leaves the store as it was.
		store->RemoveName(name);
		return store->AddBool(name, text == "true") == B_OK;
	}
	if (type == B_INT32_TYPE) {
		char* end = nullptr;
		errno = 0;
		long value = std::strtol(text.c_str(), &end, 10);
		// strtol gives 0 for an empty text with end at the closing zero, so that case needs its
		// own check. The range check matters where long has 64 bits: 3000000000 parses without an
		// error but is above INT32_MAX, 2147483647.
		if (text.empty() || *end != '\0' || errno != 0 || value < INT32_MIN || value > INT32_MAX)
			return false;
		store->RemoveName(name);
		return store->AddInt32(name, int32(value)) == B_OK;
	}
	if (type == B_RECT_TYPE) {
		double sides[4];
		size_t start = 0;
		for (int i = 0; i < 4; i++) {
			// The first three sides end at a comma, the last at the end of the text. In
			// "1,2,3,4,5" the last piece is therefore "4,5", which ParseNumber refuses, and
			// "1,2,3" fails for want of a third comma.
			size_t comma = i < 3 ? text.find(',', start) : text.size();
			if (comma == std::string::npos
				|| !ParseNumber(text.substr(start, comma - start).c_str(), &sides[i]))
				return false;
			start = comma + 1;
		}
		store->RemoveName(name);
		return store->AddRect(name, BRect(float(sides[0]), float(sides[1]), float(sides[2]),
			float(sides[3]))) == B_OK;
	}
	if (type == B_STRING_TYPE) {
		store->RemoveName(name);
		return store->AddString(name, text.c_str()) == B_OK;
	}
	return false;
}

void List(const CPrefs& store)
{
	std::string value;
	for (const Key& key : KEYS) {
		bool stored = Stored(store, key.name, key.type, &value);
		// Only a stored secret is masked; without one the default is printed like any other.
		if (stored && key.secret)
			value = "(set; 'get' shows it)";
		std::printf("%-36s %-6s %s%s\n", key.name, TypeName(key.type),
			stored ? value.c_str() : key.fallback, stored ? "" : "  (default)");
	}
	// Values of keys the program does not know, kept as they are.
	const char* name;
	type_code type;
	// Walks the store's fields by index until GetInfo fails; the keys of the table were printed
	// above and are passed over.
	for (int32 i = 0; store.GetInfo(B_ANY_TYPE, i, &name, &type) == B_OK; i++) {
		if (Known(name) == nullptr)
			std::printf("%-36s %-6s %s\n", name, TypeName(type),
				Stored(store, name, type, &value) ? value.c_str() : "(not shown)");
	}
}

}

int CConfigCommand::Run(const std::vector<std::string>& arguments)
{
	const std::string& name = arguments[0];
	CommandLine line(name.c_str(), "Lists, reads or changes the settings (\"Settings\" in the "
		"settings folder).\nA value must be of the key's type: bool (true or false), int32, "
		"rect\n(left,top,right,bottom) or string.");
	const CCommandActions actions({{"list", ""}, {"get", "KEY"}, {"set", "KEY VALUE"},
		{"unset", "KEY"}});
	std::vector<std::string> words;
	int exit = CCommandLine::EXIT_OK;
	const std::string action = actions.Read(&line, arguments, &words, &exit);
	// Without an action there is nothing left to do, and Read has left the exit code in exit.
	if (action.empty())
		return exit;

	CPrefs* store = GPrefsMain;
	if (action == "list") {
		List(*store);
		return CCommandLine::EXIT_OK;
	}
	// The actions left all name a KEY, so it is words[1], and the value of 'set' is words[2].
	const std::string& key = words[1];
	type_code type = TypeOf(*store, key);
	// Type 0 means that neither the table nor the store knows the key, so a mistyped name is
	// refused instead of being added.
	if (type == 0)
		return CCommandLine::UsageError(name, "no key \"" + key + "\" ('config list' shows them)");
	if (action == "get") {
		std::string value;
		const Key* known = Known(key);
		// A known key falls back to its default. An unknown one gets here only with a stored field
		// whose type has no text form, so there is nothing to print.
		if (!Stored(*store, key.c_str(), type, &value)) {
			if (known == nullptr)
				return CCommandLine::UsageError(name, "the value of \"" + key + "\" is not shown");
			value = known->fallback;
		}
		std::printf("%s\n", value.c_str());
		return CCommandLine::EXIT_OK;
	}
	// Two keys take less than their type allows: Store would accept any text as a source and 0 as
	// a thread count. Both are checked before the store is touched; the parsed results are not
	// used, just the verdict.
	CRegistryUpdate::TSource source;
	if (action == "set" && key == UPD_IANA_SOURCE_KEY
		&& !CRegistryUpdate::ParseSource(words[2].c_str(), &source))
		return CCommandLine::UsageError(name, "\"" + key + "\" is auto, https or ftp, not \""
			+ words[2] + "\"");
	int threads = 0;
	if (action == "set" && key == PREFS_CHK_THREADS
		&& !CScanOptions::ParseThreads(words[2], &threads))
		return CCommandLine::UsageError(name, "\"" + key + "\" is a whole number from 1 to "
			+ std::to_string(CScanOptions::MOST_THREADS) + ", not \"" + words[2] + "\"");
	if (action == "set" && !Store(store, key.c_str(), type, words[2]))
		return CCommandLine::UsageError(name, "\"" + key + "\" is of type " + TypeName(type) + " ("
			+ TypeForm(type) + "), not \"" + words[2] + "\"");
	if (action == "unset")
		store->RemoveName(key.c_str());
	// Reached by 'set' and 'unset' alone. Unsetting a known key that is not stored also comes here
	// and succeeds if the write does.
	if (store->Put() != B_OK) {
		CCommandLine::Complain(name, "the settings could not be written");
		return CCommandLine::EXIT_FAILED;
	}
	// Goes to stderr, so 'set' and 'unset' leave stdout empty.
	std::fprintf(stderr, "%s: %s \"%s\". A Typewarden window open now does not see it and writes "
		"its own settings when it closes; the window reads it at its next start.\n", name.c_str(),
		action == "set" ? "set" : "unset", key.c_str());
	return CCommandLine::EXIT_OK;
}
