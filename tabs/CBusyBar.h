#pragma once
// A small bar that shows a running worker: moving diagonal stripes while
// busy, an empty framed box while idle. Each SetState advances one step.
#include "platform/interface/BView.h"
#include "platform/support/SupportDefs.h"

class BBitmap;

class CBusyBar : public BView {
public:
	CBusyBar(BRect frame, const char* name, uint32 resizingMode);
	~CBusyBar() override;

	// Sets the state, advances the step and draws at once. Lock held.
	void SetState(bool busy);
	void Draw(BRect updateRect) override;

	int16 Step() const { return mStep; }
	bool IsBusy() const { return mBusy; }

private:
	int16 mStep;
	bool mBusy;
	BRect mInner;
	// "ImgBusyBar", shared by every bar and kept for the program's life.
	static BBitmap* mImage;
};
