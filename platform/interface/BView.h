#pragma once
// A rectangle of a window that draws itself and takes input. The view keeps
// its own frame (in its parent's coordinates), its bounds (its own
// coordinates, left top at the scroll origin), its resizing mode, colours and
// font; it is shown through a widget of the platform while it belongs to a
// window. Draw is called from the widget's paint event, in view coordinates;
// drawing calls made outside Draw (and outside a bitmap's lock) only ask for
// a repaint. A worker that holds the window's lock may change the view's
// data, Invalidate it and set scroll bars: the repaint is queued to the GUI
// thread. Everything else belongs to the GUI thread.
#include "platform/app/BHandler.h"
#include "platform/interface/BFont.h"
#include "platform/interface/GraphicsDefs.h"
#include "platform/interface/InterfaceDefs.h"
#include "platform/support/BPoint.h"
#include "platform/support/BRect.h"
#include "platform/support/SupportDefs.h"
#include "platform/support/rgb_color.h"

class BBitmap;
class BMessage;
class BScrollBar;
class BScrollView;
class BWindow;
class BViewState;
class QWidget;

// A null view colour: the view is not filled before Draw.
inline constexpr rgb_color B_TRANSPARENT_VIEW_COLOR = {0x77, 0x74, 0x77, 0x00};

class BView : public BHandler {
public:
	BView(BRect frame, const char* name, uint32 resizingMode, uint32 flags);
	~BView() override;

	// Hooks.
	virtual void AttachedToWindow();
	virtual void AllAttached();
	virtual void DetachedFromWindow();
	virtual void AllDetached();
	virtual void Draw(BRect updateRect);
	virtual void DrawAfterChildren(BRect updateRect);
	virtual void MouseDown(BPoint where);
	virtual void MouseUp(BPoint where);
	virtual void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage);
	virtual void KeyDown(const char* bytes, int32 numBytes);
	virtual void KeyUp(const char* bytes, int32 numBytes);
	virtual void Pulse();
	virtual void FrameMoved(BPoint newPosition);
	virtual void FrameResized(float newWidth, float newHeight);
	virtual void WindowActivated(bool active);
	virtual void TargetedByScrollView(BScrollView* scrollView);
	void MessageReceived(BMessage* message) override;

	// The tree.
	BWindow* Window() const;
	BView* Parent() const;
	virtual void AddChild(BView* child, BView* before = nullptr);
	virtual bool RemoveChild(BView* child);
	bool RemoveSelf();
	int32 CountChildren() const;
	BView* ChildAt(int32 index) const;
	BView* NextSibling() const;
	BView* PreviousSibling() const;
	BView* FindView(const char* name) const;

	// Geometry. Frame in the parent's coordinates; Bounds in the view's own,
	// with the scroll origin at its left top.
	BRect Frame() const;
	BRect Bounds() const;
	void MoveTo(BPoint where);
	void MoveTo(float x, float y);
	void MoveBy(float dx, float dy);
	void ResizeTo(float width, float height);
	void ResizeBy(float dw, float dh);
	virtual void ScrollTo(BPoint where);
	void ScrollTo(float x, float y) { ScrollTo(BPoint(x, y)); }
	void ScrollBy(float dx, float dy);
	virtual void GetPreferredSize(float* width, float* height);
	virtual void ResizeToPreferred();
	uint32 ResizingMode() const;
	virtual void SetResizingMode(uint32 mode);
	uint32 Flags() const;
	virtual void SetFlags(uint32 flags);
	virtual void Show();
	virtual void Hide();
	bool IsHidden() const;
	virtual void MakeFocus(bool focus = true);
	bool IsFocus() const;
	// The scroll bar that a scroll view gave this view, or null.
	BScrollBar* ScrollBar(orientation posture) const;

	void ConvertToScreen(BPoint* point) const;
	BPoint ConvertToScreen(BPoint point) const;
	void ConvertToScreen(BRect* rect) const;
	BRect ConvertToScreen(BRect rect) const;
	void ConvertFromScreen(BPoint* point) const;
	BPoint ConvertFromScreen(BPoint point) const;
	void ConvertFromScreen(BRect* rect) const;
	BRect ConvertFromScreen(BRect rect) const;
	void ConvertToParent(BPoint* point) const;
	BPoint ConvertToParent(BPoint point) const;
	void ConvertToParent(BRect* rect) const;
	BRect ConvertToParent(BRect rect) const;
	void ConvertFromParent(BPoint* point) const;
	BPoint ConvertFromParent(BPoint point) const;
	void ConvertFromParent(BRect* rect) const;
	BRect ConvertFromParent(BRect rect) const;

	// Colours.
	virtual void SetViewColor(rgb_color color);
	void SetViewColor(uint8 red, uint8 green, uint8 blue, uint8 alpha = 255);
	rgb_color ViewColor() const;
	virtual void SetHighColor(rgb_color color);
	void SetHighColor(uint8 red, uint8 green, uint8 blue, uint8 alpha = 255);
	rgb_color HighColor() const;
	virtual void SetLowColor(rgb_color color);
	void SetLowColor(uint8 red, uint8 green, uint8 blue, uint8 alpha = 255);
	rgb_color LowColor() const;
	// A picture drawn behind the view's contents: src of the bitmap into dst of
	// the view, tiled with B_TILE_BITMAP; followFlags anchor it to an edge of
	// the view. The view does not own the bitmap.
	void SetViewBitmap(const BBitmap* bitmap, BRect srcRect, BRect dstRect,
		uint32 followFlags = B_FOLLOW_TOP | B_FOLLOW_LEFT, uint32 options = B_TILE_BITMAP);
	void SetViewBitmap(const BBitmap* bitmap, uint32 followFlags = B_FOLLOW_TOP | B_FOLLOW_LEFT,
		uint32 options = B_TILE_BITMAP);
	void ClearViewBitmap();

	// The drawing state.
	virtual void SetDrawingMode(drawing_mode mode);
	drawing_mode DrawingMode() const;
	void SetBlendingMode(source_alpha srcAlpha, alpha_function alphaFunc);
	void GetBlendingMode(source_alpha* srcAlpha, alpha_function* alphaFunc) const;
	virtual void SetPenSize(float size);
	float PenSize() const;
	void MovePenTo(BPoint point);
	void MovePenTo(float x, float y);
	void MovePenBy(float dx, float dy);
	BPoint PenLocation() const;
	virtual void SetFont(const BFont* font, uint32 mask = B_FONT_ALL);
	void GetFont(BFont* font) const;
	void SetFontSize(float size);
	void GetFontHeight(font_height* height) const;
	float StringWidth(const char* string) const;
	float StringWidth(const char* string, int32 length) const;
	void PushState();
	void PopState();

	// Drawing, in view coordinates; rectangles are inclusive.
	void StrokeLine(BPoint toPoint, pattern p = B_SOLID_HIGH);
	void StrokeLine(BPoint start, BPoint end, pattern p = B_SOLID_HIGH);
	void StrokeRect(BRect rect, pattern p = B_SOLID_HIGH);
	void FillRect(BRect rect, pattern p = B_SOLID_HIGH);
	void StrokeEllipse(BRect rect, pattern p = B_SOLID_HIGH);
	void FillEllipse(BRect rect, pattern p = B_SOLID_HIGH);
	void StrokeTriangle(BPoint p1, BPoint p2, BPoint p3, pattern p = B_SOLID_HIGH);
	void FillTriangle(BPoint p1, BPoint p2, BPoint p3, pattern p = B_SOLID_HIGH);
	void BeginLineArray(int32 count);
	void AddLine(BPoint start, BPoint end, rgb_color color);
	void EndLineArray();
	// The text's base line starts at the pen (or at the point), in the high
	// colour; the pen moves to the text's end.
	void DrawString(const char* string);
	void DrawString(const char* string, int32 length);
	void DrawString(const char* string, BPoint where);
	void DrawString(const char* string, int32 length, BPoint where);
	void DrawBitmap(const BBitmap* bitmap);
	void DrawBitmap(const BBitmap* bitmap, BPoint where);
	void DrawBitmap(const BBitmap* bitmap, BRect dstRect);
	void DrawBitmap(const BBitmap* bitmap, BRect srcRect, BRect dstRect);
	void DrawBitmapAsync(const BBitmap* bitmap);
	void DrawBitmapAsync(const BBitmap* bitmap, BPoint where);
	void DrawBitmapAsync(const BBitmap* bitmap, BRect dstRect);
	void DrawBitmapAsync(const BBitmap* bitmap, BRect srcRect, BRect dstRect);
	// May be called by a worker holding the window's lock.
	void Invalidate();
	void Invalidate(BRect rect);
	void Sync() const;
	void Flush() const;

	// Input.
	// While a button is down, every pointer event goes to this view, also
	// outside it, until the buttons are released.
	status_t SetMouseEventMask(uint32 mask, uint32 options = 0);
	// The pointer in view coordinates and the buttons held now.
	void GetMouse(BPoint* location, uint32* buttons, bool checkMessageQueue = true);
	// Starts a drag of the message with the image (handed over to the drag),
	// the pointer held at offset within it.
	void DragMessage(BMessage* message, BBitmap* image, drawing_mode dragMode, BPoint offset,
		BHandler* replyTo = nullptr);
	void DragMessage(BMessage* message, BBitmap* image, BPoint offset, BHandler* replyTo = nullptr);
	void DragMessage(BMessage* message, BRect dragRect, BHandler* replyTo = nullptr);

	// For screen readers: the name of a view that draws its own text (a kit
	// control's label names it otherwise), and the role of a view of no kind
	// of the kit's.
	void SetAccessibleName(const char* name);
	const char* AccessibleName() const;
	void SetAccessibleRole(accessible_role role);
	accessible_role AccessibleRole() const;

	// For the platform and for tests: the widget that shows the view while it
	// belongs to a window, else null. GUI thread only.
	QWidget* NativeWidget() const;

protected:
	// For controls made of a native widget: the widget to show inside the
	// view's own, made when the view is attached; null for drawn views.
	virtual QWidget* CreateNativeWidget(QWidget* parent);
	// The native widget made by CreateNativeWidget, while attached.
	QWidget* NativeChild() const;
	// Where the native widget goes, in view coordinates; the bounds unless a
	// control says otherwise.
	virtual BRect NativeChildFrame() const;

private:
	friend class BViewState;
	friend class BWindow;
	friend class BBitmap;
	BViewState* mState;
};
