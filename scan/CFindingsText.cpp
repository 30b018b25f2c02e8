/*
 * Appends lines to the caller's string, which must outlive the writer; each line sets the flag
 * that makes a later group start with dashes.
 */
#include "scan/CFindingsText.h"

#include "common/Constants.h"

CFindingsText::CFindingsText(std::string* out, TStart start, TSeparators separators)
	: mOut(out), mWritten(start == CONTINUES_TEXT), mSeparated(separators == SEPARATED)
{
}

void CFindingsText::Group(std::string_view type)
{
	if (mSeparated && mWritten)
		mOut->append(LINE);
	Line(type);
}

void CFindingsText::Row(std::string_view path)
{
	Line(path);
}

void CFindingsText::Line(std::string_view text)
{
	mOut->append(text).push_back('\n');
	mWritten = true;
}
