#pragma once
// IANA's media-types registry in XML, turned into the text of a "mimetypes"
// file as its bytes arrive: one "### TOP|DATE" line per top-level
// sub-registry, in document order, followed by a "SUB|DATE" line per record.
#include <atomic>
#include <memory>
#include <vector>

#include "platform/support/BString.h"
#include "platform/support/SupportDefs.h"

class CXmlStream;

class CRegistryXml {
public:
	// The counters, when given, count the types found while the bytes come.
	CRegistryXml(std::atomic<int32>* foundTop = nullptr, std::atomic<int32>* foundSub = nullptr);
	~CRegistryXml();
	CRegistryXml(const CRegistryXml&) = delete;
	CRegistryXml& operator=(const CRegistryXml&) = delete;

	// False as soon as the document is known to be broken or foreign.
	bool Add(const char* data, size_t size);
	// The bytes are all there: whether they made a whole registry that holds
	// every standard top-level type.
	bool Finish();

	// The "mimetypes" text, complete once Finish said true.
	const BString& Text() const { return mText; }
	// Why the document was refused, in plain words.
	const BString& Failure() const { return mFailure; }

private:
	// Where in the document we are: the element path that matters.
	enum TPlace { OUTSIDE, IN_ROOT, IN_TYPE, IN_RECORD, IN_NAME, IN_TEMPLATE, DONE };

	// Reads every token the bytes so far hold.
	bool Parse();
	bool Start();
	// False when what ends makes the document no registry.
	bool End();
	void Characters();
	bool Fail(const char* why);

	void StartType();
	bool EndType();
	void StartRecord();
	void EndRecord();
	// The subtype a record names, or empty.
	BString RecordSubtype() const;

	std::unique_ptr<CXmlStream> mXml;
	std::atomic<int32>* mFoundTop;
	std::atomic<int32>* mFoundSub;
	TPlace mPlace = OUTSIDE;
	// Elements we are inside of that do not matter, below mPlace.
	int32 mIgnored = 0;
	bool mTypeValid = false;
	// The records met in the type's sub-registry.
	int32 mTypeRecords = 0;
	BString mTypeName;
	BString mTypeNewest;
	// Where the type's lines begin in mText: its "###" line goes there once
	// its newest date is known (the lines are not held twice).
	int32 mTypeStart = 0;
	BString mRecordDate;
	BString mRecordName;
	BString mRecordTemplate;
	bool mHasTemplate = false;
	int32 mTypes = 0;
	BString mText;
	BString mFailure;
};
