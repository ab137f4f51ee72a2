// Overlay text metrics and wrapping, help tips, status statistics, shader
// source text and the depth order of see-through faces.
#include <gtest/gtest.h>
#include <tinyxml.h>

#include <filesystem>
#include <set>
#include <string>
#include <utility>

#include "fixtures/QvFixtures.h"
#include "fixtures/QvMeshFixtures.h"
#include "view/QvTextBlock.h"
#include "view/QvViewText.h"

// Checks the text side of the view, from the glyph table up to whole files. The glyph tests read
// the bitmap rows and trims directly, the wrapping tests build on the widths that follow from
// them, and the tip tests read XML both from temporary folders and from the data in the source
// tree. The rest covers the status line, shader source reading and the sorting of faces by depth.
// Apart from the shipped data, the tests make their own input, and none relies on another having
// run.
TEST(TextBlock, AdvancesFollowTheTrims) {
  EXPECT_FLOAT_EQ(QvTextWidth("ab"), 12.0f);
  EXPECT_FLOAT_EQ(QvTextWidth(" "), 3.0f);
  EXPECT_EQ(QvGlyphAdvance('i'), 2);
  EXPECT_EQ(QvGlyphAdvance('W'), 8);
  EXPECT_EQ(QvGlyphAdvance('m'), 8);
  EXPECT_EQ(QvGlyphAdvance('%'), 9);
  EXPECT_EQ(QvGlyphAdvance('@'), 9);
  // Characters outside the font add nothing.
  EXPECT_FLOAT_EQ(QvTextWidth("a\tb\x80"), 12.0f);
  // A null text measures as empty, with no width.
  EXPECT_FLOAT_EQ(QvTextWidth(nullptr), 0.0f);
}

TEST(TextBlock, GlyphInkStaysWithinItsAdvance) {
  for (int c = 0; c < kQvGlyphCount; ++c) {
    // The columns left once the trim is taken off. Ink beyond them would run into the next
    // character.
    const int room = kQvGlyphWidth - kQvGlyphTrims[c];
    for (int row = 0; row < kQvGlyphHeight; ++row) {
      const int byte = kQvGlyphBits[c][row];
      // Column 0 is the highest bit, 0x80. With a room of 2, columns 2 to 7 must be clear; a room
      // of 8 or more leaves nothing to check.
      for (int col = room; col < 8; ++col)
        EXPECT_EQ(byte & (0x80 >> col), 0) << "glyph " << c + 32 << " row " << row;
    }
  }
  // Every printable glyph but the blank has ink.
  for (int c = '!'; c < 127; ++c) {
    // Gathers the bits of all rows, so a single pixel anywhere is enough.
    int ink = 0;
    for (int row = 0; row < kQvGlyphHeight; ++row) ink |= kQvGlyphBits[c - 32][row];
    EXPECT_NE(ink, 0) << "glyph " << c;
  }
}

namespace {

// The rows of a glyph's cell, from the bottom, that hold ink: its lowest
// and highest, -1 for a blank.
std::pair<int, int> InkedRows(int c) {
  // Expects a character code from kQvFirstGlyph upwards, since the table is indexed from there.
  // Row 0 is the bottom of the cell.
  int lowest = -1, highest = -1;
  for (int row = 0; row < kQvGlyphHeight; ++row)
    if (kQvGlyphBits[c - kQvFirstGlyph][row]) {
      // Set once, at the first inked row, while highest is overwritten at each later one. Gaps
      // between them, as in a colon, go unnoticed.
      if (lowest < 0) lowest = row;
      highest = row;
    }
  return {lowest, highest};
}

}  // namespace

TEST(TextBlock, GlyphsStandOnTheBaselineOfTheirClass) {
  const int base = kQvGlyphBaseline;
  // Both tops are inclusive rows, hence the minus one: a height of 5 from row 2 would end at row
  // 6.
  const int xTop = base + kQvGlyphXHeight - 1;
  const int capTop = base + kQvGlyphCapHeight - 1;
  struct Class {
    const char* what;
    std::string glyphs;
    int lowest, highest;  // rows of the cell, from the bottom
  };
  const Class classes[] = {
      {"capitals", "ABCDEFGHIJKLMNOPQRSTUVWXYZ", base, capTop},
      {"digits", "0123456789", base, capTop},
      {"lower case at the x height", "acemnorsuvwxz", base, xTop},
      {"lower case with ascenders or a dot", "bdfhiklt", base, capTop},
      {"lower case with descenders", "gpqy", base - 3, xTop},
      {"j", "j", base - 3, capTop},
      {"full stop", ".", base, base},
      {"colon", ":", base, xTop},
      {"comma", ",", base - 1, base + 1},
      {"semicolon", ";", base - 1, xTop},
      {"signs of capital height", "!?#$%&()/[\\]{}@\x7f", base, capTop},
      {"bar", "|", base - 2, capTop},
      {"underscore", "_", base - 1, base - 1},
      {"hyphen at mid height", "-", base + 3, base + 3},
      {"quotes at the top", "'\"`", capTop - 1, capTop},
      {"caret", "^", capTop - 2, capTop},
      {"signs around mid height", "*+<>", base + 1, capTop - 1},
      {"equals", "=", base + 2, xTop},
      {"tilde", "~", base + 1, base + 3},
      {"blank", " ", -1, -1},
  };
  // Shows up a glyph listed twice; with its size checked at the end, each glyph must belong to
  // exactly one class.
  std::set<int> seen;
  for (const Class& k : classes)
    for (const char ch : k.glyphs) {
      // Keeps the code from turning negative where char is signed, as it becomes a table index.
      const int c = static_cast<unsigned char>(ch);
      EXPECT_TRUE(seen.insert(c).second) << "glyph " << c << " in two classes";
      EXPECT_EQ(InkedRows(c), std::make_pair(k.lowest, k.highest)) << k.what << ": '" << ch << "'";
    }
  // No glyph left out.
  EXPECT_EQ(seen.size(), static_cast<size_t>(kQvGlyphCount));
}

// The blank after the last word counts towards the width. "aa aa " takes 12 + 3 + 12 + 3 = 30
// pixels, so 29 splits it although the visible text needs only 27, and 15 just holds "aa ".
TEST(TextBlock, WrapsGreedilyAtTheWidth) {
  struct Case {
    float width;
    std::vector<std::string> lines;
  };
  // Two words of 12 pixels with blanks of 3: 30 pixels hold both.
  const Case cases[] = {{30.0f, {"aa aa "}}, {29.0f, {"aa ", "aa "}}, {15.0f, {"aa ", "aa "}}};
  for (const Case& c : cases) {
    QvTextBlock block;
    block.paragraphs = {"aa aa"};
    EXPECT_EQ(block.Wrap(c.width), 1);
    EXPECT_EQ(block.lines, c.lines) << c.width;
  }
}

TEST(TextBlock, WrapRunsOnceUntilInvalidated) {
  QvTextBlock block;
  // The empty paragraph gives no line, and the extra blanks around "four" are dropped; each word
  // gets one blank after it.
  block.paragraphs = {"one two three", "", "  four  "};
  ASSERT_EQ(block.Wrap(1000.0f), 1);
  EXPECT_EQ(block.lines, (std::vector<std::string>{"one two three ", "four "}));
  EXPECT_EQ(block.Wrap(10.0f), 0);  // already wrapped: keeps its lines
  EXPECT_EQ(block.lines.size(), 2u);
  // Throws the lines away, so the next Wrap does its work again; a new width has no effect without
  // this.
  block.Invalidate();
  EXPECT_TRUE(block.lines.empty());
  // A negative width is refused: nothing is wrapped, and the return is 0 as for a block already
  // wrapped.
  EXPECT_EQ(block.Wrap(-1.0f), 0);
  EXPECT_TRUE(block.lines.empty());
}

// Eight W of 8 pixels take 64, far over 20. The word is not broken, and "b" starts a new line
// after it.
TEST(TextBlock, WordWiderThanTheWidthTakesALineOfItsOwn) {
  QvTextBlock block;
  block.paragraphs = {"a WWWWWWWW b"};
  ASSERT_EQ(block.Wrap(20.0f), 1);
  EXPECT_EQ(block.lines, (std::vector<std::string>{"a ", "WWWWWWWW ", "b "}));
}

// The second argument is a set of single characters, each of which separates, so a run of them
// yields no empty pieces.
TEST(TextBlock, SplitDropsEmptyPieces) {
  EXPECT_EQ(QvTextBlock::Split("  a,,b c ", " ,"), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_TRUE(QvTextBlock::Split("   ", " ").empty());
}

TEST(Tips, ReadsTipsInFileOrder) {
  QvTempDir dir;
  WriteFileText(dir.Path("tips.xml"),
                "<?xml version=\"1.0\"?>\n<qorvanetips>\n"
                " <tip name=\"Move\"><p>First.</p><p>Second.</p></tip>\n"
                " <tip><p>No name.</p></tip>\n"
                " <tip name=\"Empty\"/>\n"
                " <tip name=\"Move\"><p>Shadowed.</p></tip>\n"
                " <other name=\"x\"/>\n"
                "</qorvanetips>\n");
  std::vector<QvTip> tips;
  ASSERT_EQ(QvReadTips(dir.Path("tips.xml"), tips), QvTipsResult::kOk);
  // The tip without a name, the one without paragraphs and the second "Move" are all kept; only
  // the element that isn't a tip is passed over.
  ASSERT_EQ(tips.size(), 4u);
  EXPECT_EQ(tips[0].name, "Move");
  EXPECT_EQ(tips[0].paragraphs, (std::vector<std::string>{"First.", "Second."}));
  EXPECT_EQ(tips[1].name, "");
  EXPECT_TRUE(tips[2].paragraphs.empty());
  EXPECT_EQ(QvFindTip(tips, "Move"), 0);  // the first of two wins
  EXPECT_EQ(QvFindTip(tips, "Empty"), 2);
  EXPECT_EQ(QvFindTip(tips, "none"), -1);
}

TEST(Tips, ReportsMissingFileAndMissingRoot) {
  QvTempDir dir;
  // Starts with one entry, to show that a failed read empties the list instead of leaving old tips
  // in it.
  std::vector<QvTip> tips(1);
  EXPECT_EQ(QvReadTips(dir.Path("absent.xml"), tips), QvTipsResult::kNoDocument);
  EXPECT_TRUE(tips.empty());
  // Markup left open counts as no document at all, while the well-formed file below fails only for
  // its root's name.
  WriteFileText(dir.Path("bad.xml"), "<qorvanetips><tip name=\"a\">");
  EXPECT_EQ(QvReadTips(dir.Path("bad.xml"), tips), QvTipsResult::kNoDocument);
  WriteFileText(dir.Path("other.xml"), "<tips><tip name=\"a\"/></tips>");
  EXPECT_EQ(QvReadTips(dir.Path("other.xml"), tips), QvTipsResult::kNoRoot);
  EXPECT_TRUE(tips.empty());
}

// The controls of a panel file that post a tip when the pointer is over
// them: every object but labels, headings, lines, pictures, panels, sizers
// and their items.
void CollectTipControls(const TiXmlElement* e, std::vector<std::string>& names) {
  static const std::set<std::string> kSilent = {
      "wxPanel",          "sizeritem",    "spacer",      "QvStaticText",
      "wxStaticText",     "wxStaticLine", "wxStaticBox", "wxStaticBitmap",
      "wxScrolledWindow", "wxNotebook",   "notebookpage"};
  for (const TiXmlElement* o = e->FirstChildElement("object"); o;
       o = o->NextSiblingElement("object")) {
    // Attribute returns null when the attribute is absent, and a std::string must not be built
    // from null.
    const std::string cls = o->Attribute("class") ? o->Attribute("class") : "";
    // Catches each class whose name ends in "Sizer", such as wxBoxSizer; "sizeritem" doesn't, so
    // the set lists it.
    const bool sizer = cls.size() >= 5 && cls.compare(cls.size() - 5, 5, "Sizer") == 0;
    if (!sizer && !kSilent.count(cls)) {
      names.push_back(o->Attribute("name") ? o->Attribute("name") : "(" + cls + " without a name)");
    }
    // Goes down into silent objects too, because panels and sizers are what hold the controls.
    CollectTipControls(o, names);
  }
}

TEST(Tips, EveryControlOfTheShippedPanelFilesHasATip) {
  const std::filesystem::path data = std::filesystem::path(QV_SOURCE_DIR) / "Data";
  std::vector<QvTip> tips;
  ASSERT_EQ(QvReadTips((data / "Top" / "tips.xml").string(), tips), QvTipsResult::kOk);
  std::vector<std::filesystem::path> panels;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(data / "Extensions")) {
    if (entry.path().extension() == ".xrc") panels.push_back(entry.path());
  }
  // With no panel files found, the loop below would pass without checking anything.
  ASSERT_FALSE(panels.empty());
  for (const std::filesystem::path& panel : panels) {
    TiXmlDocument doc;
    ASSERT_TRUE(doc.LoadFile(panel.string().c_str())) << panel;
    std::vector<std::string> controls;
    CollectTipControls(doc.RootElement(), controls);
    EXPECT_FALSE(controls.empty()) << panel;
    for (const std::string& name : controls) {
      const int tip = QvFindTip(tips, name);
      EXPECT_GE(tip, 0) << panel.filename() << ": " << name;
      // EXPECT_GE lets the test go on after a failure, and -1 must not be used as an index.
      if (tip >= 0) {
        EXPECT_FALSE(tips[tip].paragraphs.empty()) << name;
        for (const std::string& p : tips[tip].paragraphs) EXPECT_GE(p.size(), 20u) << name;
      }
    }
  }
}

TEST(Tips, MarkupThatWouldBreakTheParserIsRefusedBeforeIt) {
  QvTempDir dir;
  std::string deep = "<qorvanetips>";
  // TinyXML parses nested elements by recursion, so nesting this deep could use up the stack if it
  // got that far.
  for (int i = 0; i < 40000; ++i) deep += "<tip>";
  for (const std::string& text :
       {std::string("<qorvanetips><"), std::string("<qorvanetips>\0<", 16), deep}) {
    WriteFileText(dir.Path("tips.xml"), text);
    std::vector<QvTip> tips(1);
    EXPECT_EQ(QvReadTips(dir.Path("tips.xml"), tips), QvTipsResult::kNoDocument) << text.size();
    EXPECT_TRUE(tips.empty());
  }
  std::vector<QvTip> tips;
  // This device delivers null bytes without end, so the reader has to give up by itself; waiting
  // for the end of the file would hang the test.
  EXPECT_EQ(QvReadTips("/dev/zero", tips), QvTipsResult::kNoDocument);
}

TEST(Tips, ShippedTipsAreNamedUniqueAndWritten) {
  std::vector<QvTip> tips;
  ASSERT_EQ(QvReadTips(std::string(QV_SOURCE_DIR) + "/Data/Top/tips.xml", tips), QvTipsResult::kOk);
  EXPECT_GT(tips.size(), 20u);
  for (const QvTip& tip : tips) {
    EXPECT_FALSE(tip.name.empty());
    EXPECT_FALSE(tip.paragraphs.empty()) << tip.name;
    // QvFindTip returns the first match, so a repeated name gives an index lower than the tip's
    // own, which the pointer difference yields.
    EXPECT_EQ(QvFindTip(tips, tip.name), &tip - &tips[0]) << "duplicate " << tip.name;
  }
}

TEST(StatusStatistics, CountsVisibleGroupsAndQuadsAsTwoTriangles) {
  // 1000 reference triangles in two groups of 600 and 400.
  QvModelDesc desc;
  desc.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  desc.groups = {"body", "head"};
  // All the triangles share three vertices, as only their number and group matter to the
  // statistics.
  for (int i = 0; i < 1000; ++i)
    desc.triangles.push_back({{0, 1, 2}, {-1, -1, -1}, i < 600 ? "body" : "head"});
  QvTestScene scene;
  scene.m_reference = QvMakeModel(desc);
  scene.m_referenceLoaded = 1;
  QvFace tri, quad;
  tri.numVerts = 3;
  quad.numVerts = 4;
  scene.m_faces = {tri, quad};
  // The count is kept apart from the vector and must be set along with it.
  scene.m_numFaces = 2;
  EXPECT_EQ(
      QvStatusStatistics(scene, "bunny.obj"),
      "1000/1000 reference triangles (bunny.obj), 2 faces(3 triangles), 0 edges, 0 verts, 0 uvs.");
  // Hiding the 400 triangles of "head" leaves 600 visible, while the total stays at 1000.
  QvGroupNamed(scene.m_reference, "head")->visible = 0;
  EXPECT_EQ(QvStatusStatistics(scene, "bunny.obj").substr(0, 9), "600/1000 ");
  scene.m_referenceLoaded = 0;
  EXPECT_EQ(QvStatusStatistics(scene, "bunny.obj"), "");
  QvObjModel* model = scene.m_reference;
  // Taken out of the scene before it is deleted, so the scene isn't left pointing at freed memory
  // when it is destroyed.
  scene.m_reference = nullptr;
  QvObjModel::Delete(model);
}

TEST(ShaderSource, EveryLineIsFollowedByAnEmptyOneAndLongLinesBreak) {
  QvTempDir dir;
  WriteFileText(dir.Path("a.vert"), "void main()\n{\n}\n" + std::string(600, 'x') + "\n");
  std::string source;
  ASSERT_TRUE(QvReadShaderSource(dir.Path("a.vert"), source));
  // The 600 characters break into 511 and 89. The first piece gets only the added line end; the
  // second has the file's own as well, hence the empty line after it.
  EXPECT_EQ(source, "void main()\n\n{\n\n}\n\n" + std::string(511, 'x') + "\n" +
                        std::string(89, 'x') + "\n\n");
  EXPECT_FALSE(QvReadShaderSource(dir.Path("missing.vert"), source));
}

// A larger value means farther away: 0.9, 0.7, 0.5, -1.0 gives faces 1, 3, 0, 2. Blending needs
// the far faces drawn before the near ones.
TEST(DepthSort, FarthestFirst) {
  std::vector<QvFaceDepth> table = {{0, 0.5f}, {1, 0.9f}, {2, -1.0f}, {3, 0.7f}};
  QvSortByDepth(table);
  std::vector<int> order;
  for (const QvFaceDepth& e : table) order.push_back(e.face);
  EXPECT_EQ(order, (std::vector<int>{1, 3, 0, 2}));
}
