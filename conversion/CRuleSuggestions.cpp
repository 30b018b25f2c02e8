#include "conversion/CRuleSuggestions.h"

#include <algorithm>
#include <map>

#include "platform/storage/TypeAliases.h"
#include "registry/CMediaTypeList.h"

std::vector<CConvRules::TRule> CRuleSuggestions::Find(const CMediaTypeList& types)
{
	// A name may stand in more than one group; the first suggestion for it
	// stays. Names are judged with case ignored, as the rules are.
	std::map<std::string, std::string> found;
	for (const std::vector<std::string>& names : TypeAliases::Groups()) {
		auto to = std::find_if(names.begin(), names.end(), [&](const std::string& name) {
			return types.IsRegistered(name.c_str(), false);
		});
		if (to == names.end())
			continue;
		for (const std::string& from : names) {
			if (!types.IsRegistered(from.c_str(), false))
				found.emplace(from, *to);
		}
	}
	return std::vector<CConvRules::TRule>(found.begin(), found.end());
}

bool CRuleSuggestions::HasRuleFrom(const std::vector<CConvRules::TRule>& rules,
	const std::string& from)
{
	return std::any_of(rules.begin(), rules.end(), [&](const CConvRules::TRule& rule) {
		return rule.first == from;
	});
}
