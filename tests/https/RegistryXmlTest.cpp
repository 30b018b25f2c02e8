// The rules that turn IANA's XML registry into a "mimetypes" text, fed as the
// bytes of a download arrive, and the documents they refuse.
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "registered/CRegistryXml.h"
#include "tests/common/RegistryDocument.h"

namespace {

// Feeds the document in pieces of the given size; the text, or the failure.
std::string Convert(const std::string& xml, size_t piece, std::string* failure = nullptr)
{
	CRegistryXml reader;
	bool fine = true;
	// Each step takes at most `piece` bytes and the last takes what is left: 10 bytes in pieces of
	// 4 go in as 4, 4 and 2. The size must be above 0 for a document that is not empty, or the
	// loop would not move on. An empty document gets no Add() at all, so Finish() alone judges it.
	for (size_t at = 0; fine && at < xml.size(); at += piece)
		fine = reader.Add(xml.data() + at, std::min(piece, xml.size() - at));
	// After a refused piece neither the loop nor this line calls the reader again, so Failure()
	// below tells of the step that refused.
	fine = fine && reader.Finish();
	if (failure != nullptr)
		*failure = reader.Failure().String();
	// The marker keeps a refusal apart from an accepted document with an empty text.
	return fine ? reader.Text().String() : "<refused>";
}

// The root is left open: a case adds its content and closes the root itself, or leaves it open on
// purpose.
const std::string ROOT_START
	= "<registry xmlns=\"http://www.iana.org/assignments\" id=\"media-types\">";

}

TEST(RegistryXml, EveryRuleInAnyPieces)
{
	const RegistryDocument doc = MakeRegistryDocument();
	// The whole document at once is the reference way; 7 bytes put the cuts at shifting places in
	// the tags, and single bytes cut every token longer than one byte.
	for (const size_t piece : {doc.mXml.size(), size_t(4096), size_t(7), size_t(1)}) {
		SCOPED_TRACE(piece);
		EXPECT_EQ(Convert(doc.mXml, piece), doc.mList);
	}
}

// The verdict on a document must not hang on where a download's pieces
// happen to end, also where something broken follows the registry.
// The longest token taken: a comment of 1 MiB, less what a piece may hold of
// its start.
TEST(RegistryXml, ATokenOfAMegabyteIsRead)
{
	const RegistryDocument doc = MakeRegistryDocument();
	std::string xml = doc.mXml;
	// The comment goes in after the first line, so that line stays at the very start. It holds
	// 1048576 - 8192 = 1040384 letters and 7 bytes of delimiters, which leaves it 8185 bytes short
	// of 1 MiB.
	xml.insert(xml.find('\n') + 1, "<!--" + std::string((1 << 20) - 8192, 'x') + "-->\n");
	// In pieces of 4096 bytes the letters alone fill 254 pieces, so the reader has to carry the
	// open comment over that many calls to Add().
	for (const size_t piece : {xml.size(), size_t(65536), size_t(4096)}) {
		SCOPED_TRACE(piece);
		std::string failure;
		EXPECT_EQ(Convert(xml, piece, &failure), doc.mList) << failure;
	}
}

TEST(RegistryXml, OneVerdictHoweverTheBytesCome)
{
	// The root is closed before the broken tag starts, and the text ends in a CR LF pair that
	// single bytes pull apart. The expected verdict is not spelled out: the pieces only have to
	// agree with the document read whole.
	const std::string xml = ROOT_START + "<registry id=\"o\"></registry></registry>\r <re d=\r\n";
	const std::string whole = Convert(xml, xml.size());
	for (const size_t piece : {size_t(5), size_t(3), size_t(1)}) {
		SCOPED_TRACE(piece);
		EXPECT_EQ(Convert(xml, piece), whole);
	}
}

TEST(RegistryXml, TheCountersMoveWhileTheBytesCome)
{
	const RegistryDocument doc = MakeRegistryDocument();
	std::atomic<int32> top{-1};
	std::atomic<int32> sub{-1};
	CRegistryXml reader(&top, &sub);
	// The zeros are stored after the constructor has run, so the counts below start from 0
	// whatever it left in the counters.
	top = 0;
	sub = 0;
	// The second call takes size - half, so an odd size loses nothing: 1001 bytes go in as 500 and
	// 501.
	const size_t half = doc.mXml.size() / 2;
	ASSERT_TRUE(reader.Add(doc.mXml.data(), half));
	// The middle of the document must lie within its first top-level type, with more than 10
	// subtypes before it. A change to the shared document that moves the middle breaks these
	// lines, though the reader may be right.
	EXPECT_EQ(top.load(), 1);
	EXPECT_GT(sub.load(), 10);
	EXPECT_LT(sub.load(), doc.mSubtypes);
	ASSERT_TRUE(reader.Add(doc.mXml.data() + half, doc.mXml.size() - half));
	ASSERT_TRUE(reader.Finish());
	EXPECT_EQ(top.load(), doc.mTypes);
	EXPECT_EQ(sub.load(), doc.mSubtypes);
}

std::string Repeated(const std::string& text, int times)
{
	std::string repeated;
	for (int i = 0; i < times; i++)
		repeated += text;
	return repeated;
}

TEST(RegistryXml, ForeignBrokenAndDangerousDocumentsAreRefused)
{
	const std::string whole = MakeRegistryDocument(0).mXml;
	struct Case {
		const char* what;
		std::string xml;
		const char* failure;
	};
	// The failure is a part of the message, not all of it. The three cases of 2 MiB never close
	// their root, so the length has to be reported ahead of "ends too early".
	const Case cases[] = {
		{"empty", "", "ends too early"},
		{"a web page", "<?xml version=\"1.0\"?><html><body/></html>", "not the IANA registry format"},
		{"another registry", "<registry xmlns=\"http://www.iana.org/assignments\" id=\"character-sets\">"
			"<registry id=\"text\"><record><name>plain</name></record></registry></registry>",
			"not the IANA registry format"},
		{"no namespace", "<registry id=\"media-types\"><registry id=\"text\"><record><name>plain"
			"</name></record></registry></registry>", "not the IANA registry format"},
		{"cut short", whole.substr(0, whole.size() / 2), "ends too early"},
		{"badly nested", ROOT_START + "<registry id=\"text\"><record></registry></record></registry>",
			"not well-formed"},
		{"an internal entity", "<?xml version=\"1.0\"?><!DOCTYPE registry [<!ENTITY a \"plain\">]>"
			+ ROOT_START + "<registry id=\"text\"><record><name>&a;</name></record></registry>"
			"</registry>", "declares a document type"},
		{"an external entity", "<?xml version=\"1.0\"?><!DOCTYPE registry [<!ENTITY e SYSTEM "
			"\"file:///etc/passwd\">]>" + ROOT_START + "<registry id=\"text\"><record><name>&e;"
			"</name></record></registry></registry>", "declares a document type"},
		{"an undeclared entity", ROOT_START + "<registry id=\"text\"><record><name>&plain;</name>"
			"</record></registry></registry>", "not well-formed"},
		{"no top-level type", ROOT_START + "<registry id=\"no type\"><record><name>plain</name>"
			"</record></registry></registry>", "holds no media types"},
		{"a sub-registry without a record", ROOT_START + "<registry id=\"text\"><record><name>plain"
			"</name></record></registry><registry id=\"image\"/></registry>",
			"not the IANA registry format"},
		// A truncated or foreign registry must not replace the list.
		{"four of the standard types", ROOT_START + "<registry id=\"application\">"
			"<record><name>zip</name></record></registry><registry id=\"audio\"><record><name>ogg"
			"</name></record></registry><registry id=\"image\"><record><name>png</name></record>"
			"</registry><registry id=\"text\"><record><name>plain</name></record></registry>"
			"</registry>", "not the IANA registry format (it lacks the top-level type \"font\")"},
		{"a deep nesting with no record", ROOT_START + "<registry id=\"application\">"
			+ Repeated("<a>", 10000) + Repeated("</a>", 10000) + "</registry></registry>",
			"not the IANA registry format"},
		{"two roots", ROOT_START + "<registry id=\"text\"><record><name>plain</name></record>"
			"</registry></registry><registry/>", "not well-formed"},
		// Qt's reader holds a token several times over while it comes.
		{"a comment of 2 MiB", ROOT_START + "<!--" + std::string(2 << 20, 'x') + "-->",
			"holds a comment, text or tag longer than 1 MiB"},
		{"a text of 2 MiB", ROOT_START + "<registry id=\"text\"><note>" + std::string(2 << 20, 'x'),
			"holds a comment, text or tag longer than 1 MiB"},
		{"an attribute of 2 MiB", ROOT_START + "<registry id=\"" + std::string(2 << 20, 'x'),
			"holds a comment, text or tag longer than 1 MiB"},
	};
	for (const Case& test : cases) {
		SCOPED_TRACE(test.what);
		// In pieces of 1 MiB the short documents arrive whole, while 3 bytes split their tags. The
		// cases of 2 MiB would take about 700000 calls at 3 bytes, but Convert() stops at the
		// first refusal.
		for (const size_t piece : {size_t(1 << 20), size_t(3)}) {
			std::string failure;
			EXPECT_EQ(Convert(test.xml, piece, &failure), "<refused>");
			EXPECT_NE(failure.find(test.failure), std::string::npos) << failure;
		}
	}
}
