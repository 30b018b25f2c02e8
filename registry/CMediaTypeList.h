#pragma once
// The registered media types: loaded from "mimetypes" in the settings folder or
// from the preset among the program's resources, and the validity check of a
// type string against them.
//
// The window thread rebuilds the list while a scan's worker may be checking
// types: a load builds the new content aside and swaps it in under an exclusive
// lock that IsInvalid holds shared, so a check sees the old list or the new one.
// Loading, adding and walking the entries belong to the window thread.
#include <cstddef>
#include <shared_mutex>
#include <string>

#include "platform/support/BList.h"

class BListItem;
class BOutlineListView;
class BPath;
class CMediaType;

class CMediaTypeList : public BList {
public:
	CMediaTypeList();
	~CMediaTypeList() override;

	// Empties the list and fills it from "mimetypes", else from the preset;
	// true when it came from the file.
	bool LoadRegisteredTypes();
	// The "mimetypes" file of the settings folder, when there is one.
	static bool FindFile(BPath* path);
	// The two sources on their own. LoadFile gives false and leaves the list
	// as it was when the path is not a file that can be read. LoadPreset takes
	// NUL-terminated lines; data may be NULL when size is 0.
	bool LoadFile(const char* path);
	void LoadPreset(const char* data, size_t size);

	// `text` is a top-level line without its marker; NULL when its name is
	// rejected.
	CMediaType* AddMediaType(const char* text);
	CMediaType* MediaTypeListAt(long index) const;

	// 0 registered (or an "x-" subtype of a registered top-level type),
	// 1 subtype not registered, 2 not well formed, 3 top-level type not
	// registered; caseSensitive: "TEXT/Plain" is not "text/plain". The mode
	// is the caller's, so checks with either run side by side. Safe to call
	// from any thread.
	int IsInvalid(const char* type, bool caseSensitive) const;
	// Whether the list holds the type itself, "x-" subtypes not taken as
	// registered; the case mode counts as for IsInvalid.
	bool IsRegistered(const char* type, bool caseSensitive) const;

	// Makes one row of the outline (the registered types page's kind of
	// row): a top-level type, or a full top/sub name, with its date.
	typedef BListItem* (*TMakeRow)(const char* text, const char* date, bool subType);

	// Fills the registered types outline with rows made by makeRow; gives the
	// width of the widest top/sub text in the fixed font.
	float FillOutlineList(BOutlineListView* view, TMakeRow makeRow) const;
	// The number of top-level types and of subtypes, as the outline would show.
	void CountTypes(long* topCount, long* subCount) const;
	// The newest date of a registration in the list ("YYYY-MM-DD"), empty
	// when no entry has one.
	std::string Newest() const;
	// Where the list in use came from: "built-in" when not from the file,
	// else the source the last update wrote beside it ("https", "ftp"), or
	// "file" for a list no update of ours wrote.
	static std::string Source(bool fromFile);
	// The first of IANA's standard top-level types (application, audio, font,
	// image, message, model, multipart, text, video) that a "mimetypes" text
	// has no line for; null when it has them all. Every registry of IANA's
	// holds them, so a text without one came from a truncated or foreign
	// document and must not replace the list.
	static const char* LackedStandardType(const char* text);
	// The file beside "mimetypes" that names the source of its list.
	static constexpr const char* SOURCE_FILE = "mimetypes.source";

private:
	// IsInvalid's answer, with or without the "x-" subtypes of a registered
	// top-level type taken as registered.
	int Judge(const char* type, bool caseSensitive, bool experimentalAccepted) const;
	void Replace(BList& fresh);
	static void DeleteTypes(BList& types);

	mutable std::shared_mutex mLock;
};
