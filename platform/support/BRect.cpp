/*
 * Moves, resizes and compares rectangles by plain arithmetic on their edges. The changing methods
 * return the rectangle itself so that calls chain, and the Copy variants run them on a copy.
 * Nothing puts crossed edges back in order, so a result can be invalid.
 */
#include "platform/support/BRect.h"

#include <algorithm>
#include <cmath>

int32 BRect::IntegerWidth() const
{
	// Rounds up: left 0 to right 9.5 gives 10.
	return static_cast<int32>(std::ceil(right - left));
}

int32 BRect::IntegerHeight() const
{
	return static_cast<int32>(std::ceil(bottom - top));
}

BRect& BRect::InsetBy(float dx, float dy)
{
	left += dx;
	right -= dx;
	top += dy;
	bottom -= dy;
	return *this;
}

BRect& BRect::OffsetBy(float dx, float dy)
{
	left += dx;
	right += dx;
	top += dy;
	bottom += dy;
	return *this;
}

BRect& BRect::OffsetTo(float x, float y)
{
	// Moving all edges by the corner's distance keeps the size.
	return OffsetBy(x - left, y - top);
}

BRect BRect::InsetByCopy(float dx, float dy) const
{
	BRect copy(*this);
	return copy.InsetBy(dx, dy);
}

BRect BRect::OffsetByCopy(float dx, float dy) const
{
	BRect copy(*this);
	return copy.OffsetBy(dx, dy);
}

BRect BRect::OffsetToCopy(float x, float y) const
{
	BRect copy(*this);
	return copy.OffsetTo(x, y);
}

bool BRect::Contains(BPoint p) const
{
	return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom;
}

bool BRect::Contains(const BRect& r) const
{
	return r.left >= left && r.right <= right && r.top >= top && r.bottom <= bottom;
}

bool BRect::Intersects(const BRect& r) const
{
	// Edges are inclusive, so rectangles that share just an edge intersect; an invalid one
	// intersects nothing.
	return IsValid() && r.IsValid() && r.left <= right && r.right >= left && r.top <= bottom
		&& r.bottom >= top;
}

BRect BRect::operator&(const BRect& r) const
{
	// Rectangles that lie apart give crossed edges: 0 to 9 with 20 to 29 gives left 20 and right
	// 9, which IsValid() rejects.
	return BRect(std::max(left, r.left), std::max(top, r.top), std::min(right, r.right),
		std::min(bottom, r.bottom));
}

BRect BRect::operator|(const BRect& r) const
{
	return BRect(std::min(left, r.left), std::min(top, r.top), std::max(right, r.right),
		std::max(bottom, r.bottom));
}
