// Custom reference files the bake cannot use, one for each reason, with the
// box and log text that names them.
#pragma once

#include <string>

#include "fixtures/QvFixtures.h"

struct BakeUnusableReference {
  const char* name;    // the file's name in the test's folder
  const char* text;    // what it holds; null: the file is not there
  const char* reason;  // the line of the message that says why (the path comes before it)
};

inline const BakeUnusableReference kBakeUnusableReferences[] = {
    {"absent.obj", nullptr, "There is no such file."},
    {"mesh.stl", "solid mesh\nendsolid mesh\n", "It is neither an OBJ nor a PLY file."},
    {"broken.obj", "v 0 0 0\nf 1 2 3\n",
     "Line 2: vertex index 2 in a face is out of range (1 vertices in the file)."},
    {"broken.ply", "ply\nformat ascii 1.0\nelement vertex 3\n",
     "The header has no \"end_header\" line."},
};

// Writes the case's file (when it has one) and returns its path.
inline std::string WriteUnusableReference(const QvTempDir& dir, const BakeUnusableReference& c) {
  const std::string path = dir.Path(c.name);
  if (c.text) WriteFileText(path, c.text);
  return path;
}

// The box and log text that refuses the case's file at the path: the file,
// why, and what is done instead (for maps, or for the subdivision).
inline std::string UnusableReferenceMessage(const std::string& path, const BakeUnusableReference& c,
                                            bool maps) {
  return "Failed loading the custom reference mesh " + path + "\n" + c.reason + "\n" +
         (maps ? "No map was written. \"Use a custom reference mesh\" was switched off, so the "
                 "next Generate bakes from the loaded reference."
               : "\"Use a custom reference mesh\" was switched off: the loaded reference is used "
                 "instead.");
}
