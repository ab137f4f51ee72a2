// The options of one bake as the "Generate Maps" window sets them, already
// converted into the units the bake works in. The window reads its controls
// in the order of BakeMapControlAt and hands each value to Take; tests fill
// the fields directly.
#pragma once

#include <string>

// The six maps, in the order every per-map list of the window follows
// (filters, powers, generate switches, output paths).
enum BakeMapKind : int {
  kBakeNormalMap = 0,
  kBakeDisplacementMap = 1,
  kBakeOcclusionMap = 2,      // the graphics-card ambient occlusion
  kBakeSoftOcclusionMap = 3,  // the ray-cast ambient occlusion
  kBakeColourMap = 4,
  kBakeCavityMap = 5,
  kBakeMapKindCount = 6
};

// The filter choices of each map.
enum BakeFilterChoice : int {
  kBakeFilterNone = 0,
  kBakeFilterGaussian = 1,
  kBakeFilterSharpen = 2
};

// Where a colour map takes its colours.
enum BakeColourSource : int {
  kBakeColourNone = 0,
  kBakeColourTexture = 1,
  kBakeColourGroups = 2,
  kBakeColourVertex = 3
};

// Output types of the displacement and the two occlusion maps.
enum BakeOutputType : int { kBakeOutputTga = 1, kBakeOutputTiff = 2 };

// Sampling levels and the sample counts they give.
enum BakeSampling : int { kBakeSamplingLow = 0, kBakeSamplingMedium = 1, kBakeSamplingHigh = 2 };

// How a control's value is read from the window.
enum class BakeControlKind : int {
  kInt,          // the control's integer
  kBool,         // 0 or 1
  kText,         // the control's text
  kChoiceIndex,  // the selected item's number
  kChoiceText,   // the selected item's text
};

struct BakeControl {
  const char* name;
  BakeControlKind kind;
};

// Every map control of the "Generate Maps" window, in the order the bake
// reads them (later colour-source switches win over earlier ones).
int BakeMapControlCount();
BakeControl BakeMapControlAt(int index);

// The map sizes the "width" and "height" lists offer, as texts, smallest
// first.
int BakeMapSizeCount();
const char* BakeMapSizeText(int index);

// The window's controls of one map, and the file it is written to when no
// other is chosen.
struct BakeMapControlNames {
  const char* generate;     // check box: bake this map
  const char* outputPath;   // text: the file
  const char* pickFile;     // button: the file dialog
  const char* filter;       // choice: BakeFilterChoice by item number
  const char* filterPower;  // bar: the filter's blend in percent
  const char* defaultFile;  // "normalmap.tga" ...
};
const BakeMapControlNames& BakeMapControlsOf(int map);  // BakeMapKind

// The entries of the window's other choice lists, in list order: the item
// number is the value read (a filter, a sampling level, a "precision").
int BakeFilterChoiceCount();
const char* BakeFilterChoiceText(int filter);  // "NONE", "GAUSSIAN BLUR", "SHARPEN"
int BakeSamplingChoiceCount();
const char* BakeSamplingText(int level);  // "LOW", "MEDIUM", "HIGH"
int BakePrecisionChoiceCount();
const char* BakePrecisionText(int precision);  // "LOW", "NORMAL", "HIGH"
// The intersection rules 1 to 3 by item number 0 to 2: "INSIDE CAGE",
// "OUTSIDE CAGE", "BOTH SIDES".
int BakeIntersectRuleChoiceCount();
const char* BakeIntersectRuleText(int item);

struct BakeMapOptions {
  int filter[kBakeMapKindCount] = {};         // BakeFilterChoice
  float filterBlend[kBakeMapKindCount] = {};  // power / 100
  int exaggerateDetails = 0;                  // "exaggeratedetails" as read
  int generate[kBakeMapKindCount] = {};       // which maps are baked
  int softOcclusionSamples = 0;               // rays per texel
  int softOcclusionSpread = 0;                // cone width in degrees
  int softOcclusionHemisphere = 0;
  int softOcclusionLambertian = 0;
  int softOcclusionNormalize = 0;
  float softOcclusionDistance = 10000.0f;  // "saosearchdistance" x 0.001
  int colourSource = kBakeColourNone;      // BakeColourSource
  std::string outputPath[kBakeMapKindCount];
  int flipRed = 0, flipGreen = 0, swapRedGreen = 0;  // normal-map encoding
  float searchDistance = 0.0f;                       // "searchdist" / 1000
  int width = 1024, height = 1024;                   // map size in texels
  int cosine = 0;                                    // graphics-card occlusion option
  int multithreading = 1;
  float sampleOffset = 0.0f;        // "sampleoffset" / 100
  int tangentSpace = 0;             // normal map in tangent space
  int edgeExtent = 0;               // gap-fill passes
  int sampling = kBakeSamplingLow;  // BakeSampling
  int shadowMapSize = 512;          // from "precision"
  // Set outside the window's map controls: the cage distance ("cagedist" /
  // 1000, when the window opens).
  float cageDistance = 0.0f;
  // The output types: "displacementtype1" / "displacementtype2" and the
  // occlusions' pairs, set by the file pickers and read with the window's
  // controls.
  int displacementType = kBakeOutputTga;
  int occlusionType = kBakeOutputTga;
  int softOcclusionType = kBakeOutputTga;

  // Takes the value of the named control (kInt, kBool and kChoiceIndex
  // controls); false for a name that is not one of them.
  bool Take(const std::string& control, int value);
  // Takes the text of the named control (kText and kChoiceText controls); a
  // size or sampling text that is not one of the list's keeps the value as it
  // was. False for a name that is not one of them.
  bool Take(const std::string& control, const std::string& text);

  // Whether any map is to be baked.
  bool AnyMapSelected() const;
};

// The conversions of the control values.
float BakeSearchDistance(int searchdist);                // / 1000
float BakeSoftOcclusionDistance(int saosearchdistance);  // x 0.001; 10000 below 1e-7
float BakeSampleOffset(int sampleoffset);                // / 100
float BakeFilterBlend(int power);                        // / 100
// The size a "width" or "height" text names, or 0 when it names none.
int BakeMapSizeFromText(const std::string& text);
// "LOW" 0, "MEDIUM" 1, "HIGH" 2; -1 for any other text.
int BakeSamplingFromText(const std::string& text);
// The graphics-card shadow-map size of a "precision" choice: 1 -> 512,
// 2 -> 1024, anything else 256.
int BakeShadowMapSize(int precision);
