/*
 * Turns the named controls of the bake window into the fields of BakeMapOptions. A table of rules
 * pairs a control's name and kind with a small function that stores its value, converted where the
 * bake needs other units. A caller walks the table with BakeMapControlCount and BakeMapControlAt,
 * reads the control as its kind says, and passes name and value to the matching Take, which looks
 * the rule up again by name. Table order matters where several controls write one field, since the
 * later one wins.
 */
#include "extensions/bake/BakeOptions.h"

#include <cmath>
#include <cstddef>
#include <cstdlib>

namespace {

using Kind = BakeControlKind;

// Per map, in BakeMapKind order.
constexpr BakeMapControlNames kMapControls[kBakeMapKindCount] = {
    {"generatenormalmap", "normalmapfile", "setnormalmapfile", "nmfilter", "nmfilterpower",
     "normalmap.tga"},
    {"generatedisplacementmap", "displacementmapfile", "setdisplacementmapfile", "dispfilter",
     "dispfilterpower", "dispmap.tga"},
    {"generateambientoclusionmap", "ambientocclusionmapfile", "setambientocclusionmapfile",
     "aofilter", "aofilterpower", "aomap.tga"},
    {"generatesoftwareambientoclusionmap", "sambientocclusionmapfile",
     "setsambientocclusionmapfile", "saofilter", "saofilterpower", "saomap.tga"},
    {"generatecolormap", "colormapfile", "setcolormapfile", "clfilter", "clfilterpower",
     "colormap.tga"},
    {"generatecavitymap", "cavitymapfile", "setcavitymapfile", "cvfilter", "cvfilterpower",
     "cavitymap.tga"},
};

constexpr const char* Filter(int map) { return kMapControls[map].filter; }
constexpr const char* Power(int map) { return kMapControls[map].filterPower; }
constexpr const char* Generate(int map) { return kMapControls[map].generate; }
constexpr const char* Path(int map) { return kMapControls[map].outputPath; }

// One control: its name, how it is read, and what its value becomes.
struct ControlRule {
  BakeControl control;
  // A rule sets one of the two functions and leaves the other null; the null one is how Take finds
  // out that a control was handed the wrong sort of value.
  void (*takeInt)(BakeMapOptions& o, int value);
  void (*takeText)(BakeMapOptions& o, const std::string& text);
};

// A radio button of an output type: on, it sets the type.
template <int BakeMapOptions::*field, int type>
void TypeIfOn(BakeMapOptions& o, int on) {
  // Off writes nothing, so reading the unselected button of a pair can't undo the selected one. If
  // both buttons of a pair were on, the second in kRules would win: displacementtype1 sets
  // kBakeOutputTga, then displacementtype2 replaces it with kBakeOutputTiff.
  if (on) o.*field = type;
}

// The window's map controls in the order the bake reads them.
const ControlRule kRules[] = {
    {{Filter(kBakeNormalMap), Kind::kChoiceIndex},
     [](BakeMapOptions& o, int v) { o.filter[kBakeNormalMap] = v; },
     nullptr},
    {{Filter(kBakeDisplacementMap), Kind::kChoiceIndex},
     [](BakeMapOptions& o, int v) { o.filter[kBakeDisplacementMap] = v; },
     nullptr},
    {{Filter(kBakeOcclusionMap), Kind::kChoiceIndex},
     [](BakeMapOptions& o, int v) { o.filter[kBakeOcclusionMap] = v; },
     nullptr},
    {{Filter(kBakeSoftOcclusionMap), Kind::kChoiceIndex},
     [](BakeMapOptions& o, int v) { o.filter[kBakeSoftOcclusionMap] = v; },
     nullptr},
    {{Filter(kBakeColourMap), Kind::kChoiceIndex},
     [](BakeMapOptions& o, int v) { o.filter[kBakeColourMap] = v; },
     nullptr},
    {{Filter(kBakeCavityMap), Kind::kChoiceIndex},
     [](BakeMapOptions& o, int v) { o.filter[kBakeCavityMap] = v; },
     nullptr},
    {{Power(kBakeNormalMap), Kind::kInt},
     [](BakeMapOptions& o, int v) { o.filterBlend[kBakeNormalMap] = BakeFilterBlend(v); },
     nullptr},
    {{Power(kBakeDisplacementMap), Kind::kInt},
     [](BakeMapOptions& o, int v) { o.filterBlend[kBakeDisplacementMap] = BakeFilterBlend(v); },
     nullptr},
    {{Power(kBakeOcclusionMap), Kind::kInt},
     [](BakeMapOptions& o, int v) { o.filterBlend[kBakeOcclusionMap] = BakeFilterBlend(v); },
     nullptr},
    {{Power(kBakeSoftOcclusionMap), Kind::kInt},
     [](BakeMapOptions& o, int v) { o.filterBlend[kBakeSoftOcclusionMap] = BakeFilterBlend(v); },
     nullptr},
    {{Power(kBakeColourMap), Kind::kInt},
     [](BakeMapOptions& o, int v) { o.filterBlend[kBakeColourMap] = BakeFilterBlend(v); },
     nullptr},
    {{Power(kBakeCavityMap), Kind::kInt},
     [](BakeMapOptions& o, int v) { o.filterBlend[kBakeCavityMap] = BakeFilterBlend(v); },
     nullptr},
    {{"exaggeratedetails", Kind::kInt},
     [](BakeMapOptions& o, int v) { o.exaggerateDetails = v; },
     nullptr},
    {{Generate(kBakeNormalMap), Kind::kBool},
     [](BakeMapOptions& o, int v) { o.generate[kBakeNormalMap] = v; },
     nullptr},
    {{Generate(kBakeDisplacementMap), Kind::kBool},
     [](BakeMapOptions& o, int v) { o.generate[kBakeDisplacementMap] = v; },
     nullptr},
    {{Generate(kBakeOcclusionMap), Kind::kBool},
     [](BakeMapOptions& o, int v) { o.generate[kBakeOcclusionMap] = v; },
     nullptr},
    {{Generate(kBakeSoftOcclusionMap), Kind::kBool},
     [](BakeMapOptions& o, int v) { o.generate[kBakeSoftOcclusionMap] = v; },
     nullptr},
    {{Generate(kBakeColourMap), Kind::kBool},
     [](BakeMapOptions& o, int v) { o.generate[kBakeColourMap] = v; },
     nullptr},
    {{Generate(kBakeCavityMap), Kind::kBool},
     [](BakeMapOptions& o, int v) { o.generate[kBakeCavityMap] = v; },
     nullptr},
    {{"saosamples", Kind::kInt},
     [](BakeMapOptions& o, int v) { o.softOcclusionSamples = v; },
     nullptr},
    {{"saospread", Kind::kInt},
     [](BakeMapOptions& o, int v) { o.softOcclusionSpread = v; },
     nullptr},
    {{"saohemisphere", Kind::kBool},
     [](BakeMapOptions& o, int v) { o.softOcclusionHemisphere = v; },
     nullptr},
    {{"saolambertian", Kind::kBool},
     [](BakeMapOptions& o, int v) { o.softOcclusionLambertian = v; },
     nullptr},
    {{"saonormalize", Kind::kBool},
     [](BakeMapOptions& o, int v) { o.softOcclusionNormalize = v; },
     nullptr},
    {{"saosearchdistance", Kind::kInt},
     [](BakeMapOptions& o, int v) { o.softOcclusionDistance = BakeSoftOcclusionDistance(v); },
     nullptr},
    {{"rendergroups", Kind::kBool},
     [](BakeMapOptions& o, int v) {
       // A button that is off leaves the source alone; with all three colour buttons off it keeps
       // the value it had, kBakeColourNone in a fresh object.
       if (v) o.colourSource = kBakeColourGroups;
     },
     nullptr},
    {{"rendervcolors", Kind::kBool},
     [](BakeMapOptions& o, int v) {
       if (v) o.colourSource = kBakeColourVertex;
     },
     nullptr},
    {{"rendertexture", Kind::kBool},
     [](BakeMapOptions& o, int v) {
       // Being the last of the three, this one wins when several are on: groups and texture
       // together end as kBakeColourTexture, provided the caller keeps the table's order.
       if (v) o.colourSource = kBakeColourTexture;
     },
     nullptr},
    {{Path(kBakeNormalMap), Kind::kText},
     nullptr,
     [](BakeMapOptions& o, const std::string& t) { o.outputPath[kBakeNormalMap] = t; }},
    {{Path(kBakeDisplacementMap), Kind::kText},
     nullptr,
     [](BakeMapOptions& o, const std::string& t) { o.outputPath[kBakeDisplacementMap] = t; }},
    {{Path(kBakeOcclusionMap), Kind::kText},
     nullptr,
     [](BakeMapOptions& o, const std::string& t) { o.outputPath[kBakeOcclusionMap] = t; }},
    {{Path(kBakeSoftOcclusionMap), Kind::kText},
     nullptr,
     [](BakeMapOptions& o, const std::string& t) { o.outputPath[kBakeSoftOcclusionMap] = t; }},
    {{Path(kBakeColourMap), Kind::kText},
     nullptr,
     [](BakeMapOptions& o, const std::string& t) { o.outputPath[kBakeColourMap] = t; }},
    {{Path(kBakeCavityMap), Kind::kText},
     nullptr,
     [](BakeMapOptions& o, const std::string& t) { o.outputPath[kBakeCavityMap] = t; }},
    // The format of the three maps that have a choice: the radio button on
    // says which, however the path was given; with neither on the type stays.
    {{"displacementtype1", Kind::kBool},
     TypeIfOn<&BakeMapOptions::displacementType, kBakeOutputTga>,
     nullptr},
    {{"displacementtype2", Kind::kBool},
     TypeIfOn<&BakeMapOptions::displacementType, kBakeOutputTiff>,
     nullptr},
    {{"aotype1", Kind::kBool}, TypeIfOn<&BakeMapOptions::occlusionType, kBakeOutputTga>, nullptr},
    {{"aotype2", Kind::kBool}, TypeIfOn<&BakeMapOptions::occlusionType, kBakeOutputTiff>, nullptr},
    {{"saotype1", Kind::kBool},
     TypeIfOn<&BakeMapOptions::softOcclusionType, kBakeOutputTga>,
     nullptr},
    {{"saotype2", Kind::kBool},
     TypeIfOn<&BakeMapOptions::softOcclusionType, kBakeOutputTiff>,
     nullptr},
    {{"flipred", Kind::kBool}, [](BakeMapOptions& o, int v) { o.flipRed = v; }, nullptr},
    {{"flipgreen", Kind::kBool}, [](BakeMapOptions& o, int v) { o.flipGreen = v; }, nullptr},
    {{"swapredgreen", Kind::kBool}, [](BakeMapOptions& o, int v) { o.swapRedGreen = v; }, nullptr},
    {{"searchdist", Kind::kInt},
     [](BakeMapOptions& o, int v) { o.searchDistance = BakeSearchDistance(v); },
     nullptr},
    {{"width", Kind::kChoiceText},
     nullptr,
     [](BakeMapOptions& o, const std::string& t) {
       // An unlisted text gives 0, which counts as false here, so the width stays as it was, 1024
       // in a fresh object, and a size of 0 can't get in this way.
       if (const int s = BakeMapSizeFromText(t)) o.width = s;
     }},
    {{"height", Kind::kChoiceText},
     nullptr,
     [](BakeMapOptions& o, const std::string& t) {
       if (const int s = BakeMapSizeFromText(t)) o.height = s;
     }},
    {{"cosine", Kind::kBool}, [](BakeMapOptions& o, int v) { o.cosine = v; }, nullptr},
    {{"multithreading", Kind::kBool},
     [](BakeMapOptions& o, int v) { o.multithreading = v; },
     nullptr},
    {{"sampleoffset", Kind::kInt},
     [](BakeMapOptions& o, int v) { o.sampleOffset = BakeSampleOffset(v); },
     nullptr},
    {{"tangentspacenormalmap", Kind::kBool},
     [](BakeMapOptions& o, int v) { o.tangentSpace = v; },
     nullptr},
    {{"edgeextent", Kind::kInt}, [](BakeMapOptions& o, int v) { o.edgeExtent = v; }, nullptr},
    {{"samples", Kind::kChoiceText},
     nullptr,
     [](BakeMapOptions& o, const std::string& t) {
       // LOW is level 0, so the test is for the sign of -1; testing for non-zero as the sizes do
       // would make LOW impossible to choose.
       if (BakeSamplingFromText(t) >= 0) o.sampling = BakeSamplingFromText(t);
     }},
    {{"precision", Kind::kChoiceIndex},
     [](BakeMapOptions& o, int v) { o.shadowMapSize = BakeShadowMapSize(v); },
     nullptr},
};

constexpr int kRuleCount = static_cast<int>(sizeof kRules / sizeof kRules[0]);

// Compares the whole name, case included, from the top of the table. The pointer returned points
// into the constant table and stays valid; null means that no control has this name.
const ControlRule* FindRule(const std::string& name) {
  for (const ControlRule& rule : kRules) {
    if (name == rule.control.name) return &rule;
  }
  return nullptr;
}

// Each text is both the list entry and, through atoi in BakeMapSizeFromText, the size itself, so
// an entry has to be a plain decimal number other than 0.
const char* const kSizeTexts[] = {"32", "64", "128", "256", "512", "1024", "2048", "4096", "8192"};
// The position is the value stored in BakeMapOptions::sampling, so the order has to match
// BakeSampling.
const char* const kSamplingTexts[] = {"LOW", "MEDIUM", "HIGH"};
// The item number is stored unchanged as the filter choice, so the order has to match
// BakeFilterChoice.
const char* const kFilterTexts[] = {"NONE", "GAUSSIAN BLUR", "SHARPEN"};
// Item numbers go through BakeShadowMapSize: LOW is 0 and gives 256, NORMAL is 1 and gives 512,
// HIGH is 2 and gives 1024.
const char* const kPrecisionTexts[] = {"LOW", "NORMAL", "HIGH"};
const char* const kIntersectRuleTexts[] = {"INSIDE CAGE", "OUTSIDE CAGE", "BOTH SIDES"};

template <size_t N>
constexpr int CountOf(const char* const (&)[N]) {
  return static_cast<int>(N);
}

}  // namespace

int BakeMapSizeCount() { return CountOf(kSizeTexts); }

// The index has to lie in 0 to BakeMapSizeCount() - 1, as it is not checked; the other text
// getters below ask the same of their own counts.
const char* BakeMapSizeText(int index) { return kSizeTexts[index]; }

const BakeMapControlNames& BakeMapControlsOf(int map) { return kMapControls[map]; }

int BakeFilterChoiceCount() { return CountOf(kFilterTexts); }

const char* BakeFilterChoiceText(int filter) { return kFilterTexts[filter]; }

int BakeSamplingChoiceCount() { return CountOf(kSamplingTexts); }

const char* BakeSamplingText(int level) { return kSamplingTexts[level]; }

int BakePrecisionChoiceCount() { return CountOf(kPrecisionTexts); }

const char* BakePrecisionText(int precision) { return kPrecisionTexts[precision]; }

int BakeIntersectRuleChoiceCount() { return CountOf(kIntersectRuleTexts); }

const char* BakeIntersectRuleText(int item) { return kIntersectRuleTexts[item]; }

int BakeMapControlCount() { return kRuleCount; }

BakeControl BakeMapControlAt(int index) { return kRules[index].control; }

// Finds the rule by name and lets it store the value. The result tells whether the control takes
// an integer, not whether a field changed: a colour button handed 0 returns true and changes
// nothing. The kind isn't checked, so a kBool value is stored as given.
bool BakeMapOptions::Take(const std::string& control, int value) {
  const ControlRule* rule = FindRule(control);
  if (!rule || !rule->takeInt) return false;
  rule->takeInt(*this, value);
  return true;
}

// The same path for texts. Take("width", "1000") returns true although 1000 is not a listed size
// and the width stays as it was; a name such as "cosine", whose rule has no takeText, returns
// false.
bool BakeMapOptions::Take(const std::string& control, const std::string& text) {
  const ControlRule* rule = FindRule(control);
  if (!rule || !rule->takeText) return false;
  rule->takeText(*this, text);
  return true;
}

bool BakeMapOptions::AnyMapSelected() const {
  for (int k = 0; k < kBakeMapKindCount; ++k) {
    if (generate[k]) return true;
  }
  return false;
}

float BakeSearchDistance(int searchdist) { return static_cast<float>(searchdist) / 1000.0f; }

// The input is an integer, so the smallest non-zero distance is 0.001 and the threshold catches 0
// alone: 0 becomes 10000, 1 becomes 0.001. A negative setting keeps its sign.
float BakeSoftOcclusionDistance(int saosearchdistance) {
  const float distance = static_cast<float>(saosearchdistance) * 0.001f;
  return std::fabs(distance) < 1e-7f ? 10000.0f : distance;
}

float BakeSampleOffset(int sampleoffset) { return static_cast<float>(sampleoffset) / 100.0f; }

// The result weighs the filtered value against the old one in ApplyMapFilter: a power of 25 gives
// 0.25 filtered and 0.75 old. It isn't clamped, so a power above 100 gives the old value a
// negative weight.
float BakeFilterBlend(int power) { return static_cast<float>(power) / 100.0f; }

// The match has to be exact: "512" gives 512, while "0512" or "512 " gives 0. Because atoi reads
// the table's entry rather than the input, it can't meet a malformed number.
int BakeMapSizeFromText(const std::string& text) {
  for (const char* size : kSizeTexts) {
    if (text == size) return std::atoi(size);
  }
  return 0;
}

int BakeSamplingFromText(const std::string& text) {
  for (int level = 0; level < CountOf(kSamplingTexts); ++level) {
    if (text == kSamplingTexts[level]) return level;
  }
  return -1;
}

int BakeShadowMapSize(int precision) {
  if (precision == 1) return 512;
  if (precision == 2) return 1024;
  return 256;
}
