#pragma once
// One finding of the scan: which check found it, the offending type, the file,
// and for a file whose type a rule rewrote, the type it had before. The texts
// are valid only while the finding is handed over.
struct CFinding {
	// The values of the findings list's row kinds, so a row is made by a cast.
	enum eKind {
		eFile = 1,              // the file's own type
		eApplSignature = 2,     // an application's signature
		eApplSupportedType = 3, // one of an application's supported types
		eContent = 4            // a legal file type that the file's bytes contradict
	};

	// What a file without a type is reported as; it is checked like a type
	// (never acceptable) and a conversion rule may name it as its source.
	static constexpr const char* MISSING_TYPE = "<file type missing>";

	eKind kind;
	const char* type;
	const char* path;
	// The type before a conversion rule rewrote it; null when none applied.
	const char* convertedFrom;
	// Whether the owner may run the file: set only when the run's options ask
	// for it (a picture of an untyped file shows it), false otherwise.
	bool executable;
	// For eContent, the type the bytes show; null otherwise.
	const char* content = nullptr;
};
