// Short text forms of a read style sheet, so reader tests compare CSS in
// with a dump out.
#pragma once

#include <string>
#include <string_view>

class Rule;
class Selector;
class Stylesheet;

// Each rule as its selector texts joined by ",", then "{", then its
// declarations as name:value joined by ";", then "}"; rules follow each
// other without separator: p{color:#FF0000;margin-top:1pt}h1{color:red}.
std::string dumpStylesheet(const Stylesheet& sheet);
std::string dumpRule(const Rule& rule);
// The form of a selector with its parts: Simple(p), Wildcard, Dot(p|note),
// Hash(div|main).
std::string describeSelector(const Selector& selector);
// describeSelector of every selector of every rule, joined by " ".
std::string describeSelectors(const Stylesheet& sheet);

// Reads cssText into a fresh Stylesheet and dumps it; "<declined>" when the
// reader refuses the text.
std::string readAndDump(std::string_view cssText);
