#pragma once
// The private state of a view: our own data, and the widget that shows it
// while it belongs to a window.
#include <vector>

#include "platform/interface/BFont.h"
#include "platform/interface/BView.h"

class BScrollBar;
class QPainter;

struct LineArrayEntry {
	BPoint start;
	BPoint end;
	rgb_color color;
};

struct DrawingState {
	rgb_color high;
	rgb_color low;
	BFont font;
	drawing_mode mode;
	source_alpha srcAlpha;
	alpha_function alphaFunc;
	float penSize;
	BPoint pen;
};

class BViewState {
public:
	explicit BViewState(BView* owner) : view(owner) {}

	BView* view;
	BRect frame;
	BPoint origin;
	uint32 resizingMode = 0;
	uint32 flags = 0;
	rgb_color viewColor = {255, 255, 255, 255};
	DrawingState draw = {{0, 0, 0, 255}, {255, 255, 255, 255}, BFont(), B_OP_COPY,
		B_PIXEL_ALPHA, B_ALPHA_OVERLAY, 1.0f, BPoint()};
	std::vector<DrawingState> stack;
	BView* parent = nullptr;
	BWindow* window = nullptr;
	BBitmap* bitmap = nullptr;
	std::vector<BView*> children;
	bool hidden = false;
	const BBitmap* viewBitmap = nullptr;
	BRect bitmapSrc;
	BRect bitmapDst;
	uint32 bitmapFollow = 0;
	uint32 bitmapOptions = 0;
	uint32 eventMask = 0;
	BScrollBar* horizontalBar = nullptr;
	BScrollBar* verticalBar = nullptr;
	std::vector<LineArrayEntry>* lines = nullptr;
	QWidget* widget = nullptr;
	QWidget* native = nullptr;
	QPainter* painter = nullptr;
};
