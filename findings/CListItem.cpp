/*
 * Draws the rows of the findings list and manages the icons they show. Character pictures become
 * palette tables at compile time; SetUp turns these into the built-in bitmaps and reads the fonts,
 * so it has to run before a row is made that relies on a built-in icon. An icon given as a plain
 * pointer goes through SharedIcon into a locked pool, which finds an equal picture in use or
 * registers the new one. Rows hold the result by shared pointer, and the last one to go takes the
 * picture out of the pool and frees it.
 */
#include "findings/CListItem.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

#include "common/CListColors.h"
#include "common/CSafeText.h"
#include "common/Constants.h"
#include "platform/interface/BBitmap.h"
#include "platform/interface/BFont.h"
#include "platform/interface/BView.h"

namespace {

// The built-in pictures, one character a pixel, top row first. They are
// turned into palette tables at compile time: a coloured and a grey table
// from each picture, so the grey twin keeps the outline exactly.
constexpr const char* ART_APPLICATION =
	"................"
	".KKKKKKKKKKKKKK."
	".KBBBBBBBBBBBBK."
	".KBWWBBBBBBBBBK."
	".KKKKKKKKKKKKKK."
	".KllllllllllllKd"
	".KllOOOlllllllKd"
	".KlOYYYOllbbllKd"
	".KlOYYYOllbbllKd"
	".KlOYYYOllllllKd"
	".KllOOOllbbbblKd"
	".KllllllllllllKd"
	".KllllllllllllKd"
	".KKKKKKKKKKKKKKd"
	"..dddddddddddddd"
	"................";

constexpr const char* ART_FILE =
	"..KKKKKKKKK....."
	"..KWWWWWWWKK...."
	"..KWWWWWWWKlK..."
	"..KWbbbbWWKllK.."
	"..KWWWWWWWKKKKK."
	"..KWbbbbbbbbWKd."
	"..KWWWWWWWWWWKd."
	"..KWbbbbbbbWWKd."
	"..KWWWWWWWWWWKd."
	"..KWbbbbbbbbWKd."
	"..KWWWWWWWWWWKd."
	"..KWbbbbbWWWWKd."
	"..KWWWWWWWWWWKd."
	"..KKKKKKKKKKKKd."
	"...dddddddddddd."
	"................";

// The same pictures drawn again at twice the size, for scaled screens: thin
// outlines and a round sun rather than each pixel made four.
constexpr const char* ART_APPLICATION_2X =
	"................................"
	"................................"
	"..KKKKKKKKKKKKKKKKKKKKKKKKKKKK.."
	"..KBBBBBBBBBBBBBBBBBBBBBBBBBBK.."
	"..KBBBBBBBBBBBBBBBBBBBBBBBBBBK.."
	"..KBBWWWWBBBBBBBBBBBBBBBBBBBBK.."
	"..KBBWWWWBBBBBBBBBBBBBBBBBBBBK.."
	"..KBBBBBBBBBBBBBBBBBBBBBBBBBBK.."
	"..KBBBBBBBBBBBBBBBBBBBBBBBBBBK.."
	"..KKKKKKKKKKKKKKKKKKKKKKKKKKKK.."
	"..KllllllllllllllllllllllllllKdd"
	"..KllllllllllllllllllllllllllKdd"
	"..KllllllllllllllllllllllllllKdd"
	"..KlllllllOOlllllllllllllllllKdd"
	"..KlllllOOOOOOllllllbbbblllllKdd"
	"..KllllOOYYYYOOlllllbbbblllllKdd"
	"..KllllOYYYYYYOlllllbbbblllllKdd"
	"..KlllOOYYYYYYOOllllbbbblllllKdd"
	"..KlllOOYYYYYYOOlllllllllllllKdd"
	"..KllllOYYYYYYOllllllllllllllKdd"
	"..KllllOOYYYYOOlllbbbbbbbblllKdd"
	"..KlllllOOOOOOllllbbbbbbbblllKdd"
	"..KlllllllOOlllllllllllllllllKdd"
	"..KllllllllllllllllllllllllllKdd"
	"..KllllllllllllllllllllllllllKdd"
	"..KllllllllllllllllllllllllllKdd"
	"..KllllllllllllllllllllllllllKdd"
	"..KKKKKKKKKKKKKKKKKKKKKKKKKKKKdd"
	"....dddddddddddddddddddddddddddd"
	"....dddddddddddddddddddddddddddd"
	"................................"
	"................................";

constexpr const char* ART_FILE_2X =
	"....KKKKKKKKKKKKKKKK............"
	"....KWWWWWWWWWWWWWWKK..........."
	"....KWWWWWWWWWWWWWWKlK.........."
	"....KWWWWWWWWWWWWWWKllK........."
	"....KWWWWWWWWWWWWWWKlllK........"
	"....KWWWWWWWWWWWWWWKllllK......."
	"....KWWbbbbbbbbWWWWKlllllK......"
	"....KWWbbbbbbbbWWWWKllllllK....."
	"....KWWWWWWWWWWWWWWKKKKKKKKK...."
	"....KWWWWWWWWWWWWWWWWWWWWWWK...."
	"....KWWbbbbbbbbbbbbbbbbbbWWKdd.."
	"....KWWbbbbbbbbbbbbbbbbbbWWKdd.."
	"....KWWWWWWWWWWWWWWWWWWWWWWKdd.."
	"....KWWWWWWWWWWWWWWWWWWWWWWKdd.."
	"....KWWbbbbbbbbbbbbbbbbWWWWKdd.."
	"....KWWbbbbbbbbbbbbbbbbWWWWKdd.."
	"....KWWWWWWWWWWWWWWWWWWWWWWKdd.."
	"....KWWWWWWWWWWWWWWWWWWWWWWKdd.."
	"....KWWbbbbbbbbbbbbbbbbbbWWKdd.."
	"....KWWbbbbbbbbbbbbbbbbbbWWKdd.."
	"....KWWWWWWWWWWWWWWWWWWWWWWKdd.."
	"....KWWWWWWWWWWWWWWWWWWWWWWKdd.."
	"....KWWbbbbbbbbbbbWWWWWWWWWKdd.."
	"....KWWbbbbbbbbbbbWWWWWWWWWKdd.."
	"....KWWWWWWWWWWWWWWWWWWWWWWKdd.."
	"....KWWWWWWWWWWWWWWWWWWWWWWKdd.."
	"....KWWWWWWWWWWWWWWWWWWWWWWKdd.."
	"....KKKKKKKKKKKKKKKKKKKKKKKKdd.."
	"......dddddddddddddddddddddddd.."
	"......dddddddddddddddddddddddd.."
	"................................"
	"................................";

// Palette: 0 to 31 a grey ramp from black to white, 32 + 36 r + 6 g + b the
// colour cube (r, g, b from 0 to 5), 255 transparent.
constexpr uint8 Cube(int r, int g, int b)
{
	// Cube(0, 1, 5) is 32 + 0 + 6 + 5 = 43; the largest, Cube(5, 5, 5), is 247, so the cube never
	// reaches the transparent 255.
	return uint8(32 + 36 * r + 6 * g + b);
}

constexpr uint8 ColourIndex(char pixel)
{
	switch (pixel) {
		case 'K': return 0;               // black outline
		case 'W': return 31;              // white
		case 'l': return 27;              // light grey body
		case 'd': return 14;              // shadow
		case 'B': return Cube(0, 1, 5);   // blue title bar
		case 'b': return Cube(2, 3, 5);   // light blue text lines
		case 'Y': return Cube(5, 5, 1);   // yellow
		case 'O': return Cube(5, 3, 0);   // orange
		default: return 255;
	}
}

// Stays within the grey ramp, with the outline lightened from 0 to 12 so that the whole picture
// looks faded. Unknown characters are transparent here as in ColourIndex, or the two shapes would
// differ.
constexpr uint8 GreyIndex(char pixel)
{
	switch (pixel) {
		case 'K': return 12;
		case 'W': return 30;
		case 'l': return 26;
		case 'd': return 22;
		case 'B': return 17;
		case 'b': return 22;
		case 'Y': return 27;
		case 'O': return 21;
		default: return 255;
	}
}

template <size_t PIXELS>
using IconTable = std::array<uint8, PIXELS>;

// Reads exactly PIXELS characters. The tables are constexpr, so art that ends too early stops the
// build, except that one missing character reads the NUL as a transparent pixel; surplus
// characters are ignored.
template <size_t PIXELS>
constexpr IconTable<PIXELS> MakeTable(const char* art, bool grey)
{
	IconTable<PIXELS> table{};
	for (size_t i = 0; i < PIXELS; i++)
		table[i] = grey ? GreyIndex(art[i]) : ColourIndex(art[i]);
	return table;
}

// An icon's plain picture and its picture at twice the size.
struct IconTables {
	IconTable<16 * 16> plain;
	IconTable<32 * 32> detail;
};

constexpr IconTables MakeTables(const char* art, const char* art2x, bool grey)
{
	return {MakeTable<16 * 16>(art, grey), MakeTable<32 * 32>(art2x, grey)};
}

constexpr IconTables ICON_APPL = MakeTables(ART_APPLICATION, ART_APPLICATION_2X, false);
constexpr IconTables ICON_FILE = MakeTables(ART_FILE, ART_FILE_2X, false);
constexpr IconTables ICON_APPL_G = MakeTables(ART_APPLICATION, ART_APPLICATION_2X, true);
constexpr IconTables ICON_FILE_G = MakeTables(ART_FILE, ART_FILE_2X, true);

BBitmap* MakeIcon(const IconTables& tables)
{
	BBitmap* icon = new BBitmap(MICON_RECT, B_CMAP8);
	// The length is the bitmap's, not the table's, so the bitmap must not need more than the
	// table's 256 bytes.
	icon->SetBits(tables.plain.data(), icon->BitsLength(), 0, B_CMAP8);
	const BRect detailRect(0, 0, 31, 31);
	// Only a source for the conversion: ImportBits translates its palette indices into the 32-bit
	// colours of the detail bitmap.
	BBitmap indexed(detailRect, B_CMAP8);
	indexed.SetBits(tables.detail.data(), indexed.BitsLength(), 0, B_CMAP8);
	BBitmap* detail = new BBitmap(detailRect, B_RGBA32);
	detail->ImportBits(&indexed);
	icon->SetDetail(detail);
	return icon;
}

// Icons of rows: equal pictures are one bitmap, shared by the rows that show
// it and freed with the last of them.
class IconPool {
public:
	// Owns the icon from here on, so the caller must go on with the returned pointer: the one
	// passed in may already be deleted.
	std::shared_ptr<BBitmap> TakeOver(BBitmap* icon)
	{
		std::string picture = Picture(icon);
		// The key is built before locking, so other threads don't wait while the pixels are
		// copied.
		std::lock_guard<std::mutex> guard(mLock);
		auto same = mByPicture.find(picture);
		if (same != mByPicture.end()) {
			// An entry can be expired: the last row has let go, but Forget has not got the lock
			// yet. Such a bitmap cannot be revived, so the new one replaces the entry below.
			if (std::shared_ptr<BBitmap> shared = same->second.lock()) {
				// Handing in the bitmap that is already shared must not delete it under the rows
				// that show it.
				if (shared.get() != icon)
					delete icon;
				return shared;
			}
		}
		// The deleter keeps a pointer to the pool, so the pool has to outlive every icon it gave
		// out.
		std::shared_ptr<BBitmap> shared(icon, [this](BBitmap* last) { Forget(last); });
		mByPicture[picture] = shared;
		return shared;
	}

	size_t Count()
	{
		std::lock_guard<std::mutex> guard(mLock);
		return mByPicture.size();
	}

private:
	// Runs as the deleter, when no row holds the icon any more. Say thread A drops the last row
	// and thread B files an equal picture before A gets the lock: B's entry is not expired, so A
	// leaves it and deletes only its own bitmap. The key is computed again from the pixels, so a
	// shared bitmap must not be drawn into, or its entry would not be found.
	void Forget(BBitmap* icon)
	{
		{
			std::lock_guard<std::mutex> guard(mLock);
			// A new bitmap of the same picture may have taken the place.
			auto known = mByPicture.find(Picture(icon));
			if (known != mByPicture.end() && known->second.expired())
				mByPicture.erase(known);
		}
		delete icon;
	}

	// The key is the full pixel data, not a hash, so different pictures cannot collide. The head
	// keeps apart bitmaps with equal bytes but another shape or colour space; a 16 by 16 one gives
	// "15 15", as a BRect's width is right minus left.
	static std::string Picture(const BBitmap* icon)
	{
		BRect bounds = icon->Bounds();
		char head[64];
		int length = std::snprintf(head, sizeof(head), "%d %g %g:", int(icon->ColorSpace()),
			bounds.Width(), bounds.Height());
		std::string picture(head, length);
		picture.append((const char*)icon->Bits(), icon->BitsLength());
		// Equal on a plain screen, they may differ on a scaled one.
		if (const BBitmap* detail = icon->Detail())
			picture.append((const char*)detail->Bits(), detail->BitsLength());
		return picture;
	}

	std::mutex mLock;
	// Weak pointers, so that the map alone keeps no picture alive.
	std::unordered_map<std::string, std::weak_ptr<BBitmap>> mByPicture;
};

IconPool& Pool()
{
	// Never deleted, so rows destroyed late during exit can still reach the lock and the map.
	static IconPool* pool = new IconPool;
	return *pool;
}

// A built-in icon as a shared one that nothing frees.
std::shared_ptr<BBitmap> Unowned(BBitmap* icon)
{
	// The aliasing constructor with an empty owner: the pointer is stored without a reference
	// count, so no copy ever deletes the bitmap.
	return std::shared_ptr<BBitmap>(std::shared_ptr<BBitmap>(), icon);
}

bool IsBuiltIn(const BBitmap* icon)
{
	return icon != nullptr
		&& (icon == CListItem::mIconAppl || icon == CListItem::mIconFile
			|| icon == CListItem::mIconApplG || icon == CListItem::mIconFileG);
}

// Sets base to the distance of the text's baseline from the row's bottom. The minimum of 17 fits
// the 16-pixel icon, drawn one pixel below the top: ascent 9, descent 3 and leading 1 add up to
// 13, so the row gets 17 and a base of 4.
float RowHeight(const BFont* font, float* base)
{
	font_height height;
	font->GetHeight(&height);
	*base = height.descent + 1;
	float total = height.ascent + height.descent + height.leading;
	return total < 17 ? 17 : total;
}

}

BBitmap* CListItem::mIconAppl = nullptr;
BBitmap* CListItem::mIconFile = nullptr;
BBitmap* CListItem::mIconApplG = nullptr;
BBitmap* CListItem::mIconFileG = nullptr;
float CListItem::mHeight0 = 17;
float CListItem::mBase0 = 4;
float CListItem::mHeight1 = 17;
float CListItem::mBase1 = 4;
const BFont* CListItem::mFont0 = nullptr;
const BFont* CListItem::mFont1 = nullptr;

CListItem::CListItem(eType type, const char* text, BBitmap* icon, uint32 outlineLevel)
	: CListItem(type, text, SharedIcon(icon), outlineLevel)
{
}

// The text must not be null. A row whose kind has no built-in icon stays without one, which
// DrawItem allows for.
CListItem::CListItem(eType type, const char* text, std::shared_ptr<BBitmap> icon,
	uint32 outlineLevel, const char* detail)
	:
	BListItem(outlineLevel, true),
	mText(nullptr),
	mIcon(std::move(icon)),
	mType(type),
	mCount(0)
{
	// The detail lives behind the text's NUL, in the one array: a million
	// rows without one pay a byte each for it.
	size_t length = std::strlen(text);
	const char* more = detail != nullptr ? detail : "";
	size_t moreLength = std::strlen(more);
	// Two more bytes for the two NULs: "a/b" with detail "x" takes 3 + 1 + 2 = 6, and Detail()
	// finds the "x" at offset 4. Without a detail the second NUL alone makes it "".
	mText = new char[length + moreLength + 2];
	std::memcpy(mText, text, length + 1);
	std::memcpy(mText + length + 1, more, moreLength + 1);

	// Tests the member, because the parameter has been moved from.
	if (mIcon != nullptr)
		return;
	if (type == eMimeType || type == eUnreadable)
		mIcon = Unowned(mIconFileG);
	else if (type == eFile || type == eContent || type == eMissing || type == eParameters
		|| type == eUnwritable)
		mIcon = Unowned(mIconFile);
	else if (type == eApplSignature)
		mIcon = Unowned(mIconAppl);
	else if (type == eApplSupportedType)
		mIcon = Unowned(mIconApplG);
}

CListItem::~CListItem()
{
	// Frees the detail too, which shares the array.
	delete[] mText;
}

// Repeated calls keep the icons, since existing rows point to them, but measure the fonts again.
void CListItem::SetUp()
{
	if (mIconAppl == nullptr)
		mIconAppl = MakeIcon(ICON_APPL);
	if (mIconFile == nullptr)
		mIconFile = MakeIcon(ICON_FILE);
	if (mIconApplG == nullptr)
		mIconApplG = MakeIcon(ICON_APPL_G);
	if (mIconFileG == nullptr)
		mIconFileG = MakeIcon(ICON_FILE_G);

	mFont0 = be_bold_font;
	mHeight0 = RowHeight(mFont0, &mBase0);
	mFont1 = be_plain_font;
	mHeight1 = RowHeight(mFont1, &mBase1);
}

std::shared_ptr<BBitmap> CListItem::SharedIcon(BBitmap* icon)
{
	if (icon == nullptr)
		return nullptr;
	// A built-in icon must not enter the pool, which would delete it with the last row showing it.
	if (IsBuiltIn(icon))
		return Unowned(icon);
	return Pool().TakeOver(icon);
}

size_t CListItem::CountSharedIcons()
{
	return Pool().Count();
}

void CListItem::DrawItem(BView* owner, BRect frame, bool)
{
	bool group = OutlineLevel() == 0;
	rgb_color background = IsSelected() ? RGB_SELECTION
		: group ? CListColors::GroupBackground() : CListColors::Base();
	const rgb_color ink = CListColors::Ink(IsSelected());
	owner->SetViewColor(background);
	owner->SetLowColor(background);
	// Paints with the low colour, so it has to follow SetLowColor.
	owner->FillRect(frame, B_SOLID_LOW);

	if (group) {
		owner->SetHighColor(CListColors::GroupLine());
		owner->StrokeLine(BPoint(frame.left, frame.top), BPoint(frame.right, frame.top));
	}
	owner->SetHighColor(ink);
	owner->SetFont(group ? be_bold_font : be_plain_font);
	// The 24 pixels leave room for the icon, which starts at 1 and is 16 wide.
	owner->MovePenTo(frame.left + 24, frame.bottom - (group ? mBase0 : mBase1));
	// A control character would be drawn as nothing: "image/png\n" must not
	// look like "image/png".
	if (CSafeText::NeedsEscaping(mText, CSafeText::FOR_WINDOW))
		owner->DrawString(CSafeText::Shown(mText, CSafeText::FOR_WINDOW).c_str());
	else
		owner->DrawString(mText);

	if (group) {
		char count[32];
		std::snprintf(count, sizeof(count), "    (%lu)", (unsigned long)mCount);
		owner->SetHighColor(CListColors::Dim());
		owner->SetFont(be_plain_font);
		// Has no position of its own: it continues where the pen stopped after the text, so
		// nothing may move the pen in between.
		owner->DrawString(count);
		owner->SetHighColor(ink);
	}
	if (mIcon != nullptr) {
		// B_OP_OVER leaves the background visible through the icon's transparent pixels; B_OP_COPY
		// would overwrite it.
		owner->SetDrawingMode(B_OP_OVER);
		owner->DrawBitmapAsync(mIcon.get(), BPoint(frame.left + 1, frame.top + 1));
		owner->SetDrawingMode(B_OP_COPY);
	}
	// Puts the list's base colours back, so that a selected or group row's background doesn't
	// carry over to what the view paints next.
	owner->SetViewColor(CListColors::Base());
	owner->SetLowColor(CListColors::Base());
}

BString CListItem::AccessibleText() const
{
	std::string text = CSafeText::Shown(mText, CSafeText::FOR_WINDOW);
	if (OutlineLevel() == 0)
		text += " (" + std::to_string(mCount) + ")";
	return BString(text.c_str());
}

// Ignores the font passed in, as the level decides the height. The width is left alone:
// CListView::Measure sets it, and only for the longest texts.
void CListItem::Update(BView*, const BFont*)
{
	SetHeight(OutlineLevel() == 0 ? mHeight0 : mHeight1);
}
