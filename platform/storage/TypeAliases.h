#pragma once
// The desktop's table of type names: every type shared-mime-info knows with
// the other names it goes by ("application/gzip" is also "application/x-gzip").
#include <string>
#include <vector>

class TypeAliases {
public:
	// One group a type: its own name first, then its aliases; types in the
	// database's order.
	static std::vector<std::vector<std::string>> Groups();
};
