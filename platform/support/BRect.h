/*
 * Holds four float edges as the whole state of a rectangle and derives sizes, corners and tests
 * from them. No constructor or setter orders the edges, so IsValid() is what tells a usable
 * rectangle from an empty one. The small accessors are inline; the rest work on the same public
 * fields.
 */
#pragma once
// A rectangle whose right and bottom edges are inclusive: left 0 to right 9
// covers 10 pixels, and Width() is right - left (9).
#include "platform/support/BPoint.h"
#include "platform/support/SupportDefs.h"

class BRect {
public:
	float left;
	float top;
	float right;
	float bottom;

	// An invalid rectangle, as the platform's default.
	constexpr BRect() : left(0), top(0), right(-1), bottom(-1) {}
	// Edges are stored as given, even when left is greater than right.
	constexpr BRect(float l, float t, float r, float b) : left(l), top(t), right(r), bottom(b) {}
	constexpr BRect(BPoint leftTop, BPoint rightBottom)
		: left(leftTop.x), top(leftTop.y), right(rightBottom.x), bottom(rightBottom.y) {}

	void Set(float l, float t, float r, float b) { left = l; top = t; right = r; bottom = b; }

	// One less than the pixels covered, so a width of 0 is still one pixel column; the default
	// rectangle gives -1.
	float Width() const { return right - left; }
	float Height() const { return bottom - top; }
	int32 IntegerWidth() const;
	int32 IntegerHeight() const;
	// Equal edges are valid because both are inclusive.
	bool IsValid() const { return left <= right && top <= bottom; }

	BPoint LeftTop() const { return BPoint(left, top); }
	BPoint RightBottom() const { return BPoint(right, bottom); }
	BPoint LeftBottom() const { return BPoint(left, bottom); }
	BPoint RightTop() const { return BPoint(right, top); }

	// Positive amounts shrink the rectangle from both sides, so its width falls by twice dx;
	// negative amounts grow it.
	BRect& InsetBy(float dx, float dy);
	BRect& OffsetBy(float dx, float dy);
	BRect& OffsetTo(float x, float y);
	BRect& OffsetTo(BPoint p) { return OffsetTo(p.x, p.y); }
	BRect& OffsetBy(BPoint p) { return OffsetBy(p.x, p.y); }
	// The Copy variants leave this rectangle unchanged.
	BRect InsetByCopy(float dx, float dy) const;
	BRect OffsetByCopy(float dx, float dy) const;
	BRect OffsetToCopy(float x, float y) const;

	bool Contains(BPoint p) const;
	bool Contains(const BRect& r) const;
	bool Intersects(const BRect& r) const;
	BRect operator&(const BRect& r) const;   // intersection
	BRect operator|(const BRect& r) const;   // union

	// Compares the edges exactly, so two invalid rectangles with different edges are not equal.
	bool operator==(const BRect& r) const
	{
		return left == r.left && top == r.top && right == r.right && bottom == r.bottom;
	}
	bool operator!=(const BRect& r) const { return !(*this == r); }
};
