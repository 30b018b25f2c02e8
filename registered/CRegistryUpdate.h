#pragma once
// One update of the registered type list from IANA's FTP archive: logs in,
// lists the archive and each type's folder, and writes the "mimetypes" file.
#include <atomic>
#include <functional>

#include "platform/support/BString.h"
#include "platform/support/SupportDefs.h"

class CFtp;

// Built-in defaults of the settings "UPD:IANA: Host" and "UPD:IANA: Password".
inline constexpr const char* IANA_HOST = "ftp.iana.org";
inline constexpr const char* ANONYMOUS_PASSWORD = "ftp@x.invalid";
inline constexpr const char* UPD_IANA_HOST_KEY = "UPD:IANA: Host";
inline constexpr const char* UPD_IANA_PASSWORD_KEY = "UPD:IANA: Password";

class CRegistryUpdate {
public:
	// True while the run may go on.
	typedef std::function<bool()> TGo;

	// host may carry ":port". The counters are set to 0 after the log-in and
	// counted up while the listings are walked.
	CRegistryUpdate(const char* host, const char* user, const char* password, TGo go,
		std::atomic<int32>* foundTop, std::atomic<int32>* foundSub);
	// The host and password from the main settings store, else the defaults;
	// the user "anonymous".
	static CRegistryUpdate FromSettings(TGo go, std::atomic<int32>* foundTop,
		std::atomic<int32>* foundSub);

	// The folder "mimetypes" goes to; by default the settings folder, else
	// "Media-Types" beside the program.
	void SetOutputFolder(const char* path) { mOutputFolder = path; }
	// Passive data connections unless told otherwise.
	void SetPassive(bool passive) { mPassive = passive; }
	void SetTimeLimit(bigtime_t limit) { mTimeLimit = limit; }

	// 0 when it logged in (or was stopped while logging in), -1 when the
	// log-in failed. The file is replaced only by a complete list; a stopped
	// or broken run leaves the old one.
	int32 Run();
	// Whether the last Run wrote the file.
	bool Written() const { return mWritten; }

	// A 12-character listing date into "|" and the date ("|2000-09-11",
	// "|????-??-??"), in place.
	static void GetFtpDate(BString* field);

private:
	// Appends each type of the archive's listing with its subtypes; whether
	// at least one type was found and every type folder entered was listed.
	bool WalkArchive(CFtp& ftp, const BString& listing, BString* output);
	void AddSubtypes(const BString& listing, BString* output);
	// Into the chosen folder; whether the file was replaced.
	bool WriteOutput(const BString& text);

	BString mHost;
	BString mUser;
	BString mPassword;
	TGo mGo;
	std::atomic<int32>* mFoundTop;
	std::atomic<int32>* mFoundSub;
	BString mOutputFolder;
	bool mPassive = true;
	bigtime_t mTimeLimit;
	bool mWritten = false;
};
