/*
 * Lays out and paints the check box of one volume. The constructor loads the icon and fixes the
 * icon and text positions once, from the font and the size of a box without label; Draw only reads
 * them. Later changes of value, enabled state or scan mark store the new state first and then ask
 * for a redraw.
 */
#include "checker/CVolumeItem.h"

#include "checker/CTabIllegal.h"
#include "common/Constants.h"
#include "platform/interface/BBitmap.h"
#include "platform/interface/BFont.h"
#include "platform/storage/BDirectory.h"
#include "platform/storage/BNode.h"
#include "platform/storage/BNodeInfo.h"
#include "platform/storage/BVolume.h"

namespace {

const rgb_color VOLUME_YELLOW = {255, 233, 0, 255};
const rgb_color SCANNED_RED = {255, 0, 0, 255};

// The file manager's icon of the volume's root folder, or null.
BBitmap* VolumeIcon(const BVolume& volume)
{
	// The caller owns the bitmap; a failure at any step gives null, and the box then shows its
	// name alone.
	BDirectory root;
	BNode node;
	BNodeInfo info;
	if (volume.GetRootDirectory(&root) != B_OK || node.SetTo(&root, "") != B_OK
		|| info.SetTo(&node) != B_OK)
		return nullptr;
	BBitmap* icon = new BBitmap(BRect(0, 0, 15, 15), B_CMAP8);
	if (info.GetTrackerIcon(icon, B_MINI_ICON) != B_OK) {
		delete icon;
		return nullptr;
	}
	return icon;
}

}

CVolumeItem::CVolumeItem(const BVolume& volume, const char* name, float width,
	CTabIllegal* owner)
	:
	BCheckBox(BRect(0, 0, 0, 9), "", "", nullptr, B_FOLLOW_LEFT_RIGHT | B_FOLLOW_TOP,
		B_WILL_DRAW | B_NAVIGABLE),
	mLabel(name),
	mDevice(int32(volume.Device())),
	mIcon(VolumeIcon(volume)),
	mSelected(false),
	mOwner(owner)
{
	SetViewColor(VOLUME_YELLOW);
	SetLowColor(VOLUME_YELLOW);
	// The box draws the name itself; a screen reader hears it as the label.
	SetAccessibleName(mLabel.String());

	// The base label is empty, so this measures the bare check box, and its width tells where the
	// icon starts.
	ResizeToPreferred();
	font_height height;
	GetFontHeight(&height);
	float w = Bounds().Width();
	float hb = Bounds().Height();
	// With w = 20 the icon covers x 17 to 32 and the name starts at 39, or at 17 without an icon.
	mTextPos.Set(mIcon != nullptr ? w - 3 + 22 : w - 3, (hb + height.ascent - height.descent) * 0.5f);
	mIconPos.Set(w - 3, mTextPos.y - 15);
	ResizeTo(width, hb);
	// An icon that would start above the box makes it taller: at y = -3 the height grows by 2 and
	// the icon moves to 1.
	if (mIconPos.y < 0) {
		ResizeTo(width, hb - mIconPos.y - 1);
		mIconPos.y = 1;
	}
}

CVolumeItem::~CVolumeItem()
{
	delete mIcon;
}

void CVolumeItem::Draw(BRect update)
{
	bool on = IsEnabled() && Value() == B_CONTROL_ON;
	SetDrawingMode(B_OP_COPY);
	BCheckBox::Draw(update);

	if (mSelected)
		SetHighColor(SCANNED_RED);
	else
		SetHighColor(tint_color(RGB_BLACK, IsEnabled() ? B_NO_TINT : B_LIGHTEN_2_TINT));
	DrawString(mLabel.String(), mTextPos);

	if (mIcon != nullptr) {
		SetDrawingMode(on ? B_OP_OVER : B_OP_BLEND);
		DrawBitmap(mIcon, mIconPos);
		SetDrawingMode(B_OP_COPY);
	}
}

void CVolumeItem::SetValue(int32 value)
{
	// Stored before the owner is called, so the page finds the new value when it looks at the
	// boxes.
	BCheckBox::SetValue(value);
	Invalidate();
	if (mOwner != nullptr)
		mOwner->ProcessVolumeListChange();
}

void CVolumeItem::SetEnabled(bool enabled)
{
	BCheckBox::SetEnabled(enabled);
	Invalidate();
}

const char* CVolumeItem::Label() const
{
	return mLabel.String();
}

void CVolumeItem::Select(bool mark)
{
	mSelected = mark;
	if (mOwner != nullptr)
		Invalidate();
}
