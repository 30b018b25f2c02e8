#pragma once
// Every key of the program's settings stores, declared once: its store, type,
// default, the values it takes, whether it is a secret, and one line of help.
// The pages, the scan's options, "typewarden config" and the manual page's
// list of keys are all made from this table; a new key is one more entry.
#include <string>
#include <string_view>

#include "common/Constants.h"
#include "platform/support/BRect.h"
#include "platform/support/TypeConstants.h"
#include "platform/support/SupportDefs.h"

inline constexpr const char* PREFS_APP_CONTACT = "APP:Contact: Address";
inline constexpr const char* PREFS_CHK_THREADS = "CHK:Threads";
inline constexpr const char* PREFS_CHK_REPORT_UNTYPED = "CHK:Report Untyped";
inline constexpr const char* PREFS_WCH_PATHS = "WCH:Paths";
inline constexpr const char* PREFS_TAB_CONVERSION = "TAB:Illegal: Auto-Conversion";
inline constexpr const char* PREFS_TAB_IDENTIFY = "TAB:Illegal: Auto-Identify";
inline constexpr const char* PREFS_TAB_SIGNATURES = "TAB:Illegal: Check App-Signatures";
inline constexpr const char* PREFS_TAB_SUPPORTED = "TAB:Illegal: Check Supported Types";
inline constexpr const char* PREFS_TAB_CASE = "TAB:Illegal: Check Case Sensitive";
inline constexpr const char* PREFS_TAB_CONTENT = "TAB:Illegal: Check Content";
inline constexpr const char* PREFS_WIN_FRAME = "WIN:Main: Frame";
inline constexpr const char* PREFS_WIN_SELECTED_TAB = "WIN:Main: Selected Tab";
inline constexpr const char* UPD_IANA_HOST_KEY = "UPD:IANA: Host";
inline constexpr const char* UPD_IANA_PASSWORD_KEY = "UPD:IANA: Password";
inline constexpr const char* UPD_IANA_URL_KEY = "UPD:IANA: URL";
inline constexpr const char* UPD_IANA_SOURCE_KEY = "UPD:IANA: Source";
inline constexpr const char* PREFS_CONV_FROM = "Conversion From Type";
inline constexpr const char* PREFS_CONV_TO = "Conversion To Type";

class BMessage;

// Threads that walk by default: one a core, no more than this.
inline constexpr int32 DEFAULT_MOST_THREADS = 16;

struct CSetting {
	enum TType {
		eBool,
		eInt32,
		eRect,
		eString,
		eStringList
	};

	const char* mKey = "";
	const char* mStore = PREFS_MAIN;
	TType mType = eBool;
	bool mBool = false;
	int32 mInt32 = 0;
	BRect mRect = BRect();
	const char* mString = "";
	// Where the default depends on the machine or on other data: what it is,
	// in words (shown instead of the value above).
	const char* mDefaultInWords = nullptr;
	// An int32 from mLeast to mMost (both 0: any); a string one of mWords
	// (blank-separated; null: any text).
	int32 mLeast = 0;
	int32 mMost = 0;
	const char* mWords = nullptr;
	// A string that must begin so (null: any).
	const char* mPrefix = nullptr;
	bool mSecret = false;
	const char* mHelp = "";

	// The entry of a key; null for a key of no store of the program.
	static const CSetting* Find(std::string_view key);
	// The entry of a key of the table; a key it lacks does not compile.
	static consteval const CSetting& Of(std::string_view key);
	static const CSetting* Begin();
	static const CSetting* End();

	// The type's name ("bool", "int32", "rect", "string", "list").
	const char* TypeName() const;
	// The default as "config set" takes it, or its words.
	std::string DefaultText() const;
	// What the key takes, in words: "true or false", "a whole number from 1
	// to 64", "auto, https or ftp", ...
	std::string Takes() const;
	// Whether a number or a text is one the key takes (the type aside).
	bool Allows(int32 value) const;
	bool Allows(const char* text) const;
	// The int32 default, the machine's where it depends on the machine.
	int32 Int32Default() const;
	// A whole number as written, in the key's range, into value (unless
	// null): false otherwise.
	bool ParseInt32(const std::string& text, int32* value) const;
	// Replaces the key's values in the message by the one the text gives:
	// false, with the message unchanged, when the text is not of the key's
	// type or not one the key takes.
	bool Store(BMessage* message, const std::string& text) const;
	// The key's platform type code.
	type_code Code() const;
	// A field's first value of the type as "config set" takes it; false when
	// the message holds none of that type.
	static bool Stored(const BMessage& message, const char* name, type_code type,
		std::string* text);
	// Whether the store holds a secret key.
	static bool StoreHoldsSecret(const char* store);
	// The machine's cores, at most DEFAULT_MOST_THREADS.
	static int32 MachineThreads();

	// Where the int32 default depends on the machine: how to find it.
	int32 (*mMachineDefault)() = nullptr;
};

inline constexpr CSetting SETTINGS[] = {
	{.mKey = PREFS_APP_CONTACT, .mType = CSetting::eString,
		.mString = "typewarden@korvath.example",
		.mHelp = "The address \"Contact the Author...\" writes to."},
	{.mKey = PREFS_CHK_REPORT_UNTYPED, .mBool = true,
		.mHelp = "Files without a type are findings (check --no-untyped leaves them out)."},
	{.mKey = PREFS_CHK_THREADS, .mType = CSetting::eInt32,
		.mDefaultInWords = "the machine's cores, at most 16", .mLeast = 1, .mMost = 64,
		.mHelp = "How many threads walk each volume in a check.",
		.mMachineDefault = &CSetting::MachineThreads},
	{.mKey = PREFS_TAB_CONVERSION, .mHelp = "Rewrite illegal types by the conversion rules "
		"(\"Conversion\" under \"Automatic\")."},
	{.mKey = PREFS_TAB_IDENTIFY, .mHelp = "Give untyped files the type their content shows "
		"(\"Identify\" under \"Automatic\")."},
	{.mKey = PREFS_TAB_SIGNATURES, .mBool = true,
		.mHelp = "Check applications' signatures (\"Application Signatures\")."},
	{.mKey = PREFS_TAB_CASE,
		.mHelp = "Types differ by case (\"Case Sensitive\": \"Text/Plain\" is not \"text/plain\")."},
	{.mKey = PREFS_TAB_CONTENT, .mHelp = "Hold each legal type against the type the file's "
		"bytes show (\"Content\")."},
	{.mKey = PREFS_TAB_SUPPORTED, .mBool = true,
		.mHelp = "Check applications' supported types (\"Supported Types\")."},
	{.mKey = UPD_IANA_HOST_KEY, .mType = CSetting::eString, .mString = "ftp.iana.org",
		.mHelp = "The FTP server of the update; may carry a port (host:2121, [::1]:2121)."},
	{.mKey = UPD_IANA_PASSWORD_KEY, .mType = CSetting::eString, .mString = "ftp@x.invalid",
		.mSecret = true,
		.mHelp = "The password of the anonymous FTP log-in; sent to the server and nowhere else."},
	{.mKey = UPD_IANA_SOURCE_KEY, .mType = CSetting::eString, .mString = "auto",
		.mWords = "auto https ftp",
		.mHelp = "auto: HTTPS, then FTP when HTTPS fails; https or ftp: that source alone."},
	{.mKey = UPD_IANA_URL_KEY, .mType = CSetting::eString,
		.mString = "https://www.iana.org/assignments/media-types/media-types.xml",
		.mPrefix = "https://", .mHelp = "The registry the update reads first, over HTTPS (only https:// addresses)."},
	{.mKey = PREFS_WCH_PATHS, .mType = CSetting::eStringList, .mDefaultInWords = "none",
		.mHelp = "The folders \"typewarden watch\" watches when it is named none, one a line "
		"(its service watches these)."},
	{.mKey = PREFS_WIN_FRAME, .mType = CSetting::eRect, .mRect = BRect(30, 30, 530, 450),
		.mHelp = "The main window's frame on the screen."},
	{.mKey = PREFS_WIN_SELECTED_TAB, .mType = CSetting::eInt32, .mLeast = 0, .mMost = 2,
		.mHelp = "The selected tab: 0 \"Illegal MIME Types\", 1 \"Registered MIME Types\", "
		"2 \"Auto-Conversion\"."},
	{.mKey = PREFS_CONV_FROM, .mStore = PREFS_CONV, .mType = CSetting::eStringList,
		.mDefaultInWords = "the preset rules",
		.mHelp = "The from-type of each conversion rule, in list order."},
	{.mKey = PREFS_CONV_TO, .mStore = PREFS_CONV, .mType = CSetting::eStringList,
		.mDefaultInWords = "the preset rules",
		.mHelp = "The to-type of each conversion rule, beside its from-type."},
};

consteval const CSetting& CSetting::Of(std::string_view key)
{
	for (const CSetting& setting : SETTINGS) {
		if (key == setting.mKey)
			return setting;
	}
	throw "no such key";
}
