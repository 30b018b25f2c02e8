#pragma once
// One list row drawn into a picture of its own, the way its list draws it,
// so that a test can read the pixels at places it knows.
#include <functional>
#include <memory>
#include <string>

#include "platform/interface/BBitmap.h"
#include "platform/interface/BView.h"
#include "platform/support/rgb_color.h"

class RowPicture {
public:
	// owner joins the picture and belongs to it from then on.
	RowPicture(BRect bounds, BView* owner)
		: mBitmap(std::make_unique<BBitmap>(bounds, B_RGBA32, true)), mOwner(owner)
	{
		mBitmap->AddChild(owner);
	}

	// A plain view as the owner, for rows that draw themselves into any view.
	explicit RowPicture(BRect bounds)
		: RowPicture(bounds, new BView(bounds, "", B_FOLLOW_NONE, B_WILL_DRAW))
	{
	}

	~RowPicture()
	{
		mBitmap->RemoveChild(mOwner);
		delete mOwner;
	}

	// False, and nothing drawn, when the picture could not be locked.
	bool Draw(const std::function<void(BView*)>& draw)
	{
		if (!mBitmap->Lock())
			return false;
		draw(mOwner);
		mOwner->Sync();
		mBitmap->Unlock();
		return true;
	}

	const BView* Owner() const { return mOwner; }

	rgb_color At(int32 x, int32 y) const { return mBitmap->ColorAt(x, y); }

	// Every byte of the picture, to compare two pictures whole.
	std::string Bytes() const
	{
		return std::string(static_cast<const char*>(mBitmap->Bits()), mBitmap->BitsLength());
	}

	// The darkest pixel (least sum of red, green and blue) in the columns from
	// left to right, over the whole height.
	rgb_color Darkest(int32 left, int32 right) const
	{
		rgb_color darkest = {255, 255, 255, 255};
		const BRect bounds = mBitmap->Bounds();
		for (int32 y = 0; y <= bounds.IntegerHeight(); y++) {
			for (int32 x = left; x <= right; x++) {
				const rgb_color c = At(x, y);
				if (c.red + c.green + c.blue < darkest.red + darkest.green + darkest.blue)
					darkest = c;
			}
		}
		return darkest;
	}

	// The first column from left on that holds a pixel other than white.
	int32 FirstInk(int32 left) const
	{
		const BRect bounds = mBitmap->Bounds();
		for (int32 x = left; x <= bounds.IntegerWidth(); x++) {
			for (int32 y = 0; y <= bounds.IntegerHeight(); y++) {
				const rgb_color c = At(x, y);
				if (c.red != 255 || c.green != 255 || c.blue != 255)
					return x;
			}
		}
		return -1;
	}

	// The last column up to right that holds a pixel other than white, or -1.
	int32 LastInk(int32 right) const
	{
		for (int32 x = right; x >= 0; x--) {
			if (FirstInk(x) == x)
				return x;
		}
		return -1;
	}

	// The pixel of the strongest red: greatest red above the mean of green
	// and blue.
	rgb_color Reddest(int32 left, int32 right) const
	{
		rgb_color reddest = {255, 255, 255, 255};
		int best = 0;
		const BRect bounds = mBitmap->Bounds();
		for (int32 y = 0; y <= bounds.IntegerHeight(); y++) {
			for (int32 x = left; x <= right; x++) {
				const rgb_color c = At(x, y);
				const int redness = c.red - (c.green + c.blue) / 2;
				if (redness > best) {
					best = redness;
					reddest = c;
				}
			}
		}
		return reddest;
	}

private:
	std::unique_ptr<BBitmap> mBitmap;
	BView* mOwner;
};
