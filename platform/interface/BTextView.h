#pragma once
// Multi-line text, the desktop's own text field. It keeps the text itself,
// so it also serves unattached as a text buffer. Byte offsets count UTF-8
// bytes.
#include "platform/interface/BView.h"
#include "platform/support/BString.h"

class BFont;
class QPlainTextEdit;

class BTextView : public BView {
public:
	BTextView(BRect frame, const char* name, BRect textRect, uint32 resizingMode, uint32 flags);
	BTextView(BRect frame, const char* name, BRect textRect, const BFont* font,
		const rgb_color* color, uint32 resizingMode, uint32 flags);
	~BTextView() override;

	void SetText(const char* text);
	void SetText(const char* text, int32 length);
	const char* Text() const { return mText.String(); }
	int32 TextLength() const { return mText.Length(); }
	void GetText(int32 offset, int32 length, char* buffer) const;
	char ByteAt(int32 offset) const;
	// Inserts at the end of the selection (the end of the text unless the
	// user or Select moved it).
	void Insert(const char* text);
	void Insert(const char* text, int32 length);
	void Insert(int32 offset, const char* text, int32 length);
	// Deletes the selection.
	void Delete();
	void Delete(int32 startOffset, int32 endOffset);
	void Select(int32 startOffset, int32 endOffset);
	void SelectAll();
	void GetSelection(int32* startOffset, int32* endOffset) const;
	int32 CountLines() const;
	// The height of one line in the view's font (all lines are alike).
	float LineHeight(int32 lineNumber = 0) const;
	float TextHeight(int32 startLine, int32 endLine) const;

	void SetTextRect(BRect rect);
	BRect TextRect() const { return mTextRect; }
	void SetWordWrap(bool wrap);
	bool DoesWordWrap() const { return mWordWrap; }
	void MakeEditable(bool editable = true);
	bool IsEditable() const { return mEditable; }
	void MakeSelectable(bool selectable = true);
	bool IsSelectable() const { return mSelectable; }
	// A resizable view grows and shrinks with its text (so does the container
	// when one is given).
	void MakeResizable(bool resize, BView* resizeView = nullptr);
	bool IsResizable() const { return mResizable; }
	void SetStylable(bool stylable) { mStylable = stylable; }
	bool IsStylable() const { return mStylable; }
	void SetAlignment(alignment flag);
	alignment Alignment() const { return mAlignment; }
	void SetMaxBytes(int32 max) { mMaxBytes = max; }
	int32 MaxBytes() const { return mMaxBytes; }
	void SetFontAndColor(const BFont* font, uint32 mode = B_FONT_ALL, const rgb_color* color = nullptr);
	void GetFontAndColor(BFont* font, rgb_color* color) const;
	void SetFont(const BFont* font, uint32 mask = B_FONT_ALL) override;
	void SetViewColor(rgb_color color) override;
	void ScrollToSelection();
	void ScrollToOffset(int32 offset);

	void FrameResized(float newWidth, float newHeight) override;
	void MakeFocus(bool focus = true) override;
	void AttachedToWindow() override;

protected:
	QWidget* CreateNativeWidget(QWidget* parent) override;

private:
	void TextChangedByUser(const char* text, int32 selStart, int32 selEnd);
	void TextSet();
	void SyncWidget();
	void ApplyLook(QPlainTextEdit* edit);
	// A text the user cannot edit that does not fit its view is shown whole
	// in the view's tool tip (and so to screen readers as its description).
	void TipWholeText(QPlainTextEdit* edit);
	void FitToText();

	BString mText;
	BRect mTextRect;
	rgb_color mTextColor;
	int32 mSelStart = 0;
	int32 mSelEnd = 0;
	int32 mMaxBytes = 0x7fffffff;
	alignment mAlignment = B_ALIGN_LEFT;
	BView* mContainer = nullptr;
	bool mWordWrap = true;
	bool mEditable = true;
	bool mSelectable = true;
	bool mResizable = false;
	bool mStylable = false;
	bool mSyncing = false;
};
