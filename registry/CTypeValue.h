#pragma once
// A stored type value as HTTP writes it: a media type and its parameters
// (RFC 9110, section 8.3.1):
//   type "/" subtype *( OWS ";" OWS [ name "=" ( token / quoted-string ) ] )
// "curl --xattr" stores the whole Content-Type header, so most downloads
// carry "text/html; charset=UTF-8".
#include <string>

class CTypeValue {
public:
	// Splits the value at its first ";": the type, without the blanks before
	// the ";", and the parameters, from those blanks on. False (and nothing
	// set) when the value holds no ";".
	static bool Split(const char* value, std::string* type, std::string* parameters);
	// Whether the parameters (as Split gives them) follow the grammar: empty
	// parameters (";;", a ";" at the end) and blanks around ";" are allowed; a
	// parameter without "=", with nothing after it or with a bad token is not.
	static bool WellFormed(const char* parameters);
	// The value of the parameter of that name (letter case ignored), a quoted
	// one unquoted; false when there is none. The parameters must be well formed.
	static bool Parameter(const char* parameters, const char* name, std::string* value);

	// Whether the text is a whole type, "type/subtype", by the syntax test
	// (letters of either case).
	static bool IsWholeType(const char* text);
	// Whether the text has the form of a stored value: a whole type, alone
	// or with well-formed parameters.
	static bool IsValueForm(const char* text);
	// Whether the two are the same but for the case of ASCII letters, as the
	// validity check folds them without the case mode.
	static bool SameButCase(const char* one, const char* other);
};
