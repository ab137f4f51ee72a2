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

// The text with every '&' spelt so that the parser reads what the writer
// meant: a character reference to no character (NUL, a surrogate, beyond
// U+10FFFF) becomes U+FFFD's, and an '&' that starts no entity the parser
// knows (which it would drop, or end the value at) becomes "&amp;", so it
// reads as itself. The five named entities and other references stay.
std::string QvRegularEntities(const std::string& text);

// Takes the value of attribute name out of the start tag in tag (from its
// '<' to its '>'), leaving it empty there, and gives it in value decoded
// byte for byte: bytes that are no UTF-8 are kept as they are, where the
// parser would read them as the start of a longer character and take the
// bytes after them (an entity, the closing quote) with them. The named
// entities give their byte; a character reference gives its UTF-8 (U+FFFD
// for no character); an '&' that starts none stays. False when the tag has
// no such attribute.
bool QvTakeRawAttribute(std::string& tag, const char* name, std::string& value);
