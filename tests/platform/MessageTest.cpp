/*
 * Checks how a message stores typed fields, flattens them to bytes and reads them back. Most
 * comparisons go through the flattened form, as equal bytes stand for equal fields in equal order.
 * One test pins the exact layout, and the builders further down write that layout by hand so that
 * single parts of it can be made wrong. Reading must either succeed as a whole or leave the target
 * as it was, which is why the targets hold known fields before bad input is tried.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "platform/app/BMessage.h"
#include "platform/support/BMallocIO.h"

namespace {

std::string Flat(const BMessage& message)
{
	// The buffer has exactly the announced size, so FlattenedSize and Flatten have to agree.
	std::string bytes(static_cast<size_t>(message.FlattenedSize()), '\0');
	EXPECT_EQ(message.Flatten(bytes.data(), static_cast<ssize_t>(bytes.size())), B_OK);
	return bytes;
}

// A message with one field of every type the format knows.
BMessage Sample()
{
	BMessage message('pref');
	message.AddString("Conversion From Type", "text/x-a");
	// An empty value between two others shows that it keeps its place and is not dropped.
	message.AddString("Conversion From Type", "");
	message.AddString("Conversion From Type", "image/x-c");
	message.AddInt32("WIN:Main: Selected Tab", -2);
	message.AddBool("TAB:Illegal: Auto-Identify", true);
	message.AddRect("WIN:Main: Frame", BRect(30, 30.5f, 530, 450));
	message.AddPoint("point", BPoint(-1, 2));
	message.AddFloat("float", 0.25f);
	message.AddDouble("double", 1e300);
	message.AddInt8("int8", -8);
	message.AddInt16("int16", -16);
	message.AddInt64("int64", -(1LL << 40));
	entry_ref ref("/tmp/a file");
	message.AddRef("refs", &ref);
	// The zero in the middle shows that raw data goes by its size and does not end at a NUL.
	const char raw[] = {1, 0, 2};
	message.AddData("raw", B_RAW_TYPE, raw, sizeof(raw));
	message.AddData("text/plain", B_MIME_TYPE, "no NUL", 6);
	BMessage inner('innr');
	inner.AddString("types", "text/plain");
	message.AddMessage("inner", &inner);
	return message;
}

}  // namespace

TEST(BMessage, FieldsKeepTypesAndValueOrder)
{
	BMessage message('test');
	EXPECT_TRUE(message.IsEmpty());
	EXPECT_EQ(message.AddString("types", "a/b"), B_OK);
	EXPECT_EQ(message.AddString("types", BString("c/d")), B_OK);
	EXPECT_EQ(message.AddInt32("types", 1), B_BAD_TYPE) << "a field keeps one type";
	EXPECT_EQ(message.AddInt32("n", 5), B_OK);

	const char* text = nullptr;
	EXPECT_EQ(message.FindString("types", 1, &text), B_OK);
	EXPECT_STREQ(text, "c/d");
	BString first;
	EXPECT_EQ(message.FindString("types", &first), B_OK);
	EXPECT_STREQ(first.String(), "a/b");
	// The name exists and has only values 0 and 1, so the index is at fault; an unknown name gives
	// B_NAME_NOT_FOUND instead.
	EXPECT_EQ(message.FindString("types", 2, &text), B_BAD_INDEX);
	EXPECT_EQ(message.FindString("missing", &text), B_NAME_NOT_FOUND);
	int32 number = 0;
	EXPECT_EQ(message.FindInt32("types", &number), B_BAD_TYPE);
	EXPECT_TRUE(message.HasString("types", 1));
	EXPECT_FALSE(message.HasString("types", 2));
	EXPECT_FALSE(message.HasBool("n"));

	type_code type = 0;
	int32 count = 0;
	EXPECT_EQ(message.GetInfo("types", &type, &count), B_OK);
	EXPECT_EQ(type, B_STRING_TYPE);
	EXPECT_EQ(count, 2);
	const char* name = nullptr;
	// The index counts only fields of the wanted type, so index 0 finds the second field added.
	EXPECT_EQ(message.GetInfo(B_INT32_TYPE, 0, &name, &type, &count), B_OK);
	EXPECT_STREQ(name, "n");
	EXPECT_EQ(message.CountNames(), 2);
	EXPECT_EQ(message.CountNames(B_STRING_TYPE), 1);

	EXPECT_EQ(message.ReplaceString("types", 1, "e/f"), B_OK);
	EXPECT_EQ(message.FindString("types", 1, &text), B_OK);
	EXPECT_STREQ(text, "e/f");
	EXPECT_EQ(message.ReplaceInt32("n", 1, 6), B_BAD_INDEX);
	// Removing value 0 moves the later values down, so the former value 1 is found next without an
	// index.
	EXPECT_EQ(message.RemoveData("types", 0), B_OK);
	EXPECT_EQ(message.FindString("types", &text), B_OK);
	EXPECT_STREQ(text, "e/f");
	EXPECT_EQ(message.RemoveName("types"), B_OK);
	EXPECT_EQ(message.RemoveName("types"), B_NAME_NOT_FOUND);
	EXPECT_EQ(message.MakeEmpty(), B_OK);
	EXPECT_TRUE(message.IsEmpty());
	// Emptying removes the fields but keeps the message's code.
	EXPECT_EQ(message.what, 'test');
}

TEST(BMessage, FlatLayoutIsLittleEndianWithMagicVersionAndSize)
{
	BMessage message('pref');
	message.AddInt32("n", 7);
	// The header takes 20 bytes: magic, version, whole size, code and field count. The field adds
	// 4 for its type, 4 and 1 for its name, 4 for the value count, 4 for the value's length and 4
	// for the value, which makes 41. The codes appear reversed because the lowest byte comes
	// first.
	const unsigned char expected[] = {'T', 'W', 'M', 'G', 1, 0, 0, 0, 41, 0, 0, 0, 'f', 'e', 'r',
		'p', 1, 0, 0, 0, 'G', 'N', 'O', 'L', 1, 0, 0, 0, 'n', 1, 0, 0, 0, 4, 0, 0, 0, 7, 0, 0, 0};
	EXPECT_EQ(Flat(message), std::string(reinterpret_cast<const char*>(expected), sizeof(expected)));
}

TEST(BMessage, RoundTripKeepsEverythingAndIgnoresWhatFollows)
{
	BMessage original = Sample();
	int anchor = 0;
	original.AddPointer("pointer", &anchor);
	// Taken while the pointer field is still there; its size must match what the stream reader
	// consumes.
	std::string flat = Flat(original);
	BMallocIO stream;
	ASSERT_EQ(original.Flatten(&stream), B_OK);
	stream.Write("left over from a longer file", 28);
	stream.Seek(0, SEEK_SET);

	BMessage copy;
	ASSERT_EQ(copy.Unflatten(&stream), B_OK);
	EXPECT_EQ(stream.Position(), static_cast<off_t>(flat.size())) << "reads only the message";
	EXPECT_EQ(copy.what, 'pref');
	EXPECT_FALSE(copy.HasPointer("pointer")) << "pointers stay inside the process";
	// The copy never had this field, so the original must lose it before the two can be compared
	// byte for byte.
	original.RemoveName("pointer");
	EXPECT_EQ(Flat(copy), Flat(original));

	const char* text;
	EXPECT_EQ(copy.FindString("Conversion From Type", 2, &text), B_OK);
	EXPECT_STREQ(text, "image/x-c");
	EXPECT_EQ(copy.FindString("Conversion From Type", 1, &text), B_OK);
	EXPECT_STREQ(text, "");
	BRect frame;
	EXPECT_EQ(copy.FindRect("WIN:Main: Frame", &frame), B_OK);
	EXPECT_EQ(frame, BRect(30, 30.5f, 530, 450));
	bool flag = false;
	EXPECT_EQ(copy.FindBool("TAB:Illegal: Auto-Identify", &flag), B_OK);
	EXPECT_TRUE(flag);
	int64 big = 0;
	EXPECT_EQ(copy.FindInt64("int64", &big), B_OK);
	EXPECT_EQ(big, -(1LL << 40));
	entry_ref ref;
	EXPECT_EQ(copy.FindRef("refs", &ref), B_OK);
	EXPECT_STREQ(ref.Path(), "/tmp/a file");
	EXPECT_STREQ(ref.Name(), "a file");
	const void* clip = nullptr;
	ssize_t clipSize = 0;
	EXPECT_EQ(copy.FindData("text/plain", B_MIME_TYPE, &clip, &clipSize), B_OK);
	EXPECT_EQ(std::string(static_cast<const char*>(clip), static_cast<size_t>(clipSize)), "no NUL");
	BMessage inner;
	EXPECT_EQ(copy.FindMessage("inner", &inner), B_OK);
	EXPECT_EQ(inner.what, 'innr');
	EXPECT_STREQ(inner.GetString("types", ""), "text/plain");
}

namespace {

void PutUint32(std::string& out, uint32 value)
{
	// The lowest byte goes first whatever the machine's own order: 41 becomes 41, 0, 0, 0.
	for (int i = 0; i < 4; i++)
		out += static_cast<char>((value >> (8 * i)) & 0xff);
}

// A flattened message with one field, its recorded size filled in.
std::string OneField(type_code type, const std::string& name, std::vector<std::string> values,
	uint32 valueCountOverride = 0)
{
	std::string flat = "TWMG";
	PutUint32(flat, 1);
	// Holds the place of the whole size, which is known only once everything has been appended.
	PutUint32(flat, 0);
	PutUint32(flat, 'evil');
	PutUint32(flat, 1);
	PutUint32(flat, type);
	PutUint32(flat, static_cast<uint32>(name.size()));
	flat += name;
	// An override of 0 means the true count, so a count of zero is made by passing no values.
	PutUint32(flat, valueCountOverride != 0 ? valueCountOverride : static_cast<uint32>(values.size()));
	for (const std::string& value : values) {
		PutUint32(flat, static_cast<uint32>(value.size()));
		flat += value;
	}
	std::string size;
	PutUint32(size, static_cast<uint32>(flat.size()));
	// The size stands at offset 8, behind the four bytes of magic and four of version.
	flat.replace(8, 4, size);
	return flat;
}

// Takes the bytes by value, so the caller's sound message can serve for many cases. The offsets
// used are 4 for the version, 8 for the size, 16 for the field count and 24 for the length of the
// first field's name.
std::string WithUint32At(std::string flat, size_t at, uint32 value)
{
	std::string bytes;
	PutUint32(bytes, value);
	flat.replace(at, 4, bytes);
	return flat;
}

// Wraps the message once per round, so a depth of 2 gives three messages, one inside the other.
std::string Nested(int depth)
{
	BMessage message('deep');
	for (int i = 0; i < depth; i++) {
		BMessage outer('deep');
		outer.AddMessage("m", &message);
		message = outer;
	}
	return Flat(message);
}

}  // namespace

TEST(BMessage, HostileInputFailsAndLeavesTheMessageAsItWas)
{
	// This one is 41 bytes long. Its last eight are the value's length and the value, so size() -
	// 8 points at the length.
	std::string valid = OneField(B_INT32_TYPE, "n", {std::string(4, '\1')});
	// The lengths are given because a plain literal would end at the NUL that a stored string must
	// include.
	std::string string2 = OneField(B_STRING_TYPE, "s", {std::string("a\0", 2), std::string("b\0", 2)});
	std::string twoFields = Flat(Sample());
	struct Case {
		const char* what;
		std::string bytes;
	} cases[] = {
		{"empty", ""},
		{"header cut short", valid.substr(0, 19)},
		{"bad magic", "XWMG" + valid.substr(4)},
		{"unknown version", WithUint32At(valid, 4, 2)},
		{"recorded size below the header", WithUint32At(valid, 8, 19)},
		{"recorded size past the data", WithUint32At(valid, 8, static_cast<uint32>(valid.size() + 1))},
		{"recorded size of 4 GB", WithUint32At(valid, 8, 0xffffffff)},
		{"a field more than there is", WithUint32At(valid, 16, 2)},
		{"four billion fields", WithUint32At(valid, 16, 0xffffffff)},
		{"name longer than the data", WithUint32At(valid, 24, 0x7fffffff)},
		{"value longer than the data", WithUint32At(valid, valid.size() - 8, 0x7fffffff)},
		{"four billion values", OneField(B_INT32_TYPE, "n", {std::string(4, '\1')}, 0xffffffff)},
		{"no values", OneField(B_INT32_TYPE, "n", {})},
		{"int32 of three bytes", OneField(B_INT32_TYPE, "n", {std::string(3, '\1')})},
		{"rect of twelve bytes", OneField(B_RECT_TYPE, "r", {std::string(12, '\0')})},
		{"bool that is 2", OneField(B_BOOL_TYPE, "b", {std::string(1, '\2')})},
		{"string without its NUL", OneField(B_STRING_TYPE, "s", {"abc"})},
		{"string with a NUL inside", OneField(B_STRING_TYPE, "s", {std::string("a\0b\0", 4)})},
		{"empty string value", OneField(B_STRING_TYPE, "s", {""})},
		{"name with a NUL", OneField(B_INT32_TYPE, std::string("a\0b", 3), {std::string(4, '\1')})},
		{"pointer field", OneField(B_POINTER_TYPE, "p", {std::string(sizeof(void*), '\1')})},
		{"any-type field", OneField(B_ANY_TYPE, "a", {"x"})},
		{"garbled inner message", OneField(B_MESSAGE_TYPE, "m", {"TWMG garbage"})},
		{"messages nested too deep", Nested(40)},
		{"duplicate field", [&] {
			// Repeats the 25 bytes after the header, which takes the message from 45 to 70 bytes.
			// The field count and the size are then corrected, in that order after appending, so
			// that the repeated name is the only fault left.
			std::string two = string2;
			size_t fieldStart = 20;
			std::string field = two.substr(fieldStart);
			two += field;
			two = WithUint32At(two, 16, 2);
			return WithUint32At(two, 8, static_cast<uint32>(two.size()));
		}()},
		{"cut inside the fields", twoFields.substr(0, twoFields.size() / 2)},
	};
	BMessage target = Sample();
	const std::string before = Flat(target);
	// Each case goes through both readers, from memory and from a stream, against the same target.
	// A field changed by either would show in the comparison.
	for (const Case& c : cases) {
		EXPECT_NE(target.Unflatten(c.bytes.data(), static_cast<ssize_t>(c.bytes.size())), B_OK)
			<< c.what;
		BMallocIO stream;
		stream.Write(c.bytes.data(), c.bytes.size());
		stream.Seek(0, SEEK_SET);
		EXPECT_NE(target.Unflatten(&stream), B_OK) << c.what;
		EXPECT_EQ(Flat(target), before) << c.what;
	}
	// The same builder makes input that is accepted, so the cases fail for their fault.
	EXPECT_EQ(target.Unflatten(valid.data(), static_cast<ssize_t>(valid.size())), B_OK);
	EXPECT_EQ(target.Unflatten(string2.data(), static_cast<ssize_t>(string2.size())), B_OK);
	// Twenty levels are accepted and forty are refused, so the limit lies between them.
	std::string nested = Nested(20);
	EXPECT_EQ(target.Unflatten(nested.data(), static_cast<ssize_t>(nested.size())), B_OK);
}

TEST(BMessage, RandomAndTruncatedBytesNeverCrashTheReader)
{
	// A fixed seed gives the same bytes on every run, so a failure can be repeated.
	std::mt19937 random(20261221);
	const std::string valid = Flat(Sample());
	BMessage target('keep');
	target.AddString("k", "v");
	const std::string before = Flat(target);
	int accepted = 0;
	for (int round = 0; round < 4000; round++) {
		std::string bytes;
		switch (round % 4) {
			case 0:  // cut anywhere
				// The remainder is at most size() - 1, so at least one byte is missing.
				bytes = valid.substr(0, random() % valid.size());
				break;
			case 1: {  // a few bytes changed
				bytes = valid;
				// Makes one to five writes. Two may hit the same place or write the old value
				// again, so some of these messages can still be accepted.
				for (int i = 0; i < 1 + round % 5; i++)
					bytes[random() % bytes.size()] = static_cast<char>(random());
				break;
			}
			case 2: {  // noise behind a sound header
				// The 20 header bytes still announce the full size of the sample, while the noise
				// behind them has up to 199 bytes.
				bytes = valid.substr(0, 20);
				size_t length = random() % 200;
				for (size_t i = 0; i < length; i++)
					bytes += static_cast<char>(random());
				break;
			}
			default: {  // pure noise
				size_t length = random() % 300;
				for (size_t i = 0; i < length; i++)
					bytes += static_cast<char>(random());
			}
		}
		// A fresh copy each round keeps an accepted message from becoming the next round's
		// starting point.
		BMessage message = target;
		if (message.Unflatten(bytes.data(), static_cast<ssize_t>(bytes.size())) == B_OK) {
			accepted++;
			// Whatever is accepted flattens again into a message that reads back.
			std::string again = Flat(message);
			BMessage reread;
			EXPECT_EQ(reread.Unflatten(again.data(), static_cast<ssize_t>(again.size())), B_OK);
		} else {
			EXPECT_EQ(Flat(message), before);
		}
	}
	// Guards against a reader that accepts everything; the cut messages alone should be refused.
	EXPECT_LT(accepted, 4000);
}
