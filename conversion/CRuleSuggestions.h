#pragma once
// Conversion rules the desktop's own alias table suggests: a type that goes
// by another name the registered list holds ("application/x-gzip" is
// "application/gzip") is better stored by that name.
#include <string>
#include <vector>

#include "conversion/CConvRules.h"

class CMediaTypeList;

class CRuleSuggestions {
public:
	// Every FROM -> TO of one type's names where FROM is not registered in
	// types and TO is (the type's own name when registered, else its first
	// registered alias); by from-type in byte order, each from-type once.
	static std::vector<CConvRules::TRule> Find(const CMediaTypeList& types);
	// Whether a rule for the from-type is among rules.
	static bool HasRuleFrom(const std::vector<CConvRules::TRule>& rules, const std::string& from);
};
