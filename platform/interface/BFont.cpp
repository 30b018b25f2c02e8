/*
 * Describes fonts as plain data and measures them by building a QFont on demand. The system fonts
 * are read from the desktop once, at the latest by the first measurement after the QGuiApplication
 * exists. GFontLock guards the measuring and the cached height; it is not recursive, so helpers
 * that take it must be called before a method locks it.
 */
#include "platform/interface/BFont.h"

#include <fontconfig/fontconfig.h>

#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QString>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "platform/interface/FontPrivate.h"
#include "platform/interface/QtConvert.h"

// The public pointers aim at these objects from the start, and init_system_fonts fills them in
// place. A BFont copied from them earlier keeps its old values.
static BFont sPlain;
static BFont sBold;
static BFont sFixed;
const BFont* be_plain_font = &sPlain;
const BFont* be_bold_font = &sBold;
const BFont* be_fixed_font = &sFixed;

namespace {

// The font engine is shared by every thread that measures.
std::mutex GFontLock;
bool GSystemFontsSet = false;

// Every row a list takes asks for the height of the same font: the last
// answer is kept (under GFontLock).
struct LastHeight {
	bool known = false;
	BFont font;
	font_height height;
};
LastHeight GLastHeight;

void EnsureSystemFonts()
{
	// Qt's font database needs a QGuiApplication; until there is one, fonts keep their fallback
	// values. Call this without holding GFontLock, since init_system_fonts takes it and would
	// deadlock.
	if (!GSystemFontsSet && qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr)
		font_private::init_system_fonts();
}

}

class BFontSetup {
public:
	static void Take(BFont* into, const QFont& font, uint16 face, bool fixed)
	{
		// QFontInfo tells which font Qt really matched, not the one requested. The face comes from
		// the caller, so the bold font can be made from the general one.
		QFontInfo info(font);
		into->mFamily.SetTo(info.family().toUtf8().constData());
		into->mSize = info.pixelSize() > 0 ? info.pixelSize() : 12;
		into->mFace = face;
		into->mFixed = fixed;
	}
};

namespace font_private {

void init_system_fonts()
{
	std::lock_guard<std::mutex> guard(GFontLock);
	if (GSystemFontsSet)
		return;
	GSystemFontsSet = true;
	QFont general = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
	BFontSetup::Take(&sPlain, general, B_REGULAR_FACE, false);
	BFontSetup::Take(&sBold, general, B_BOLD_FACE, false);
	BFontSetup::Take(&sFixed, QFontDatabase::systemFont(QFontDatabase::FixedFont), B_REGULAR_FACE,
		true);
}

std::thread read_font_config()
{
	// The caller must join or detach the returned thread: destroying it while joinable ends the
	// program.
	return std::thread([] { FcInit(); });
}

QFont to_qfont(const BFont& font)
{
	QFont qfont(QString::fromUtf8(font.Family()));
	// Qt takes only pixel sizes above 0, so 0.3 rounds to 0 and becomes 1, while 12.5 becomes 13.
	// Of the faces, only the four below have an effect; negative and outlined are ignored.
	qfont.setPixelSize(std::max(1, static_cast<int>(std::lround(font.Size()))));
	qfont.setBold((font.Face() & B_BOLD_FACE) != 0);
	qfont.setItalic((font.Face() & B_ITALIC_FACE) != 0);
	qfont.setUnderline((font.Face() & B_UNDERSCORE_FACE) != 0);
	qfont.setStrikeOut((font.Face() & B_STRIKEOUT_FACE) != 0);
	if (font.IsFixed())
		qfont.setStyleHint(QFont::Monospace);
	return qfont;
}

}

BFont::BFont()
	: mFamily(sPlain.mFamily.IsEmpty() ? "Sans" : sPlain.mFamily.String()),
	mSize(sPlain.mSize > 0 ? sPlain.mSize : 12)
{
}

BFont::BFont(const BFont* font)
	: BFont(font != nullptr ? *font : BFont())
{
}

status_t BFont::SetFamilyAndStyle(const char* family, const char* style)
{
	if (family != nullptr)
		mFamily.SetTo(family);
	if (style != nullptr) {
		// The style is searched for words: "Bold Oblique" gives 0x0020 | 0x0001 = 0x0021, and a
		// name with none of them gives the regular face. The whole face is replaced, so underscore
		// and strikeout are dropped.
		const QString name = QString::fromUtf8(style);
		uint16 face = 0;
		if (name.contains(QLatin1String("bold"), Qt::CaseInsensitive))
			face |= B_BOLD_FACE;
		if (name.contains(QLatin1String("italic"), Qt::CaseInsensitive)
			|| name.contains(QLatin1String("oblique"), Qt::CaseInsensitive))
			face |= B_ITALIC_FACE;
		mFace = face != 0 ? face : uint16(B_REGULAR_FACE);
	}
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
	if (family != nullptr) {
		// strncpy leaves no terminator when the name fills the buffer, so the last byte is set by
		// hand; longer names are cut to 63 bytes.
		strncpy(*family, mFamily.String(), sizeof(font_family) - 1);
		(*family)[sizeof(font_family) - 1] = '\0';
	}
	if (style != nullptr) {
		const bool bold = (mFace & B_BOLD_FACE) != 0;
		const bool italic = (mFace & B_ITALIC_FACE) != 0;
		strcpy(*style, bold && italic ? "Bold Italic" : bold ? "Bold" : italic ? "Italic" : "Regular");
	}
}

float BFont::StringWidth(const char* string) const
{
	return string != nullptr ? StringWidth(string, static_cast<int32>(strlen(string))) : 0;
}

float BFont::StringWidth(const char* string, int32 length) const
{
	if (string == nullptr || length <= 0)
		return 0;
	// Comes before the guard because it may take the same lock. The length counts bytes, not
	// characters.
	EnsureSystemFonts();
	std::lock_guard<std::mutex> guard(GFontLock);
	QFontMetricsF metrics(font_private::to_qfont(*this));
	return static_cast<float>(metrics.horizontalAdvance(qt_convert::text(string, length)));
}

void BFont::TruncateString(BString* inOut, uint32 mode, float width) const
{
	// StringWidth locks for itself, so this test must stay ahead of the guard below.
	if (inOut == nullptr || StringWidth(inOut->String()) <= width)
		return;
	const Qt::TextElideMode elide = mode == B_TRUNCATE_BEGINNING ? Qt::ElideLeft
		: mode == B_TRUNCATE_MIDDLE ? Qt::ElideMiddle : Qt::ElideRight;
	std::lock_guard<std::mutex> guard(GFontLock);
	QFontMetricsF metrics(font_private::to_qfont(*this));
	// A negative width is treated as 0.
	const QString shown = metrics.elidedText(qt_convert::text(inOut->String(), inOut->Length()),
		elide, std::max(0.0f, width));
	inOut->SetTo(shown.toUtf8().constData());
}

void BFont::GetHeight(font_height* height) const
{
	if (height == nullptr)
		return;
	EnsureSystemFonts();
	std::lock_guard<std::mutex> guard(GFontLock);
	// Equality leaves out the fixed mark, yet to_qfont turns it into a style hint that can change
	// the metrics, so it is compared separately.
	if (!GLastHeight.known || !(GLastHeight.font == *this)
		|| GLastHeight.font.IsFixed() != IsFixed()) {
		QFontMetricsF metrics(font_private::to_qfont(*this));
		// Rounded up to whole pixels, so an ascent of 10.2 gives 11; negative leading counts as 0.
		GLastHeight.height.ascent = static_cast<float>(std::ceil(metrics.ascent()));
		GLastHeight.height.descent = static_cast<float>(std::ceil(metrics.descent()));
		GLastHeight.height.leading = static_cast<float>(std::max(0.0, std::ceil(metrics.leading())));
		GLastHeight.font = *this;
		GLastHeight.known = true;
	}
	*height = GLastHeight.height;
}

bool BFont::operator==(const BFont& other) const
{
	// Sizes must match exactly. The fixed mark is not compared, so a caller to whom it matters
	// must check IsFixed() as well.
	return mFamily == other.mFamily && mSize == other.mSize && mFace == other.mFace
		&& mFlags == other.mFlags;
}

void BFont::TakeOver(const BFont& from, uint32 mask)
{
	// Family and style bring the face along. A mask of 0x0042 takes size and face but leaves the
	// family; the bits for shear, rotation, spacing and encoding copy nothing.
	if ((mask & B_FONT_FAMILY_AND_STYLE) != 0) {
		mFamily = from.mFamily;
		mFixed = from.mFixed;
		mFace = from.mFace;
	}
	if ((mask & B_FONT_SIZE) != 0)
		mSize = from.mSize;
	if ((mask & B_FONT_FACE) != 0)
		mFace = from.mFace;
	if ((mask & B_FONT_FLAGS) != 0)
		mFlags = from.mFlags;
}
