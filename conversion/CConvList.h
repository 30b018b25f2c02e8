#pragma once
// The list of conversion rules, kept sorted by from-type in byte order; it
// owns its rules and draws them in two aligned columns.
#include "conversion/CConvItem.h"
#include "platform/interface/BListView.h"

class CMediaTypeList;

class CConvList : public BListView {
public:
	explicit CConvList(BRect frame);
	~CConvList() override;

	// Inserts a rule after every rule of a smaller or equal from-type and
	// selects it; an empty side adds nothing.
	void AddEntry(const char* fromType, const char* toType, CMediaTypeList* types);
	// Removes and deletes the selected rule, if any.
	void DeleteEntry();
	void CalcColumns();
	void FreeList();

	// The rule at a row, null past the end.
	CConvItem* ItemAt(int32 index) const;
	float ColumnWidth() const;
	// A rule reaches past the from-column by its arrow and its to-type.
	float ContentWidth() const override;

private:
	// The widest from-type; sets the widest to-type.
	float MeasureAll() const;
	void MeasureIfNeeded() const;
	void SetColumnWidth(float width);

	mutable float mColumnWidth = 10;
	// The widest to-type.
	mutable float mToWidth = 0;
	// False while rules added out of a window wait to be measured.
	mutable bool mMeasured = true;
};
