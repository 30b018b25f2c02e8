#pragma once
// The check box of one volume in the checker page: the volume's icon and name
// drawn on yellow, the name red while the scan walks the volume, the icon
// faded while the box is off or disabled. A tick or untick updates the page's
// button.
#include <atomic>

#include "platform/interface/BCheckBox.h"
#include "platform/support/BPoint.h"
#include "platform/support/BString.h"

class BBitmap;
class BVolume;
class CTabIllegal;

class CVolumeItem : public BCheckBox {
public:
	// The box of a volume and its name (from GetName).
	CVolumeItem(const BVolume& volume, const char* name, float width, CTabIllegal* owner);
	~CVolumeItem() override;

	void Draw(BRect update) override;
	void SetValue(int32 value) override;
	void SetEnabled(bool enabled) override;

	// The volume's name, "" when it has none.
	const char* Label() const;
	int32 Device() const { return mDevice; }
	// Sets or clears the being-scanned mark (window thread).
	void Select(bool mark);
	bool IsSelected() const { return mSelected.load(); }
	BBitmap* Icon() const { return mIcon; }
	BPoint TextPos() const { return mTextPos; }
	BPoint IconPos() const { return mIconPos; }

private:
	BString mLabel;
	BPoint mTextPos;
	BPoint mIconPos;
	int32 mDevice;
	BBitmap* mIcon;
	std::atomic<bool> mSelected;
	CTabIllegal* mOwner;
};
