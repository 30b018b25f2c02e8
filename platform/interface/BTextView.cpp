/*
 * Keeps the text as UTF-8 in mText and mirrors it into a QPlainTextEdit when the view has one.
 * Changes by the program store their value and go through SyncWidget to ApplyLook, which brings
 * the whole widget into line. Typing takes the other way, from the widget's textChanged signal to
 * TextChangedByUser, and mSyncing keeps the two directions from feeding each other. Because the
 * members alone are complete, settings made before the widget exists take effect when
 * CreateNativeWidget builds it.
 */
#include "platform/interface/BTextView.h"

#include <algorithm>
#include <cstring>

#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <cmath>

#include "platform/interface/BFont.h"
#include "platform/interface/BWindow.h"
#include "platform/interface/FontPrivate.h"
#include "platform/interface/QtConvert.h"
#include "platform/interface/ViewAccessible.h"
#include "platform/interface/ViewState.h"

BTextView::BTextView(BRect frame, const char* name, BRect textRect, uint32 resizingMode,
	uint32 flags)
	: BView(frame, name, resizingMode, flags), mTextRect(textRect),
	  mTextColor(ui_color(B_DOCUMENT_TEXT_COLOR))
{
	SetViewColor(ui_color(B_DOCUMENT_BACKGROUND_COLOR));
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
	mText.SetTo(text != nullptr ? text : "", std::max(0, length));
	// The caret goes to the end, so a following Insert without an offset appends.
	mSelStart = mSelEnd = mText.Length();
	TextSet();
}

void BTextView::TextSet()
{
	// The view grows first, because ApplyLook finishes by measuring whether the text is cut off.
	FitToText();
	SyncWidget();
}
// The buffer must hold the copied bytes and the closing zero. Out-of-range requests are cut down:
// from a text of 5 bytes, offset 3 and length 10 copy 2 bytes and put the zero at buffer[2].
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
	// An offset outside the text moves to its nearest end: inserting 2 bytes at 9 into a text of 4
	// puts them at 4 and the caret at 6.
	offset = std::clamp(offset, int32(0), TextLength());
	BString piece(text, length);
	mText.Insert(piece.String(), offset);
	mSelStart = mSelEnd = offset + piece.Length();
	TextSet();
}
void BTextView::Delete() { Delete(mSelStart, mSelEnd); }
void BTextView::Delete(int32 start, int32 end)
{
	start = std::clamp(start, int32(0), TextLength());
	// The start is the lower bound here, so a reversed range such as 4 to 2 removes nothing and
	// leaves the caret at 4.
	end = std::clamp(end, start, TextLength());
	mText.Remove(start, end - start);
	mSelStart = mSelEnd = start;
	TextSet();
}
void BTextView::Select(int32 start, int32 end)
{
	mSelStart = std::clamp(start, int32(0), TextLength());
	// Keeps 0 <= mSelStart <= mSelEnd <= TextLength(), which Insert and Delete build on. An end
	// before the start gives an empty selection at the start.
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
	// Counts newlines rather than wrapped rows: an empty text has 1 line, and a text ending in a
	// newline has an empty last line that counts.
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
	// Both lines are included, so 2 to 4 is three lines; an end before the start counts as one
	// line.
	return LineHeight() * (std::max(startLine, endLine) - startLine + 1);
}
void BTextView::SetTextRect(BRect rect)
{
	mTextRect = rect;
	SyncWidget();
}

void BTextView::SetWordWrap(bool wrap)
{
	mWordWrap = wrap;
	SyncWidget();
}

void BTextView::MakeEditable(bool editable)
{
	mEditable = editable;
	SyncWidget();
}

void BTextView::MakeSelectable(bool selectable)
{
	mSelectable = selectable;
	SyncWidget();
}

void BTextView::MakeResizable(bool resize, BView* resizeView)
{
	mResizable = resize;
	mContainer = resizeView;
	FitToText();
}

void BTextView::SetAlignment(alignment flag)
{
	mAlignment = flag;
	SyncWidget();
}

void BTextView::SetFontAndColor(const BFont* font, uint32 mode, const rgb_color* color)
{
	// A null font or color leaves that part unchanged. The base method is called directly so that
	// the widget is synced once, at the end, and not twice.
	if (font != nullptr)
		BView::SetFont(font, mode);
	if (color != nullptr)
		mTextColor = *color;
	SyncWidget();
}

void BTextView::GetFontAndColor(BFont* font, rgb_color* color) const
{
	if (font != nullptr)
		GetFont(font);
	if (color != nullptr)
		*color = mTextColor;
}

void BTextView::SetFont(const BFont* font, uint32 mask)
{
	BView::SetFont(font, mask);
	SyncWidget();
}

void BTextView::SetViewColor(rgb_color color)
{
	BView::SetViewColor(color);
	SyncWidget();
}

void BTextView::ScrollToSelection()
{
	ScrollToOffset(mSelEnd);
}

void BTextView::ScrollToOffset(int32 offset)
{
	BViewState::Of(this)->RunForView([offset](BViewState* state) {
		auto* edit = static_cast<QPlainTextEdit*>(state->native);
		if (edit == nullptr)
			return;
		QTextCursor cursor = edit->textCursor();
		// Qt counts the closing paragraph mark as a character, so the last valid cursor position
		// is one less than characterCount().
		cursor.setPosition(std::min<int>(offset, edit->document()->characterCount() - 1));
		// textCursor() returned a copy, so the new position has no effect until it is set back.
		edit->setTextCursor(cursor);
		edit->ensureCursorVisible();
	});
}

void BTextView::FrameResized(float newWidth, float newHeight)
{
	BView::FrameResized(newWidth, newHeight);
	// A new size can cut the text off or make room for it, so the tool tip is decided again.
	BViewState::Of(this)->RunForView([this](BViewState* state) {
		if (auto* edit = static_cast<QPlainTextEdit*>(state->native))
			TipWholeText(edit);
	});
}

void BTextView::MakeFocus(bool focus)
{
	BView::MakeFocus(focus);
}

void BTextView::AttachedToWindow()
{
	BView::AttachedToWindow();
}

QWidget* BTextView::CreateNativeWidget(QWidget* parent)
{
	auto* edit = new QPlainTextEdit(parent);
	edit->setFrameShape(QFrame::NoFrame);
	edit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
	edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
	// Filled before the signal is connected, so the initial text is not taken for typing.
	edit->setPlainText(qt_convert::text(mText.String(), mText.Length()));
	QObject::connect(edit, &QPlainTextEdit::textChanged, [this, edit] {
		if (mSyncing || Window() == nullptr)
			return;
		BWindow* window = Window();
		window->Lock();
		const QTextCursor cursor = edit->textCursor();
		const QString text = edit->toPlainText();
		// Qt positions count UTF-16 units while the selection here counts UTF-8 bytes, so the text
		// before each position is converted and measured. A cursor after a single "é" is at
		// position 1 in Qt and at byte 2 here.
		const int32 start = static_cast<int32>(text.left(cursor.selectionStart()).toUtf8().size());
		const int32 end = static_cast<int32>(text.left(cursor.selectionEnd()).toUtf8().size());
		TextChangedByUser(text.toUtf8().constData(), start, end);
		window->Unlock();
	});
	ApplyLook(edit);
	return edit;
}

void BTextView::ApplyLook(QPlainTextEdit* edit)
{
	BFont font;
	GetFont(&font);
	edit->setFont(font_private::to_qfont(font));
	QPalette palette = edit->palette();
	palette.setColor(QPalette::Base, qt_convert::opaque(ViewColor()));
	palette.setColor(QPalette::Window, qt_convert::opaque(ViewColor()));
	palette.setColor(QPalette::Text, qt_convert::opaque(mTextColor));
	edit->setPalette(palette);
	edit->setLineWrapMode(mWordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
	// setReadOnly resets the interaction flags, so it must come before setTextInteractionFlags
	// below, or a view that is not selectable would become so.
	edit->setReadOnly(!mEditable);
	Qt::TextInteractionFlags interaction = Qt::NoTextInteraction;
	if (mSelectable || mEditable)
		interaction |= Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard;
	if (mEditable)
		interaction |= Qt::TextEditable;
	edit->setTextInteractionFlags(interaction);
	edit->setFocusPolicy(mEditable || mSelectable ? Qt::StrongFocus : Qt::NoFocus);
	// Of the text rectangle only the left edge is used, as the margin round the text; FitToText
	// counts it twice, for left and right.
	edit->document()->setDocumentMargin(std::max(0.0f, mTextRect.left));
	QTextOption option = edit->document()->defaultTextOption();
	option.setAlignment(mAlignment == B_ALIGN_RIGHT ? Qt::AlignRight
		: mAlignment == B_ALIGN_CENTER ? Qt::AlignHCenter : Qt::AlignLeft);
	edit->document()->setDefaultTextOption(option);
	const QString text = qt_convert::text(mText.String(), mText.Length());
	// Text is replaced only when it differs, because setPlainText drops the cursor position and
	// the undo history. Thus a change of color or font leaves the user's place alone.
	if (edit->toPlainText() != text) {
		// setPlainText emits textChanged at once; the flag makes the handler ignore it, so the
		// selection just stored is not overwritten with the widget's.
		mSyncing = true;
		edit->setPlainText(text);
		mSyncing = false;
		view_accessible::notify(this, QAccessible::NameChanged);
	}
	TipWholeText(edit);
}

void BTextView::TipWholeText(QPlainTextEdit* edit)
{
	// Measured as the editor lays the text out: its end below the view, or
	// an unwrapped line wider than it.
	QTextCursor end(edit->document());
	end.movePosition(QTextCursor::End);
	const bool cut = edit->cursorRect(end).bottom() >= edit->viewport()->height()
		|| (!mWordWrap && edit->horizontalScrollBar()->maximum() > 0);
	// An editable text, or one that fits, gets an empty tip, which also removes an earlier one.
	edit->setToolTip(!mEditable && cut ? edit->toPlainText() : QString());
}

void BTextView::TextChangedByUser(const char* text, int32 selStart, int32 selEnd)
{
	mText.SetTo(text);
	// Must follow the new text, since Select clamps to its length. No sync is needed, as the
	// widget already holds this text.
	Select(selStart, selEnd);
	FitToText();
}

void BTextView::SyncWidget()
{
	BViewState::Of(this)->RunForView([this](BViewState* state) {
		if (auto* edit = static_cast<QPlainTextEdit*>(state->native))
			ApplyLook(edit);
	});
}

void BTextView::FitToText()
{
	// Wrapped text adapts to the view's width, so there is no width to fit.
	if (!mResizable || mWordWrap)
		return;
	float widest = 0;
	const char* line = mText.String();
	// Measures each line without its newline. At the last line the step stays on the closing zero
	// instead of passing it, which ends the loop; an empty text measures nothing.
	for (const char* end; *line != '\0'; line = *end != '\0' ? end + 1 : end) {
		end = strchr(line, '\n');
		if (end == nullptr)
			end = line + strlen(line);
		widest = std::max(widest, StringWidth(line, static_cast<int32>(end - line)));
	}
	// A widest line of 100.3 with a left margin of 5 wants ceil(100.3 + 10 + 4) = 115; a view 90
	// wide then grows by 25, and the container by the same amount.
	const float wanted = std::ceil(widest + 2 * std::max(0.0f, mTextRect.left) + 4);
	const float grow = wanted - Bounds().Width();
	if (grow <= 0)
		return;
	ResizeBy(grow, 0);
	if (mContainer != nullptr)
		mContainer->ResizeBy(grow, 0);
}
