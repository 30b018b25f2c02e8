#pragma once
// One finding of the scan: which check found it, the offending type, the file,
// and for a file whose type a rule rewrote, the type it had before. The texts
// are valid only while the finding is handed over.
//
// A kind is declared here and described once in the table of CFinding.cpp:
// its name in JSON and what the window says of it. The page, the command
// line's text and JSON all take a kind's words from there.
#include "platform/support/SupportDefs.h"

struct CFinding {
	// The values of the findings list's row kinds, so a row is made by a cast.
	enum eKind {
		eFile = 1,              // the file's own type
		eApplSignature = 2,     // an application's signature
		eApplSupportedType = 3, // one of an application's supported types
		eContent = 4,           // a legal file type that the file's bytes contradict
		eMissing = 5,           // a file without a type
		eParameters = 6,        // a legal type that carries parameters
		eUnreadable = 7,        // a folder or an attribute that cannot be read
		// What a run wrote, not findings: they go to the sink's Changed.
		eConverted = 8,         // a type rewritten by a rule
		eIdentified = 9,        // a type given to an untyped file
		eUnwritable = 10        // a finding: an attribute the run was asked to write and could not
	};

	// What a file without a type is reported as; it is checked like a type
	// (never acceptable) and a conversion rule may name it as its source.
	static constexpr const char* MISSING_TYPE = "<file type missing>";
	// The group of what cannot be read; the finding's error says why.
	static constexpr const char* UNREADABLE = "<unreadable>";
	// The group of files whose type or charset the run could not write.
	static constexpr const char* UNWRITABLE = "<unwritable>";

	// The kind's name in JSON ("type", "missing", ...).
	static const char* Name(eKind kind);
	// What the window's description calls the path of a finding of the kind
	// ("File:", "Application:").
	static const char* Subject(eKind kind);
	// The window's error text of the kind, which the finding's detail (the
	// content's type, why it cannot be read) follows.
	static const char* Error(eKind kind);
	// Whether a number is one of the kinds of findings (not of what a run wrote).
	static bool IsFinding(int32 value);
	// Whether the kind tells what the run could not do (read, write): no
	// type, a group of its own, the system's reason as its error.
	static bool IsFailure(eKind kind) { return kind == eUnreadable || kind == eUnwritable; }

	eKind kind;
	// Null for a kind without one (unreadable, unwritable).
	const char* type;
	const char* path;
	// The type before a conversion rule rewrote it; null when none applied.
	const char* convertedFrom;
	// Whether the owner may run the file: set only when the run's options ask
	// for it (a picture of an untyped file shows it), false otherwise.
	bool executable;
	// For eContent, the type the bytes show; null otherwise.
	const char* content = nullptr;
	// For eUnreadable and eUnwritable, the system's reason; null otherwise.
	const char* error = nullptr;

	// What the finding tells beside its path (the content's type, the
	// reason), or null.
	const char* Detail() const { return content != nullptr ? content : error; }
	// The text the finding is grouped under: its type, or the group of its kind.
	const char* Group() const
	{
		return kind == eUnreadable ? UNREADABLE : kind == eUnwritable ? UNWRITABLE : type;
	}
};
