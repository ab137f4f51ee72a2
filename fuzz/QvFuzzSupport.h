// What the targets share: a headless scene that logs nowhere, a headless
// main frame with the built-in commands, and the small files (a reference
// mesh, a scene over it) that inputs may name.
#pragma once

#include <string>

#include "app/QvFrameCore.h"
#include "view/QvView.h"

// A scene over the fuzz folder: its log, recent files and counters go
// nowhere a user would see; a scene without a window shows nothing.
class QvFuzzScene : public QvView {
 public:
  QvFuzzScene();
};

// A main frame with every built-in command, over its own scene, made the
// one main frame for as long as it lives.
class QvFuzzFrame : public QvFrameCore {
 public:
  QvFuzzFrame();
  ~QvFuzzFrame() override;
  QvFuzzScene scene;
};

// An OBJ box of two groups from (-1, -1, -1) to (1, 1, 1), "ref.obj" in the
// fuzz folder; the seeds' scenes name it.
const std::string& QvFuzzReference();
// The same two groups on a 37-unit model at x 85..122, off the origin on
// every axis, "odd.obj" in the fuzz folder: no power of two maps its
// positions into the view exactly.
const std::string& QvFuzzOddReference();
// A scene file over that reference ("base.qvs"): a quad, a triangle, uvs
// and a symmetry plane with a warp, for merges to merge into.
const std::string& QvFuzzBaseScene();

// Loads a reference mesh into a fresh scene as the view does (read, turned,
// unit-sized, normals and conform cache), builds its octree with the
// shipped settings and casts a few rays and nearest-point queries into it.
void QvFuzzReferenceLoad(const std::string& path);

// Loads a scene file (the XML form, or the text form when text is set) into
// a fresh scene; when it loads, saves it in the same form and loads that.
void QvFuzzSceneRoundTrip(const std::string& path, bool text);
