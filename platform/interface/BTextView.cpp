#include "platform/interface/BTextView.h"

#include <algorithm>
#include <cstring>

#include "platform/interface/BFont.h"

BTextView::BTextView(BRect frame, const char* name, BRect textRect, uint32 resizingMode,
	uint32 flags)
	: BView(frame, name, resizingMode, flags), mTextRect(textRect), mTextColor{0, 0, 0, 255}
{
}

BTextView::BTextView(BRect frame, const char* name, BRect textRect, const BFont* font,
	const rgb_color* color, uint32 resizingMode, uint32 flags)
	: BTextView(frame, name, textRect, resizingMode, flags)
{
	SetFontAndColor(font, B_FONT_ALL, color);
}

BTextView::~BTextView() {}

void BTextView::SetText(const char* text) { SetText(text, text != nullptr ? strlen(text) : 0); }
void BTextView::SetText(const char* text, int32 length)
{
	mText.SetTo(text != nullptr ? text : "", length);
	mSelStart = mSelEnd = mText.Length();
}
void BTextView::GetText(int32 offset, int32 length, char* buffer) const
{
	offset = std::clamp(offset, int32(0), TextLength());
	length = std::clamp(length, int32(0), TextLength() - offset);
	memcpy(buffer, mText.String() + offset, length);
	buffer[length] = '\0';
}
char BTextView::ByteAt(int32 offset) const { return mText.ByteAt(offset); }
void BTextView::Insert(const char* text) { Insert(text, text != nullptr ? strlen(text) : 0); }
void BTextView::Insert(const char* text, int32 length) { Insert(mSelEnd, text, length); }
void BTextView::Insert(int32 offset, const char* text, int32 length)
{
	if (text == nullptr || length <= 0)
		return;
	offset = std::clamp(offset, int32(0), TextLength());
	BString piece(text, length);
	mText.Insert(piece.String(), offset);
	mSelStart = mSelEnd = offset + piece.Length();
}
void BTextView::Delete() { Delete(mSelStart, mSelEnd); }
void BTextView::Delete(int32 start, int32 end)
{
	start = std::clamp(start, int32(0), TextLength());
	end = std::clamp(end, start, TextLength());
	mText.Remove(start, end - start);
	mSelStart = mSelEnd = start;
}
void BTextView::Select(int32 start, int32 end)
{
	mSelStart = std::clamp(start, int32(0), TextLength());
	mSelEnd = std::clamp(end, mSelStart, TextLength());
}
void BTextView::SelectAll() { Select(0, TextLength()); }
void BTextView::GetSelection(int32* start, int32* end) const
{
	*start = mSelStart;
	*end = mSelEnd;
}
int32 BTextView::CountLines() const
{
	return 1 + static_cast<int32>(std::count(mText.String(), mText.String() + mText.Length(), '\n'));
}
float BTextView::LineHeight(int32) const
{
	BFont font;
	GetFont(&font);
	font_height height;
	font.GetHeight(&height);
	return height.ascent + height.descent + height.leading;
}
float BTextView::TextHeight(int32 startLine, int32 endLine) const
{
	return LineHeight() * (std::max(startLine, endLine) - startLine + 1);
}
void BTextView::SetTextRect(BRect rect) { mTextRect = rect; }
void BTextView::SetWordWrap(bool wrap) { mWordWrap = wrap; }
void BTextView::MakeEditable(bool editable) { mEditable = editable; }
void BTextView::MakeSelectable(bool selectable) { mSelectable = selectable; }
void BTextView::MakeResizable(bool resize, BView* resizeView)
{
	mResizable = resize;
	mContainer = resizeView;
}
void BTextView::SetAlignment(alignment flag) { mAlignment = flag; }
void BTextView::SetFontAndColor(const BFont* font, uint32 mode, const rgb_color* color)
{
	if (font != nullptr)
		BView::SetFont(font, mode);
	if (color != nullptr)
		mTextColor = *color;
}
void BTextView::GetFontAndColor(BFont* font, rgb_color* color) const
{
	if (font != nullptr)
		GetFont(font);
	if (color != nullptr)
		*color = mTextColor;
}
void BTextView::SetFont(const BFont* font, uint32 mask) { BView::SetFont(font, mask); }
void BTextView::SetViewColor(rgb_color color) { BView::SetViewColor(color); }
void BTextView::ScrollToSelection() {}
void BTextView::ScrollToOffset(int32) {}
void BTextView::FrameResized(float, float) {}
void BTextView::MakeFocus(bool focus) { BView::MakeFocus(focus); }
void BTextView::AttachedToWindow() { BView::AttachedToWindow(); }
QWidget* BTextView::CreateNativeWidget(QWidget*) { return nullptr; }
void BTextView::TextChangedByUser(const char* text, int32 selStart, int32 selEnd)
{
	mText.SetTo(text);
	Select(selStart, selEnd);
}
void BTextView::SyncWidget() {}
void BTextView::FitToText() {}
