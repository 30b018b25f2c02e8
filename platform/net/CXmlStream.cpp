#include "platform/net/CXmlStream.h"

#include <QXmlStreamReader>

class CXmlStream::CState {
public:
	QXmlStreamReader mReader;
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
	mState->mReader.addData(QByteArray(data, static_cast<qsizetype>(size)));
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
		switch (reader.readNext()) {
		case QXmlStreamReader::StartElement:
			mName = ToBString(reader.name());
			mNamespace = ToBString(reader.namespaceUri());
			return XML_START;
		case QXmlStreamReader::EndElement:
			mName = ToBString(reader.name());
			mNamespace = ToBString(reader.namespaceUri());
			return XML_END;
		case QXmlStreamReader::Characters:
			mText = ToBString(reader.text());
			return XML_TEXT;
		case QXmlStreamReader::EndDocument:
			return XML_DONE;
		case QXmlStreamReader::DTD:
			return Fail("it declares a document type");
		case QXmlStreamReader::EntityReference:
			return Fail("it refers to an entity of its own");
		case QXmlStreamReader::Invalid:
			if (reader.error() != QXmlStreamReader::PrematureEndOfDocumentError)
				return Fail(("it is not well-formed XML (line "
					+ QByteArray::number(reader.lineNumber()) + ": "
					+ reader.errorString().toUtf8() + ")").constData());
			if (mEnded)
				return Fail("it ends too early");
			return XML_NEED_DATA;
		default:
			break;
		}
	}
}

BString CXmlStream::Attribute(const char* name) const
{
	for (const QXmlStreamAttribute& attribute : mState->mReader.attributes()) {
		if (attribute.namespaceUri().isEmpty() && attribute.name() == QLatin1String(name))
			return ToBString(attribute.value());
	}
	return BString();
}
