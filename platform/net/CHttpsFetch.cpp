#include "platform/net/CHttpsFetch.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QSslError>
#include <QTimer>
#include <QUrl>

#include <cstdio>
#include <memory>

namespace {

// How often the run looks at the go predicate and the clock.
const int POLL_MS = 50;
// Longer validators than this are no validators we would send back.
const qsizetype MAX_VALIDATOR = 512;
// What Qt may hold of the body before we read it: its network thread stops
// reading the socket when this much waits, so a sink slower than the network
// keeps the body's memory at this, not at the body's size.
const qint64 READ_BUFFER = 1024 * 1024;
// The most the sink is handed at once.
const qint64 PIECE = 64 * 1024;

// The proxy the system's settings (http_proxy, https_proxy, no_proxy, the
// desktop's) name for each address, redirects included.
class CSystemProxies : public QNetworkProxyFactory {
public:
	QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override
	{
		return systemProxyForQuery(query);
	}
};

BString SecondsText(const char* before, bigtime_t limit)
{
	char text[128];
	// %g drops needless zeros: a limit of 30000000 prints as "30 s", 1500000 as "1.5 s".
	snprintf(text, sizeof(text), "%s %g s", before, static_cast<double>(limit) / 1e6);
	return BString(text);
}

// A header value fit to be sent back: printable ASCII, not too long.
BString Validator(const QByteArray& value)
{
	if (value.isEmpty() || value.size() > MAX_VALIDATOR)
		return BString();
	for (const char c : value) {
		// A line break in a stored value could otherwise start a header of its own in the next
		// request. Bytes from 0x80 up fail as well: they are negative where char is signed and
		// above 0x7e where it is not.
		if (c < 0x20 || c > 0x7e)
			return BString();
	}
	return BString(value.constData(), static_cast<int32>(value.size()));
}

const char* CertificateFailure(const QSslError& error)
{
	switch (error.error()) {
	case QSslError::CertificateExpired:
		return "the server's certificate has expired";
	case QSslError::CertificateNotYetValid:
		return "the server's certificate is not valid yet";
	case QSslError::HostNameMismatch:
		return "the server's certificate is for another name";
	case QSslError::CertificateRevoked:
		return "the server's certificate has been revoked";
	// These codes share one text because in each the chain leads to no issuer that the CA store
	// vouches for.
	case QSslError::SelfSignedCertificate:
	case QSslError::SelfSignedCertificateInChain:
	case QSslError::UnableToGetLocalIssuerCertificate:
	case QSslError::UnableToGetIssuerCertificate:
	case QSslError::UnableToVerifyFirstCertificate:
	case QSslError::CertificateUntrusted:
		return "the server's certificate is not trusted";
	default:
		return "the server's certificate is not valid";
	}
}

// Null means there are no plain words for the error; Finish then falls back on Qt's own text.
const char* NetworkFailure(QNetworkReply::NetworkError error)
{
	switch (error) {
	case QNetworkReply::HostNotFoundError:
		return "the server's name is not known";
	case QNetworkReply::ConnectionRefusedError:
		return "the server refused the connection";
	case QNetworkReply::RemoteHostClosedError:
		return "the server closed the connection before the end";
	case QNetworkReply::TimeoutError:
		return "the server did not answer in time";
	case QNetworkReply::SslHandshakeFailedError:
		return "no secure connection could be made with the server";
	case QNetworkReply::TemporaryNetworkFailureError:
	case QNetworkReply::NetworkSessionFailedError:
	case QNetworkReply::UnknownNetworkError:
		return "the network cannot be reached";
	case QNetworkReply::ProxyConnectionRefusedError:
	case QNetworkReply::ProxyConnectionClosedError:
	case QNetworkReply::ProxyNotFoundError:
	case QNetworkReply::ProxyTimeoutError:
	case QNetworkReply::UnknownProxyError:
		return "the proxy cannot be reached";
	case QNetworkReply::ProxyAuthenticationRequiredError:
		return "the proxy wants a log-in";
	case QNetworkReply::InsecureRedirectError:
		return "the server redirected to an address that is not https";
	case QNetworkReply::TooManyRedirectsError:
		return "the server redirected too often";
	default:
		return nullptr;
	}
}

}

// One download: the reply, its phase and its deadlines.
class CHttpsFetch::CRun {
public:
	CRun(CHttpsFetch& fetch, const TSink& sink) : mFetch(fetch), mSink(sink) {}

	TResult Exec(const QUrl& url)
	{
		QNetworkAccessManager manager;
		manager.setProxyFactory(new CSystemProxies);
		std::unique_ptr<QNetworkReply> reply(manager.get(Request(url)));
		mReply = reply.get();
		mReply->setReadBufferSize(READ_BUFFER);
		QEventLoop loop;
		QObject::connect(mReply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
		QObject::connect(mReply, &QNetworkReply::redirected, &loop,
			[this](const QUrl& to) { Redirected(to); });
		QObject::connect(mReply, &QNetworkReply::sslErrors, &loop,
			[this](const QList<QSslError>& errors) { CertificateRefused(errors); });
		QObject::connect(mReply, &QNetworkReply::encrypted, &loop,
			[this] { Enter(ANSWER); });
		QObject::connect(mReply, &QNetworkReply::metaDataChanged, &loop, [this] { Head(); });
		QObject::connect(mReply, &QNetworkReply::readyRead, &loop, [this] { Read(); });
		QTimer poll;
		QObject::connect(&poll, &QTimer::timeout, &loop, [this] { Poll(); });
		poll.start(POLL_MS);
		mTotal.start();
		Enter(CONNECT);
		if (!mReply->isFinished())
			loop.exec();
		poll.stop();
		const TResult result = Finish();
		mReply = nullptr;
		return result;
	}

private:
	enum TPhase { CONNECT, ANSWER, BODY };

	QNetworkRequest Request(const QUrl& url) const
	{
		QNetworkRequest request(url);
		// Only https onwards: each redirect is looked at in Redirected.
		request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
			QNetworkRequest::UserVerifiedRedirectPolicy);
		request.setMaximumRedirectsAllowed(10);
		// HTTP/1.1 alone: Qt's HTTP/2 client takes in a body however fast it
		// comes, whatever the read buffer, and one document gains nothing by it.
		request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
		request.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("Typewarden"));
		QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
		ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
		request.setSslConfiguration(ssl);
		if (!mFetch.mSentETag.IsEmpty())
			request.setRawHeader("If-None-Match", mFetch.mSentETag.String());
		if (!mFetch.mSentLastModified.IsEmpty())
			request.setRawHeader("If-Modified-Since", mFetch.mSentLastModified.String());
		return request;
	}

	// Phases only move on (but for a redirect); each step restarts the clock.
	void Enter(TPhase phase)
	{
		if (phase > mPhase)
			mPhase = phase;
		// Read comes through here for each piece, so in BODY the clock measures the pause since
		// the last one: with mIdle at 30 s, a server sending something every 20 s does not trip
		// it.
		mPhaseTimer.start();
	}

	// The first reason is kept, since later ones tend to be its consequences. mFailed is set
	// before the abort, so a Read that still comes passes nothing to the sink; the abort finishes
	// the reply and thereby quits the loop.
	void Fail(const BString& why)
	{
		if (mFetch.mFailure.IsEmpty())
			mFetch.mFailure = why;
		mFailed = true;
		mReply->abort();
	}

	void Redirected(const QUrl& to)
	{
		if (to.scheme() != QLatin1String("https")) {
			mFetch.mInsecure = true;
			Fail("the server redirected to an address that is not https");
			return;
		}
		mPhase = CONNECT;
		mPhaseTimer.start();
		emit mReply->redirectAllowed();
	}

	void CertificateRefused(const QList<QSslError>& errors)
	{
		// Never ignored: the handshake fails and the reply ends with it.
		mFetch.mInsecure = true;
		if (!errors.isEmpty() && mFetch.mFailure.IsEmpty())
			mFetch.mFailure = CertificateFailure(errors.first());
	}

	// Gives 0 as long as no reply head has come, which Finish takes as "no HTTP answer".
	int Status() const
	{
		return mReply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
	}

	bool TooLarge(qint64 bytes) const
	{
		return mFetch.mLimits.mMaxBytes > 0 && bytes > mFetch.mLimits.mMaxBytes;
	}

	void FailTooLarge()
	{
		char text[96];
		snprintf(text, sizeof(text), "the list is larger than %lld MiB",
			static_cast<long long>(mFetch.mLimits.mMaxBytes / (1024 * 1024)));
		Fail(text);
	}

	// A plain body that says it is too large is not fetched at all; a packed
	// one is judged by what it unpacks to, as it comes.
	void Head()
	{
		Enter(BODY);
		const QVariant length = mReply->header(QNetworkRequest::ContentLengthHeader);
		if (!mFailed && Status() == 200 && length.isValid()
			&& mReply->rawHeader("Content-Encoding").isEmpty() && TooLarge(length.toLongLong()))
			FailTooLarge();
	}

	void Read()
	{
		Enter(BODY);
		while (!mFailed && mReply->bytesAvailable() > 0) {
			const QByteArray piece = mReply->read(PIECE);
			if (piece.isEmpty())
				return;
			// Only the body of the list itself goes to the sink; any other is
			// read and dropped, or its server would wait on the full buffer.
			if (Status() != 200)
				continue;
			mBytes += piece.size();
			if (TooLarge(mBytes)) {
				FailTooLarge();
				return;
			}
			if (!mSink(piece.constData(), static_cast<size_t>(piece.size()))) {
				mSinkRefused = true;
				Fail("");
			}
		}
	}

	void Poll()
	{
		if (mFetch.mGo && !mFetch.mGo()) {
			// Not through Fail, as a stop is no failure and leaves no text of its own.
			mStopped = true;
			mReply->abort();
			return;
		}
		const TLimits& limits = mFetch.mLimits;
		// Nanoseconds to microseconds, the unit of the limits. They are compared only at each
		// tick, so a limit of 30 s may take effect some 50 ms late.
		const bigtime_t phase = mPhaseTimer.nsecsElapsed() / 1000;
		if (limits.mTotal > 0 && mTotal.nsecsElapsed() / 1000 > limits.mTotal)
			Fail(SecondsText("the download took longer than", limits.mTotal));
		else if (mPhase == CONNECT && limits.mConnect > 0 && phase > limits.mConnect)
			Fail(SecondsText("no secure connection to the server within", limits.mConnect));
		else if (mPhase == ANSWER && limits.mAnswer > 0 && phase > limits.mAnswer)
			Fail(SecondsText("the server did not answer within", limits.mAnswer));
		else if (mPhase == BODY && limits.mIdle > 0 && phase > limits.mIdle)
			Fail(SecondsText("the server sent nothing for", limits.mIdle));
	}

	TResult Finish()
	{
		if (mStopped)
			return FETCH_STOPPED;
		BString& failure = mFetch.mFailure;
		if (mSinkRefused) {
			failure = "";
			return FETCH_FAILED;
		}
		if (mFailed)
			return FETCH_FAILED;
		const QNetworkReply::NetworkError error = mReply->error();
		const int status = Status();
		// "Not modified" says something only of a copy we asked about.
		const bool asked = !mFetch.mSentETag.IsEmpty() || !mFetch.mSentLastModified.IsEmpty();
		if (status == 304 && error == QNetworkReply::NoError && asked)
			return FETCH_NOT_MODIFIED;
		if (status == 304 && error == QNetworkReply::NoError) {
			failure = "the server answered 304 Not Modified to a plain request";
			return FETCH_FAILED;
		}
		if (status != 0 && status != 200) {
			const QByteArray reason
				= mReply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
			char text[160];
			snprintf(text, sizeof(text), "HTTP %d %.120s", status, reason.constData());
			failure = text;
			return FETCH_FAILED;
		}
		if (error != QNetworkReply::NoError) {
			if (error == QNetworkReply::SslHandshakeFailedError
				|| error == QNetworkReply::InsecureRedirectError)
				mFetch.mInsecure = true;
			// Qt's own words for a packed body end before their cause.
			const QString said = mReply->errorString();
			if (failure.IsEmpty() && said.startsWith(QLatin1String("Decompression failed")))
				failure = "the packed (gzip) body could not be unpacked: it unpacks to far more "
					"than it holds, or it is broken";
			if (failure.IsEmpty()) {
				const char* plain = NetworkFailure(error);
				failure = plain != nullptr ? BString(plain) : BString(said.toUtf8().constData());
			}
			return FETCH_FAILED;
		}
		mFetch.mETag = Validator(mReply->rawHeader("ETag"));
		mFetch.mLastModified = Validator(mReply->rawHeader("Last-Modified"));
		return FETCH_DONE;
	}

	CHttpsFetch& mFetch;
	// A reference only: the sink must outlive the run, which holds because the CRun lives inside
	// Run.
	const TSink& mSink;
	QNetworkReply* mReply = nullptr;
	TPhase mPhase = CONNECT;
	QElapsedTimer mPhaseTimer;
	QElapsedTimer mTotal;
	int64 mBytes = 0;
	bool mFailed = false;
	bool mStopped = false;
	bool mSinkRefused = false;
};

CHttpsFetch::CHttpsFetch(const char* url)
	: mUrl(url)
{
}

void CHttpsFetch::SetValidators(const char* etag, const char* lastModified)
{
	// Null counts as empty, and stored values pass the same filter as received ones; if both are
	// dropped, the request goes out as a plain one.
	mSentETag = Validator(QByteArray(etag != nullptr ? etag : ""));
	mSentLastModified = Validator(QByteArray(lastModified != nullptr ? lastModified : ""));
}

BString CHttpsFetch::HostOf(const char* url)
{
	return BString(QUrl(QString::fromUtf8(url)).host().toUtf8().constData());
}

CHttpsFetch::TResult CHttpsFetch::Run(const TSink& sink)
{
	mFailure = "";
	mInsecure = false;
	mETag = "";
	mLastModified = "";
	const QUrl url(QString::fromUtf8(mUrl.String()), QUrl::StrictMode);
	if (!url.isValid() || url.scheme() != QLatin1String("https") || url.host().isEmpty()) {
		mFailure = "the address is not an https address";
		return FETCH_FAILED;
	}
	if (QCoreApplication::instance() == nullptr) {
		mFailure = "the program has no event loop for the download";
		return FETCH_FAILED;
	}
	if (mGo && !mGo())
		return FETCH_STOPPED;
	CRun run(*this, sink);
	return run.Exec(url);
}
