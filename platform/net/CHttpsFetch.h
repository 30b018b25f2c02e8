#pragma once
// One HTTPS download on the calling thread, handed piece by piece to a sink
// as it arrives. The server's certificate is always checked against the
// system's CA store, redirects are followed only to https addresses, the
// system's proxy settings are honoured and gzip is accepted. Every phase has
// a time limit, and a stop reaches it within a tenth of a second.
#include <functional>

#include "platform/support/BString.h"
#include "platform/support/SupportDefs.h"

class CHttpsFetch {
public:
	enum TResult {
		FETCH_DONE,			// the whole body went to the sink
		FETCH_NOT_MODIFIED,	// 304: what the validators name is current
		FETCH_STOPPED,		// the go predicate said stop
		FETCH_FAILED		// Failure() says why
	};

	// Microseconds; 0 or less means none.
	struct TLimits {
		bigtime_t mConnect = 30000000;	// resolving, connecting, TLS
		bigtime_t mAnswer = 30000000;	// from the request to the reply's head
		bigtime_t mIdle = 30000000;		// the longest pause in the body
		bigtime_t mTotal = 600000000;	// the whole download
		int64 mMaxBytes = 64LL * 1024 * 1024;	// of the (unpacked) body
	};

	// Takes a piece of the body; false ends the download (FETCH_FAILED, with
	// an empty Failure(): the sink knows why).
	typedef std::function<bool(const char* data, size_t size)> TSink;

	explicit CHttpsFetch(const char* url);

	void SetGo(std::function<bool()> go) { mGo = std::move(go); }
	void SetLimits(const TLimits& limits) { mLimits = limits; }
	// The validators of the copy we have, sent as If-None-Match and
	// If-Modified-Since; empty ones are not sent.
	void SetValidators(const char* etag, const char* lastModified);

	// Needs a QCoreApplication; runs an event loop of its own meanwhile.
	TResult Run(const TSink& sink);
	// Why the download failed, in plain words ("the server's certificate is
	// not trusted", "HTTP 404 Not Found").
	const BString& Failure() const { return mFailure; }
	// Whether the last download failed for want of a secure connection: a
	// certificate that is not trusted, a failed handshake, a redirect to an
	// address that is not https. Such a failure may be a man in the middle.
	bool Insecure() const { return mInsecure; }

	// The host an address names ("www.iana.org").
	static BString HostOf(const char* url);
	// The validators the server gave with a complete download.
	const BString& ETag() const { return mETag; }
	const BString& LastModified() const { return mLastModified; }

private:
	class CRun;
	friend class CRun;

	BString mUrl;
	std::function<bool()> mGo;
	TLimits mLimits;
	BString mSentETag;
	BString mSentLastModified;
	BString mFailure;
	bool mInsecure = false;
	BString mETag;
	BString mLastModified;
};
