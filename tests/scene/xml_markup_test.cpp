// Attribute values taken out of a start tag byte for byte, before the XML
// parser, which reads bytes that are no UTF-8 as the start of a longer
// character, sees them.
#include <gtest/gtest.h>

#include <string>

#include "scene/QvXmlMarkup.h"

TEST(XmlRawAttribute, TakesTheValueByteForByteAndLeavesItEmpty) {
  const struct {
    std::string tag;
    bool found;
    std::string value;
    std::string left;  // the tag afterwards
  } cases[] = {
      {"<r a=\"1\" refmesh=\"/x/caf\xE9 &amp; bar\" yup=\"1\">", true, "/x/caf\xE9 & bar",
       "<r a=\"1\" refmesh=\"\" yup=\"1\">"},
      {"<r refmesh = '\xE9&lt;\xE9&gt;&quot;&apos;'/>", true, "\xE9<\xE9>\"'", "<r refmesh = ''/>"},
      {"<r refmesh=\"a&#x0A;b&#13;&#xe9;&#0;\">", true, "a\nb\r\xC3\xA9\xEF\xBF\xBD",
       "<r refmesh=\"\">"},
      {"<r refmesh=\"a & b&c&#;\">", true, "a & b&c&#;", "<r refmesh=\"\">"},
      {"<r refmesh=\"ends with \xE9\" yup=\"0\">", true, "ends with \xE9",
       "<r refmesh=\"\" yup=\"0\">"},
      // Another attribute whose name ends the same, and none at all.
      {"<r xrefmesh=\"no\">", false, "", "<r xrefmesh=\"no\">"},
      {"<r>", false, "", "<r>"},
      {"<r yup=\"1\"/>", false, "", "<r yup=\"1\"/>"},
  };
  for (const auto& c : cases) {
    std::string tag = c.tag;
    std::string value;
    EXPECT_EQ(QvTakeRawAttribute(tag, "refmesh", value), c.found) << c.tag;
    EXPECT_EQ(value, c.value) << c.tag;
    EXPECT_EQ(tag, c.left) << c.tag;
  }
}
