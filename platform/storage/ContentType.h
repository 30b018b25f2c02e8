#pragma once
// What a file's bytes say its type is, by the desktop's magic rules alone
// (shared-mime-info's compiled cache through MimeCache, else QMimeDatabase;
// never the file's name), and whether a stored type agrees with it.
#include <cstddef>
#include <string>

#include "platform/support/SupportDefs.h"

class BDirectory;
class BEntry;

class ContentType {
public:
	// The most bytes the magic rules look at: the largest offset + length of
	// a rule in the desktop's "magic" files (found once), MOST_BYTES at most.
	static size_t BytesNeeded();
	// A rule file that asks for more is cut here, so no file makes a read grow
	// without bound.
	static constexpr size_t MOST_BYTES = 1 << 20;
	// What is read when no "magic" file can be found.
	static constexpr size_t FALLBACK_BYTES = 65536;

	// What is read first: the desktop's rules look further only behind a
	// first test that matched (a DTS-HD sound), so more is read only when one
	// of those could still decide.
	static constexpr size_t FIRST_BYTES = 4096;

	// Reads the start of the entry with one open (inside folder when it is
	// given, else by its path; links never followed; the access time left
	// alone where the kernel allows it), at most BytesNeeded() bytes, and
	// names the type they show: "" when it is not definite, and for an empty
	// file. When the own magic rules of tryFirst (a type's name, may be null)
	// match the bytes, that type is the one they show and no other is looked
	// for. bytesRead and byWords (may be null) receive the bytes read and
	// OpensByWords.
	static status_t Detect(const BDirectory* folder, const BEntry* entry, std::string* type,
		size_t* bytesRead = nullptr, bool* byWords = nullptr, const char* tryFirst = nullptr);
	// The definite type the bytes show by magic, else "": no rule matched, or
	// only a type that every file of its kind has (application/octet-stream,
	// text/plain, and the type of empty data).
	static std::string OfData(const char* data, size_t size);
	// Whether a text's type can only have come from words or tags in it: it
	// opens (after a byte order mark and blanks) with neither "#!" (a script's
	// interpreter) nor a declaration ("<?xml", "<!DOCTYPE html", "<!ENTITY",
	// but not a comment "<!--"), which say what a text is; an element such
	// as "<h1>" may open Markdown as well as HTML.
	static bool OpensByWords(const char* data, size_t size);
	// The database's own name of a stored type (an alias gives its type),
	// letter case aside without caseSensitive; null when the type is unknown.
	static const char* KnownName(const char* stored, bool caseSensitive);

	// Why a stored type agrees with a definite content type, or eDiffers.
	enum TAgreement {
		eDiffers,
		// It is that type or one of its aliases, a type it inherits from
		// (application/xml on an SVG picture), or a type that inherits from it.
		eRelated,
		// A kind of the other that the database does not relate (a CA's
		// certificate is a certificate).
		eKindred,
		// With byWords (OpensByWords) both are text types: magic guesses at a
		// text's language from a word such as "function" or a tag.
		eWordsOnly,
		// The two types' magic rules share a first test, so the same bytes may
		// give either (every ELF file shows application/x-executable, a
		// library is application/x-sharedlib).
		eSharedTest,
	};
	// Without caseSensitive, letter case does not count.
	static TAgreement Agreement(const char* stored, const char* content, bool caseSensitive,
		bool byWords = false);
	// Whether Agreement is not eDiffers.
	static bool Fits(const char* stored, const char* content, bool caseSensitive,
		bool byWords = false);
};
