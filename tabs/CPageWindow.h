#pragma once
// The window the pages live in, as they see it: the registered type list they
// share and the copy of the conversion rules the scan takes. The main window
// is one; the pages reach it only through this.
#include "platform/interface/BWindow.h"

class BList;
class CMediaTypeList;

class CPageWindow : public BWindow {
public:
	using BWindow::BWindow;

	virtual CMediaTypeList* MediaTypes() const = 0;
	// Appends copies of the conversion rules (see CTabConversion). The caller
	// holds the window's lock.
	virtual void FillConvList(BList* from, BList* to) = 0;
};
