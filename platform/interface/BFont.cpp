#include "platform/interface/BFont.h"

#include <cstring>

static BFont sPlain;
static BFont sBold;
static BFont sFixed;
const BFont* be_plain_font = &sPlain;
const BFont* be_bold_font = &sBold;
const BFont* be_fixed_font = &sFixed;

BFont::BFont()
	: mFamily("Sans"), mSize(12)
{
}

BFont::BFont(const BFont* font)
	: BFont(font != nullptr ? *font : BFont())
{
}

status_t BFont::SetFamilyAndStyle(const char* family, const char*)
{
	if (family != nullptr)
		mFamily.SetTo(family);
	return B_OK;
}

void BFont::SetFamilyAndFace(const char* family, uint16 face)
{
	if (family != nullptr)
		mFamily.SetTo(family);
	mFace = face;
}

void BFont::GetFamilyAndStyle(font_family* family, font_style* style) const
{
	if (family != nullptr)
		strncpy(*family, mFamily.String(), sizeof(font_family) - 1)[sizeof(font_family) - 1] = '\0';
	if (style != nullptr)
		strcpy(*style, (mFace & B_BOLD_FACE) != 0 ? "Bold" : "Regular");
}

float BFont::StringWidth(const char* string) const
{
	return string != nullptr ? StringWidth(string, strlen(string)) : 0;
}

float BFont::StringWidth(const char*, int32 length) const
{
	return length * mSize * 0.5f;
}

void BFont::GetHeight(font_height* height) const
{
	height->ascent = mSize * 0.8f;
	height->descent = mSize * 0.2f;
	height->leading = 0;
}

bool BFont::operator==(const BFont& other) const
{
	return mFamily == other.mFamily && mSize == other.mSize && mFace == other.mFace
		&& mFlags == other.mFlags;
}

void BFont::TakeOver(const BFont& from, uint32 mask)
{
	if ((mask & B_FONT_FAMILY_AND_STYLE) != 0) {
		mFamily = from.mFamily;
		mFixed = from.mFixed;
	}
	if ((mask & B_FONT_SIZE) != 0)
		mSize = from.mSize;
	if ((mask & B_FONT_FACE) != 0)
		mFace = from.mFace;
	if ((mask & B_FONT_FLAGS) != 0)
		mFlags = from.mFlags;
}
