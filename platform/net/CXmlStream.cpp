/*
 * Wraps Qt's pull parser so that a document can arrive in pieces of any length. AddData only
 * stores bytes; Next asks the reader for tokens, and when the reader runs dry it has Feed hand
 * over the next piece, or reports XML_NEED_DATA. The name, attributes and text are read from the
 * reader's current token, so they must be fetched before the next call of Next. The first error is
 * kept, and each later Next returns it again.
 */
#include "platform/net/CXmlStream.h"

#include <algorithm>

#include <QXmlStreamReader>

class CXmlStream::CState {
public:
	QXmlStreamReader mReader;
	// What has come and is not handed to the reader yet, from mPendingAt on.
	QByteArray mPending;
	qsizetype mPendingAt = 0;
};

namespace {

BString ToBString(QStringView text)
{
	const QByteArray utf8 = text.toUtf8();
	return BString(utf8.constData(), static_cast<int32>(utf8.size()));
}

}

CXmlStream::CXmlStream()
	: mState(std::make_unique<CState>())
{
	mState->mReader.setNamespaceProcessing(true);
	// Nothing of a DTD is ever taken; this is the second fence.
	mState->mReader.setEntityExpansionLimit(0);
}

CXmlStream::~CXmlStream() = default;

void CXmlStream::AddData(const char* data, size_t size)
{
	mState->mPending.append(data, static_cast<qsizetype>(size));
}

// The piece doubles what the reader holds of an unfinished token: 4096 bytes, 4096 more, then
// 8192, 16384 and so on, cut so that the sum stops at exactly MAX_TOKEN. A shorter rest waits
// until EndData, since handing it over early would make the pieces depend on how the bytes
// arrived.
bool CXmlStream::Feed()
{
	QByteArray& pending = mState->mPending;
	const size_t waiting = size_t(pending.size() - mState->mPendingAt);
	const size_t piece = std::min(std::max(PIECE, mSinceToken), MAX_TOKEN - mSinceToken);
	if (waiting == 0 || (waiting < piece && !mEnded))
		return false;
	const size_t given = std::min(piece, waiting);
	mState->mReader.addData(pending.mid(mState->mPendingAt, qsizetype(given)));
	mState->mPendingAt += qsizetype(given);
	mSinceToken += given;
	// Dropping the handed bytes only once they are half the buffer keeps the moving cheap. Of
	// 10000 bytes, the first 4096 stay in place; after 8192 the front goes and 1808 bytes move.
	if (mState->mPendingAt >= pending.size() / 2) {
		pending.remove(0, mState->mPendingAt);
		mState->mPendingAt = 0;
	}
	return true;
}

void CXmlStream::EndData()
{
	mEnded = true;
}

CXmlStream::TToken CXmlStream::Fail(const char* text)
{
	mError = text;
	return XML_ERROR;
}

CXmlStream::TToken CXmlStream::Next()
{
	if (!mError.IsEmpty())
		return XML_ERROR;
	QXmlStreamReader& reader = mState->mReader;
	for (;;) {
		// Asked again before it has more bytes, Qt's reader would only scan
		// its unfinished token once more.
		if (mStarved && !Feed()) {
			// Whatever may follow the root element, it has ended.
			if (mEnded && mRootEnded)
				return XML_DONE;
			if (mEnded)
				return Fail("the document ends too early");
			return XML_NEED_DATA;
		}
		mStarved = false;
		const QXmlStreamReader::TokenType token = reader.readNext();
		if (token != QXmlStreamReader::Invalid)
			mSinceToken = 0;
		switch (token) {
		case QXmlStreamReader::StartElement:
			mDepth++;
			return XML_START;
		case QXmlStreamReader::EndElement:
			// For <a><b/></a> the depth runs 1, 2, 1, 0, and the 0 marks the end of the root.
			if (--mDepth == 0)
				mRootEnded = true;
			return XML_END;
		case QXmlStreamReader::Characters:
			return XML_TEXT;
		case QXmlStreamReader::EndDocument:
			return XML_DONE;
		case QXmlStreamReader::DTD:
			return Fail("the document declares a document type");
		case QXmlStreamReader::EntityReference:
			return Fail("the document refers to an entity of its own");
		case QXmlStreamReader::Invalid:
			// A premature end is how Qt's reader asks for more bytes, and it can go on after
			// addData; any other error is final.
			if (reader.error() != QXmlStreamReader::PrematureEndOfDocumentError)
				return Fail(("the document is not well-formed XML (line "
					+ QByteArray::number(reader.lineNumber()) + ": "
					+ reader.errorString().toUtf8() + ")").constData());
			if (mSinceToken >= MAX_TOKEN)
				return Fail(("the document holds a comment, text or tag longer than "
					+ QByteArray::number(qulonglong(MAX_TOKEN >> 20)) + " MiB").constData());
			mStarved = true;
			break;
		// Comments and the like yield no token to the caller, but they have reset mSinceToken
		// above.
		default:
			break;
		}
	}
}

bool CXmlStream::IsElement(const char* namespaceUri, const char* name) const
{
	const QXmlStreamReader& reader = mState->mReader;
	return reader.name() == QLatin1String(name)
		&& reader.namespaceUri() == QLatin1String(namespaceUri);
}

BString CXmlStream::Attribute(const char* name) const
{
	for (const QXmlStreamAttribute& attribute : mState->mReader.attributes()) {
		// An attribute with a prefix, such as xml:lang, has a namespace and is passed over.
		if (attribute.namespaceUri().isEmpty() && attribute.name() == QLatin1String(name))
			return ToBString(attribute.value());
	}
	return BString();
}

BString CXmlStream::Text() const
{
	return ToBString(mState->mReader.text());
}
