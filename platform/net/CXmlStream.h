#pragma once
// An XML document read as its bytes arrive, one token at a time, without a
// tree of the whole. Only the predefined and character entities are taken: a
// document type declaration (and so any entity of its own) is an error, and
// nothing outside the document is ever loaded.
#include <memory>

#include "platform/support/BString.h"
#include "platform/support/SupportDefs.h"

class CXmlStream {
public:
	enum TToken {
		XML_NEED_DATA,	// every byte so far is read: add more, or end the data
		XML_START,		// an element begins: Name, Namespace, Attribute
		XML_END,		// an element ends: Name, Namespace
		XML_TEXT,		// character data (entities decoded, CDATA included): Text
		XML_DONE,		// the root element has ended
		XML_ERROR		// the document is broken: Error
	};

	CXmlStream();
	~CXmlStream();
	CXmlStream(const CXmlStream&) = delete;
	CXmlStream& operator=(const CXmlStream&) = delete;

	void AddData(const char* data, size_t size);
	// No more bytes will come: a document that stops short is an error.
	void EndData();

	// The next token; comments, processing instructions and the XML
	// declaration are passed over.
	TToken Next();

	// Whether the current element (start or end) has this name in this
	// namespace.
	bool IsElement(const char* namespaceUri, const char* name) const;
	// A plain (unqualified) attribute of the current start element, empty
	// when it has none of that name.
	BString Attribute(const char* name) const;
	// Of the current text token. Made only when asked for: most text between
	// elements is never looked at.
	BString Text() const;
	// What is wrong with the document, in plain words.
	const BString& Error() const { return mError; }

private:
	TToken Fail(const char* text);

	// Hands Qt's reader its next bytes once it has read all it was given;
	// false when they have not all come yet.
	bool Feed();

	class CState;
	std::unique_ptr<CState> mState;
	// Qt's reader judges the bytes by how they were handed to it (it checks
	// the encoding of the first piece only), so it is handed the document in
	// the same pieces however the bytes arrive, the next only once it has
	// read the last: the verdict depends on the document alone.
	static constexpr size_t PIECE = 4096;
	// It also scans an unfinished token again from its start each time it is
	// asked: each piece is as long as the bytes since the last token, so a
	// long token costs linear time, not quadratic.
	size_t mSinceToken = 0;
	// And it holds an unfinished token several times over (its bytes, and
	// its text twice in UTF-16): a longer one fails the document, so a
	// document's memory does not grow with it.
	static constexpr size_t MAX_TOKEN = 1024 * 1024;
	// The reader has read all it was given.
	bool mStarved = false;
	bool mEnded = false;
	int32 mDepth = 0;
	bool mRootEnded = false;
	BString mError;
};
