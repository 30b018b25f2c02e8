#pragma once
// One update of the registered type list from IANA: the XML registry over
// HTTPS first, IANA's FTP archive as the fallback (or either alone), into the
// "mimetypes" file. A worker object without views: the page's "Get" thread
// and the command line both run it.
#include <atomic>
#include <functional>

#include "platform/net/CHttpsFetch.h"
#include "platform/support/BString.h"
#include "platform/support/SupportDefs.h"
#include "settings/CSetting.h"

class BDirectory;
class CFtp;

// The update's defaults, as the settings table has them.
inline constexpr const char* IANA_HOST = CSetting::Of(UPD_IANA_HOST_KEY).mString;
inline constexpr const char* ANONYMOUS_PASSWORD = CSetting::Of(UPD_IANA_PASSWORD_KEY).mString;
inline constexpr const char* IANA_URL = CSetting::Of(UPD_IANA_URL_KEY).mString;

class CRegistryUpdate {
public:
	// True while the run may go on.
	typedef std::function<bool()> TGo;

	enum TSource {
		SOURCE_AUTO,	// HTTPS, then FTP when HTTPS fails
		SOURCE_HTTPS,
		SOURCE_FTP,
		SOURCE_NONE		// no list came (Delivered only)
	};

	// host may carry ":port". The counters are set to 0 when a source starts
	// and counted up while its list is read. Source auto, IANA's address.
	CRegistryUpdate(const char* host, const char* user, const char* password, TGo go,
		std::atomic<int32>* foundTop, std::atomic<int32>* foundSub);
	// The host, password, address and source from the main settings store,
	// else the defaults; the user "anonymous".
	static CRegistryUpdate FromSettings(TGo go, std::atomic<int32>* foundTop,
		std::atomic<int32>* foundSub);

	// The head of the report when no source gave a list; the page keeps
	// room for it.
	static constexpr const char* NO_SERVER = "Can't connect to Server!";

	// "auto", "https" or "ftp"; false for anything else.
	static bool ParseSource(const char* text, TSource* source);

	// For this run, whatever the settings say.
	void SetSource(TSource source) { mSource = source; }
	void SetUrl(const char* url) { mUrl = url; }
	// The folder "mimetypes" goes to; by default the settings folder, else
	// "Media-Types" beside the program.
	void SetOutputFolder(const char* path) { mOutputFolder = path; }
	// Passive data connections unless told otherwise.
	void SetPassive(bool passive) { mPassive = passive; }
	// The FTP client's limit of each wait.
	void SetTimeLimit(bigtime_t limit) { mTimeLimit = limit; }
	void SetHttpsLimits(const CHttpsFetch::TLimits& limits) { mHttpsLimits = limits; }
	// The most bytes the FTP archive's listings may bring together, as the
	// HTTPS body's (64 MiB by default); past it the FTP source fails.
	void SetMaxListingBytes(int64 bytes) { mMaxListingBytes = bytes; }

	// 0 when the list was renewed, found up to date, or the run was stopped;
	// -1 when no source gave a list. The file is replaced only by a complete
	// list; a stopped or failed run leaves the old one byte for byte.
	int32 Run();
	// Whether the last Run wrote the file.
	bool Written() const { return mWritten; }
	// Where the last list came from.
	TSource Delivered() const { return mDelivered; }
	// The server said the list we have is current.
	bool UpToDate() const { return mUpToDate; }
	// Why HTTPS failed in the last run, in plain words; empty when it did not.
	const BString& HttpsFailure() const { return mHttpsFailure; }
	// Why FTP failed in the last run, in plain words; empty when it did not
	// or was not tried.
	const BString& FtpFailure() const { return mFtpFailure; }
	// The end of the status line after a run that was not stopped: where the
	// list came from, or why every source tried failed.
	BString Report() const;

	// A 12-character listing date into "|" and the date ("|2000-09-11",
	// "|????-??-??"), in place.
	static void GetFtpDate(BString* field);

private:
	// Each source: whether it left a current list.
	bool RunHttps();
	bool RunFtp();
	// Appends each type of the archive's listing with its subtypes; whether
	// at least one type was found and every type folder entered was listed.
	bool WalkArchive(CFtp& ftp, const BString& listing, BString* output);
	// Lists the current folder, handing visit each line as it arrives;
	// whether it was listed whole within the listings' limit.
	bool ListLines(CFtp& ftp, const std::function<void(const BString& line)>& visit);
	// The folder the list goes to.
	bool OutputFolder(BDirectory* dir) const;
	// Whether auto may take the FTP archive after HTTPS failed; when not, the
	// HTTPS failure says why.
	bool MayFallBack();
	bool HttpsWorkedBefore() const;
	// The source of the list written, and whether HTTPS ever worked, beside it.
	void WriteSource(BDirectory* dir, const char* source) const;

	BString mHost;
	BString mUser;
	BString mPassword;
	TGo mGo;
	std::atomic<int32>* mFoundTop;
	std::atomic<int32>* mFoundSub;
	TSource mSource = SOURCE_AUTO;
	BString mUrl = IANA_URL;
	BString mOutputFolder;
	bool mPassive = true;
	bigtime_t mTimeLimit;
	CHttpsFetch::TLimits mHttpsLimits;
	int64 mMaxListingBytes = CHttpsFetch::TLimits().mMaxBytes;
	// The bytes of this run's listings so far, and whether they passed it.
	int64 mListingBytes = 0;
	bool mListingsTooLarge = false;
	bool mWritten = false;
	bool mUpToDate = false;
	bool mFtpTried = false;
	bool mStopped = false;
	TSource mDelivered = SOURCE_NONE;
	BString mHttpsFailure;
	bool mHttpsInsecure = false;
	BString mFtpFailure;
};
