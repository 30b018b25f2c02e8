// The registered type list: its line format, its two sources and the validity
// check, on real files in a temporary folder and on the compiled-in preset.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <random>
#include <string>

#include "registry/CMediaType.h"
#include "registry/CMediaTypeList.h"

namespace {

// The whole list as one line of text: "top/ date: sub date, sub date; ...".
std::string Dump(const CMediaTypeList& list)
{
	// MediaType(true) already ends in the slash, so Dump adds none. Both loops end at the null
	// that an index past the last entry gives.
	std::string dump;
	for (long i = 0; const CMediaType* type = list.MediaTypeListAt(i); i++) {
		dump += std::string(type->MediaType(true)) + " " + type->Date() + ":";
		for (long j = 0; type->SubTypeAt(j, true) != nullptr; j++)
			dump += std::string(j == 0 ? " " : ", ") + type->SubTypeAt(j, true) + " "
				+ type->SubDateAt(j);
		dump += ";";
	}
	return dump;
}

// Reads the compiled-in list as raw bytes. The copy is made with an explicit size because a NUL
// byte would otherwise end it early.
std::string PresetData()
{
	QFile file(":/typewarden/STmt/0");
	EXPECT_TRUE(file.open(QIODevice::ReadOnly));
	const QByteArray data = file.readAll();
	return std::string(data.constData(), static_cast<size_t>(data.size()));
}

void LoadPreset(CMediaTypeList& list)
{
	const std::string data = PresetData();
	list.LoadPreset(data.data(), data.size());
}

// The list in the file format that the update writes.
std::string FileText(const CMediaTypeList& list)
{
	// Drops the slash that MediaType(true) carries, so "text/" with its date 2000-08-14 becomes
	// the header "### text|2000-08-14".
	std::string text;
	for (long i = 0; const CMediaType* type = list.MediaTypeListAt(i); i++) {
		const std::string name = type->MediaType(true);
		text += "### " + name.substr(0, name.size() - 1) + "|" + type->Date() + "\n";
		// Stored descending, written ascending as the server lists them.
		for (long j = type->CountSubTypes() - 1; j >= 0; j--)
			text += std::string(type->SubTypeAt(j, true)) + "|" + type->SubDateAt(j) + "\n";
	}
	return text;
}

// Gives a test its own temporary folder. Write reuses one path in it, so a second call replaces
// the content of the first.
class RegistryFile : public testing::Test {
protected:
	std::string Write(const std::string& content)
	{
		const std::string path = mDir.filePath("mimetypes").toStdString();
		// Binary mode and a counted write put CR, LF and NUL bytes into the file unchanged, which
		// the line tests depend on.
		FILE* file = fopen(path.c_str(), "wb");
		EXPECT_NE(file, nullptr);
		fwrite(content.data(), 1, content.size(), file);
		fclose(file);
		return path;
	}

	std::string Load(const std::string& content)
	{
		// A fresh list per call keeps one case's types out of the next case's dump.
		CMediaTypeList list;
		EXPECT_TRUE(list.LoadFile(Write(content).c_str()));
		return Dump(list);
	}

	QTemporaryDir mDir;
};

}

TEST(MediaType, TopLevelLines)
{
	const struct {
		const char* text;
		const char* name;	// nullptr: rejected
		const char* date;
	} cases[] = {
		{"application|2000-09-11", "application/", "2000-09-11"},
		{"text", "text/", "???\?-?\?-??"},
		{"text|", "text/", ""},
		{"Text|1|2", nullptr, nullptr},	// the name "Text|1" is split off at the last "|"
		{"|2000-01-01", nullptr, nullptr},	// a "|" at the first byte stays in the name
		{"", nullptr, nullptr},
		{"te xt|2000", nullptr, nullptr},
		{"image/", nullptr, nullptr},
		{"x-foo|2000-01-01", "x-foo/", "2000-01-01"},
		{"text|2000-08-14\r", "text/", "2000-08-14\r"},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.text);
		CMediaTypeList list;
		CMediaType* type = list.AddMediaType(c.text);
		if (c.name == nullptr) {
			// A rejected line must leave no trace: the call returns null and the list is still
			// empty.
			EXPECT_EQ(type, nullptr);
			EXPECT_EQ(list.MediaTypeListAt(0), nullptr);
			continue;
		}
		ASSERT_NE(type, nullptr);
		EXPECT_EQ(list.MediaTypeListAt(0), type);
		EXPECT_STREQ(type->MediaType(true), c.name);
		// The length counts the added slash, so "text" gives 5.
		EXPECT_EQ(type->MediaTypeLen(), static_cast<long>(strlen(c.name)));
		EXPECT_STREQ(type->Date(), c.date);
	}
}

TEST(MediaType, SubTypesSortDescendingAndKeepCase)
{
	BString name("application");
	BString date("2000-09-11");
	CMediaType type(&name, &date);
	// The name was given without a slash and gets one. Further down "TEXT/" already has its slash
	// and must not get a second.
	EXPECT_STREQ(type.MediaType(false), "application/");
	EXPECT_TRUE(type.Add("activemessage|1994-10-19"));
	EXPECT_TRUE(type.Add("EDI-Consent|1998-05-05"));
	EXPECT_TRUE(type.Add("zip|1994-10-19"));
	EXPECT_FALSE(type.Add("bad name|1994-10-19"));
	EXPECT_FALSE(type.Add(""));
	// The order goes by byte value, downwards: "z" is 122, "a" is 97 and "E" is 69, so capitals
	// come after small letters.
	const char* held[] = {"zip", "activemessage", "EDI-Consent"};
	for (long i = 0; i < 3; i++)
		EXPECT_STREQ(type.SubTypeAt(i, true), held[i]);
	// The caseless form sits at the same index as the exact one, so the date at index 2 belongs to
	// both.
	EXPECT_STREQ(type.SubTypeAt(2, false), "edi-consent");
	EXPECT_STREQ(type.SubDateAt(2), "1998-05-05");
	for (long index : {3L, -1L, 1000L}) {
		EXPECT_EQ(type.SubTypeAt(index, true), nullptr);
		EXPECT_EQ(type.SubDateAt(index), nullptr);
	}

	// Appended without sorting, the names are still found.
	CMediaType unsorted(&name, &date);
	// Append takes the lines in the order given, here b, C, a, which is not sorted. The second
	// argument of HasSubType asks for an exact match of case, so "c" is found only without it.
	for (const char* line : {"b|1", "C|1", "a|1"})
		EXPECT_TRUE(unsorted.Append(line));
	EXPECT_TRUE(unsorted.HasSubType("C", true));
	EXPECT_TRUE(unsorted.HasSubType("c", false));
	EXPECT_FALSE(unsorted.HasSubType("c", true));
	// Sorting gives b, a, C (98, 97, 67). The same three lookups must then answer as they did
	// before.
	unsorted.Sort();
	EXPECT_STREQ(unsorted.SubTypeAt(0, true), "b");
	EXPECT_TRUE(unsorted.HasSubType("C", true));
	EXPECT_TRUE(unsorted.HasSubType("c", false));
	EXPECT_FALSE(unsorted.HasSubType("c", true));

	BString upper("TEXT/");
	CMediaType slashed(&upper, &date);
	EXPECT_STREQ(slashed.MediaType(true), "TEXT/");
	EXPECT_STREQ(slashed.MediaType(false), "text/");
	EXPECT_EQ(slashed.MediaTypeLen(), 5);
}

TEST_F(RegistryFile, LineRule)
{
	// Subtype lines belong to the last header. Those before the first header or after a rejected
	// one are dropped, as "foo|1" is after an empty header. A header needs three hashes and a
	// space, a repeated one opens a second entry, and a CR stays in the date.
	const struct {
		std::string content;
		std::string dump;
	} cases[] = {
		{"### text|2000-08-14\n", "text/ 2000-08-14:;"},
		{"plain|1999\n### text|2000\nplain|1999-07-30\n", "text/ 2000: plain 1999-07-30;"},
		{"### \nfoo|1\n### bad name\nbar|1\n### text|2\nplain|3\n", "text/ 2: plain 3;"},
		{"### text|2000\r\nplain|1999\r\n", "text/ 2000\r: plain 1999\r;"},
		{"### text|2000\nplain|1999-07-30", "text/ 2000: plain 1999-07-30;"},
		{"### text|1\nhtml|2\n### text|3\nplain|4\n", "text/ 1: html 2;text/ 3: plain 4;"},
		{"## text|1\n###text|1\n", ""},
		{"### text|1\n\n|\nplain\n", "text/ 1: plain ???\?-?\?-??;"},
		// A NUL ends the line's text where it stands.
		{std::string("### text|1\npl\0ain|2\n", 21), "text/ 1: pl ???\?-?\?-??;"},
		{"", ""},
	};
	for (const auto& c : cases) {
		SCOPED_TRACE(c.content);
		EXPECT_EQ(Load(c.content), c.dump);
	}
}

TEST_F(RegistryFile, LongLinesComeInPieces)
{
	// 2047 bytes per piece, the LF counted: the first piece is too long to be
	// a name, the rest is a line of its own.
	const std::string longLine = std::string(2047, 'a') + "plain|1999\n";
	// The 2047 letters fill the first piece without an LF, so "plain|1999" is read as the next
	// line.
	EXPECT_EQ(Load("### text|1\n" + longLine), "text/ 1: plain 1999;");
	// Here 2046 letters and the LF make exactly one piece, so the next line starts clean at
	// "html".
	const std::string exact = std::string(2046, 'b') + "\nhtml|2\n";
	EXPECT_EQ(Load("### text|1\n" + exact), "text/ 1: html 2;");
}

TEST_F(RegistryFile, MissingFileKeepsTheList)
{
	CMediaTypeList list;
	list.AddMediaType("text|1");
	EXPECT_FALSE(list.LoadFile(mDir.filePath("none").toStdString().c_str()));
	// Neither is a folder or a pipe in the file's place.
	EXPECT_FALSE(list.LoadFile(mDir.path().toStdString().c_str()));
	// Opening a pipe for reading normally blocks until there is a writer, so a load that waited
	// for one would hang here.
	const std::string pipe = mDir.filePath("pipe").toStdString();
	ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
	EXPECT_FALSE(list.LoadFile(pipe.c_str()));
	EXPECT_EQ(Dump(list), "text/ 1:;");
	// An existing empty file empties it.
	EXPECT_TRUE(list.LoadFile(Write("").c_str()));
	EXPECT_EQ(Dump(list), "");
}

TEST_F(RegistryFile, RoundTripOfThePreset)
{
	CMediaTypeList preset;
	LoadPreset(preset);
	const std::string text = FileText(preset);
	CMediaTypeList loaded;
	ASSERT_TRUE(loaded.LoadFile(Write(text).c_str()));
	// Dump compares what was stored and in which order; FileText then checks that writing the
	// loaded list gives the same bytes again.
	EXPECT_EQ(Dump(loaded), Dump(preset));
	EXPECT_EQ(FileText(loaded), text);
}

TEST_F(RegistryFile, GarbageNeverCrashes)
{
	// The fixed seed makes a failing round come back on the next run.
	std::mt19937 random(20261222);
	std::string preset = PresetData();
	const std::string alphabet = "### |/\n\r\0abcXYZ-.+x09\xff\x80";
	// One list takes all the rounds, so a load also meets whatever the round before left behind.
	CMediaTypeList list;
	for (int round = 0; round < 3000; round++) {
		std::string bytes;
		if (round % 2 == 0) {
			// A truncated preset, with a few bytes changed.
			bytes = preset.substr(0, random() % preset.size());
			// The cut may leave nothing, and the check for empty keeps the modulo from dividing by
			// zero.
			for (int i = 0; i < 4 && !bytes.empty(); i++)
				bytes[random() % bytes.size()] = static_cast<char>(random());
		} else {
			const size_t length = random() % 600;
			for (size_t i = 0; i < length; i++)
				bytes += alphabet[random() % alphabet.size()];
		}
		if (round % 10 == 0)
			ASSERT_TRUE(list.LoadFile(Write(bytes).c_str()));
		else
			list.LoadPreset(bytes.data(), bytes.size());
		// Whatever was read is well formed and checkable.
		for (long i = 0; const CMediaType* type = list.MediaTypeListAt(i); i++) {
			// The slash has to go before the check, since "text" is valid as a bare top-level name
			// but "text/" is malformed.
			std::string name = type->MediaType(true);
			ASSERT_EQ(list.IsInvalid(name.substr(0, name.size() - 1).c_str(), false), 0);
		}
		// The answer is ignored because garbage may give any; the call only has to return.
		list.IsInvalid(bytes.c_str(), false);
	}
}

TEST(Registry, PresetFigures)
{
	CMediaTypeList list;
	LoadPreset(list);
	long top = 0;
	long sub = 0;
	// The loop leaves top at the first index without an entry, which is the number of top-level
	// types.
	for (; const CMediaType* type = list.MediaTypeListAt(top); top++)
		sub += type->CountSubTypes();
	EXPECT_EQ(top, 8);
	EXPECT_EQ(sub, 354);
	EXPECT_STREQ(list.MediaTypeListAt(0)->MediaType(true), "application/");
	EXPECT_STREQ(list.MediaTypeListAt(7)->Date(), "2000-06-22");
	EXPECT_EQ(list.MediaTypeListAt(8), nullptr);
	EXPECT_EQ(list.MediaTypeListAt(-1), nullptr);
}

TEST(Registry, ValidityCheck)
{
	CMediaTypeList list;
	LoadPreset(list);
	const std::string longName(300, 'a');
	const std::string longType = "image/" + std::string(10000, 'x');
	// The results are 0 for accepted, 1 for a known top level with an unknown subtype, 2 for
	// malformed text and 3 for an unknown top level. Exact matching covers the top level too, so
	// "IMAGE/JPEG" goes from 0 to 3, but "application/edi-consent" only from 0 to 1.
	// "image/x-portable" passes while "x-foo/bar" gives 3.
	const struct {
		std::string type;
		int caseless;
		int exact;
	} cases[] = {
		{"image/jpeg", 0, 0},
		{"IMAGE/JPEG", 0, 3},
		{"image/jpg", 1, 1},
		{"image", 0, 0},
		{"IMAGE", 0, 3},
		{"imagex", 3, 3},
		{"imag", 3, 3},
		{"image/x-portable", 0, 0},
		{"image/X-portable", 0, 1},
		{"image/x-", 0, 0},
		{"application/EDI-Consent", 0, 0},
		{"application/edi-consent", 0, 1},
		{"application/vnd.ms-excel", 0, 0},
		{"foo/bar", 3, 3},
		{"x-foo/bar", 3, 3},
		{"", 2, 2},
		{"image/", 2, 2},
		{"/jpeg", 2, 2},
		{"image/jpeg/x", 2, 2},
		{"image/jpeg; q=1", 2, 2},
		{"image /jpeg", 2, 2},
		{"image/jp\teg", 2, 2},
		{"<file type missing>", 2, 2},
		{longName, 2, 2},
		{longType, 2, 2},
		{"video/vnd.vivo", 0, 0},
		{"text/xml", 0, 0},
		{"model/vrml", 0, 0},
	};
	for (const auto& c : cases) {
		// The trace is cut to 40 characters, as one of the types is over 10000 long.
		SCOPED_TRACE(c.type.substr(0, 40));
		EXPECT_EQ(list.IsInvalid(c.type.c_str(), false), c.caseless);
		EXPECT_EQ(list.IsInvalid(c.type.c_str(), true), c.exact);
	}
}

TEST(Registry, EveryPresetTypeIsValidAndNoNearMiss)
{
	CMediaTypeList list;
	LoadPreset(list);
	for (long i = 0; const CMediaType* type = list.MediaTypeListAt(i); i++) {
		for (long j = 0; const char* name = type->SubTypeAt(j, true); j++) {
			const std::string exact = std::string(type->MediaType(true)) + name;
			std::string upper = exact;
			// The cast matters because toupper is undefined for a negative char.
			for (char& c : upper)
				c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
			SCOPED_TRACE(exact);
			EXPECT_EQ(list.IsInvalid(exact.c_str(), true), 0);
			// One letter too many must give 1, not 0: a listed name that is merely a prefix does
			// not count as a match.
			EXPECT_EQ(list.IsInvalid((exact + "a").c_str(), true), 1);
			// One byte short: registered only if the list holds that name too.
			const std::string shorter(name, strlen(name) - 1);
			// Compares the names directly instead of asking HasSubType, so the expected value does
			// not rest on the lookup code. A subtype of one letter would leave only "top/", which
			// is malformed and gives 2.
			bool registered = false;
			for (long k = 0; type->SubTypeAt(k, true) != nullptr; k++)
				registered = registered || shorter == type->SubTypeAt(k, true);
			EXPECT_EQ(list.IsInvalid(exact.substr(0, exact.size() - 1).c_str(), true),
				registered ? 0 : shorter.empty() ? 2 : 1);
			EXPECT_EQ(list.IsInvalid(upper.c_str(), false), 0);
			// A digit has no case, so the longer name stays a miss in the caseless check as well.
			EXPECT_EQ(list.IsInvalid((upper + "0").c_str(), false), 1);
		}
	}
}

TEST(Registry, ValidityCheckOfSmallLists)
{
	CMediaTypeList empty;
	// With no types at all, well-formed names give 3, yet "a b" still gives 2: the syntax is
	// judged whatever the list holds.
	for (const char* type : {"image/jpeg", "text", "a/b"})
		EXPECT_EQ(empty.IsInvalid(type, false), 3) << type;
	EXPECT_EQ(empty.IsInvalid("a b", false), 2);

	// Only the first of two "text" entries is searched.
	const char data[] = "### text|1\0plain|1\0### text|2\0html|2\0";
	CMediaTypeList twice;
	// In this format a NUL ends each line. Taking one off the size drops only the NUL that the
	// compiler adds and keeps the one that ends "html|2".
	twice.LoadPreset(data, sizeof(data) - 1);
	EXPECT_EQ(twice.IsInvalid("text/plain", false), 0);
	// "html" stands under the second "text" entry, so the result is 1, as for an unknown subtype.
	EXPECT_EQ(twice.IsInvalid("text/html", false), 1);
	EXPECT_EQ(twice.IsInvalid("TEXT/PLAIN", false), 0);
}
