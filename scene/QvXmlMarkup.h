// A check of XML text before TinyXML parses it. The parser trusts its input
// more than a file from anywhere deserves: a text ending in '<' reaches an
// assertion inside it (which Debian's build keeps), deep nesting exhausts
// its recursion's stack, and a tag of many attributes takes time growing with
// their square. Readers of XML files run this first.
#pragma once

#include <string>

// Checks the shape of the markup from start in one pass: no NUL byte (the
// parser would take it for the end of the text), no multi-byte character cut
// short by the end of the text (the parser would step past it), every '<'
// opens a comment,
// declaration, character data section, end tag or element whose name
// follows at once, every tag closes before the text ends and holds at most 64
// attributes, and elements nest at most maxDepth deep.
// Empty when the text passes, else the reason with its line.
std::string QvCheckXmlMarkup(const std::string& text, size_t start, int maxDepth);
