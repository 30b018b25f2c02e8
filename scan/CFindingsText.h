#pragma once
// The one writer of the findings' text, as the checker page copies its rows
// and "typewarden check" prints them: each group's type on a line, the paths
// of its rows one a line below it, and a line of dashes (LINE) before every
// group that does not open the text. A text may be written in pieces (the
// command lays its parts out side by side): a piece that continues a text
// says so, and its first group gets its line of dashes.
#include <string>
#include <string_view>

class CFindingsText {
public:
	enum TStart {
		OPENS_TEXT,      // nothing came before
		CONTINUES_TEXT   // rows or groups came before
	};
	enum TSeparators {
		SEPARATED,       // a line of dashes before each group but the first
		UNSEPARATED      // the lines alone (a copy of selected rows)
	};

	explicit CFindingsText(std::string* out, TStart start = OPENS_TEXT,
		TSeparators separators = SEPARATED);

	void Group(std::string_view type);
	void Row(std::string_view path);

private:
	void Line(std::string_view text);

	std::string* mOut;
	bool mWritten;
	const bool mSeparated;
};
