// The built-in mesh commands on a small and a four times larger scene.
//
// Both scenes are islands of 50 x 50 quads over one generated reference (a
// gently waved sheet), laid out in mirrored pairs about the active symmetry
// plane x = 0: 20 islands (50000 faces) and 80 islands (200000 faces). Each
// command runs through the headless dispatcher of a frame that counts undo
// steps instead of taking snapshots (qv_bench_history times those), with a
// scripted answer for any dialog, on the same selection inside one island in
// both scenes. A run that changes the mesh uses a fresh island each time.
//
// A local command should cost what its selection costs, whatever the size of
// the mesh; commands that must visit the whole mesh are listed apart with
// their cost per face. Before each run the caches are flushed, as drawing a
// frame would: otherwise the small scene's records stay in the cache from
// making the selection while the large scene's cannot, and the ratios would
// measure the cache rather than the commands.
//
// Many commands take well under a millisecond, where one run says more
// about the machine than about the command: a command's figure at one size
// is the median of several batches, each batch as many runs as make up a
// least total time, its figure the mean per run in processor time. The
// batches of the two sizes take turns, and a command's ratio is the median
// of the ratios of batches run one after the other, so that both sizes see
// the same load of a shared machine.
//
// Output: the two scenes, one line per local command (milliseconds per run
// at both sizes and their ratio), one per whole-mesh command (also
// nanoseconds per face), then
//   whole_mesh_ratio_200k_vs_50k R    worst whole-mesh ratio (goal below 4.5)
//   removal_cost_ratio_200k_vs_50k R  worst ratio of the local commands that
//                                     remove vertices, edges or faces (no
//                                     goal: a removal renumbers every index
//                                     stored above the removed records);
//                                     adding an edge removes the faces round
//                                     both its ends to derive them anew, so
//                                     the commands that add edges are among
//                                     them
//   command_cost_ratio_200k_vs_50k R  worst ratio of the other local commands
//                                     (goal below 2)
//
// An argument runs only the rows whose label contains it.
//
// To add a command: one row in kCommands, with a selection from kSelections
// (or a new selection function).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "app/QvDialogs.h"
#include "app/QvFrameCore.h"
#include "geometry/QvObjModel.h"
#include "view/QvView.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kSide = 50;  // quads along an island's side
constexpr int kGap = 6;    // quads between islands
constexpr int kSmallIslands = 20, kLargeIslands = 80;
// A measurement: the median of kBatches batches, each at least kBatchRuns
// runs and kBatchMs of the command's own time.
constexpr int kBatches = 9;
constexpr int kBatchRuns = 3;
constexpr double kBatchMs = 4.0;
// The islands a command runs on, each its own, in both scenes: every other
// island of the small scene (the odd ones are the even ones' mirror images).
constexpr int kRunIslands = kSmallIslands / 2;

double Ms(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The processor time of the whole process, in milliseconds: the commands
// run on this thread, and unlike the wall clock it leaves out the time other
// programs on a shared machine hold the processor.
double CpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// The reference: a sheet over [-1, 1] x [-1, 1], waved in z, symmetric
// about x = 0.
float SheetHeight(float x, float y) { return 0.02f * std::cos(3.0f * x) * std::sin(2.0f * y); }

QvObjModel* MakeSheet(int n) {
  QvObjModel* m = new QvObjModel;
  m->type = 1;
  const int cols = n + 1;
  m->vertexCount = static_cast<uint32_t>(cols * cols);
  m->vertices.assign(3, 0.0f);
  for (int j = 0; j <= n; ++j) {
    for (int i = 0; i <= n; ++i) {
      const float x = -1.0f + 2.0f * static_cast<float>(i) / static_cast<float>(n);
      const float y = -1.0f + 2.0f * static_cast<float>(j) / static_cast<float>(n);
      m->vertices.insert(m->vertices.end(), {x, y, SheetHeight(x, y)});
    }
  }
  QvObjGroup* g = QvObjModel::FindOrAddGroup(m, "world");
  auto id = [cols](int i, int j) { return j * cols + i + 1; };
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) {
      const int a = id(i, j), b = id(i + 1, j), c = id(i + 1, j + 1), d = id(i, j + 1);
      const int tris[2][3] = {{a, b, c}, {a, c, d}};
      for (const auto& t : tris) {
        QvObjTriangle tri;
        for (int k = 0; k < 3; ++k) tri.vertexIndices[k] = t[k];
        g->triangles.push_back(static_cast<int>(m->triangles.size()));
        m->triangles.push_back(tri);
      }
    }
  }
  g->triangleCount = static_cast<uint32_t>(g->triangles.size());
  m->triangleCount = static_cast<uint32_t>(m->triangles.size());
  m->polygonCount = m->triangleCount;
  QvObjModel::ApplyGroupColours(m);
  return m;
}

// A frame that counts undo steps instead of taking snapshots.
class CountingFrame : public QvFrameCore {
 public:
  CountingFrame() {
    m_milliseconds = [] {
      return static_cast<long>(
          std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch())
              .count());
    };
  }
  void RecordPendingHistoryStep() override { ++steps; }
  long steps = 0;
};

// Every dialog is answered OK with the value it offers.
class ScriptedAsker : public QvDialogAsker {
 public:
  QvDialogAnswer AskTextEntry(QvFrameCore*, const std::string&, const std::string&,
                              std::string&) override {
    return kQvDialogOk;
  }
  bool AskYesNoBox(const std::string&, const std::string&) override { return true; }
};

// An island: its first vertex, and the vertex of its grid point (i, j).
struct Island {
  int firstVertex = 0;
  int At(int i, int j) const { return firstVertex + j * (kSide + 1) + i; }
};

struct BenchScene {
  std::unique_ptr<QvView> scene = std::make_unique<QvView>();
  std::vector<Island> islands;  // each island followed by its mirror image
  std::vector<QvUV> uvs;        // the uv list as built
  std::vector<std::vector<int>> faceUvs;
  // The records as built, put back before each command that edits.
  std::vector<QvVertex> vertices;
  std::vector<QvEdge> edges;
  std::vector<QvFace> faces;
  double buildMs = 0.0;
};

void PutBack(BenchScene& b) {
  QvScene& s = *b.scene;
  // Room for what the runs until the next put-back add: a run that happened
  // to grow an array would be timed copying the whole scene.
  const auto reserve = [](auto& records, size_t count) { records.reserve(count + count / 4); };
  reserve(s.m_vertices, b.vertices.size());
  reserve(s.m_edges, b.edges.size());
  reserve(s.m_faces, b.faces.size());
  s.m_vertices = b.vertices;
  s.m_edges = b.edges;
  s.m_faces = b.faces;
  s.m_numVertices = static_cast<int>(b.vertices.size());
  s.m_numEdges = static_cast<int>(b.edges.size());
  s.m_numFaces = static_cast<int>(b.faces.size());
  s.InvalidateTopologyCaches();
  s.UpdateGeometry(0, 0);  // rebuilds the caches outside the timing
}

// Lays an island out on the sheet (in the reference's own units) and takes
// it into scene units as the reference was.
void BuildIsland(QvScene& s, float x0, float y0, float step, float sign) {
  const float scale = static_cast<float>(s.m_unitScale);
  const QvVertex& c = s.m_referenceCentre;
  for (int j = 0; j <= kSide; ++j) {
    for (int i = 0; i <= kSide; ++i) {
      const float x = sign * (x0 + static_cast<float>(i) * step);
      const float y = y0 + static_cast<float>(j) * step;
      s.m_brushHit =
          QvVertex((x - c.x) * scale, (y - c.y) * scale, (SheetHeight(x, y) - c.z) * scale);
      s.m_brushHit.nz = 1.0f;
      s.AddVertexAtPick(0);
      QvUV uv;
      uv.u = static_cast<float>(i) / kSide;
      uv.v = static_cast<float>(j) / kSide;
      s.m_uvs.push_back(uv);
      ++s.m_numUVs;
    }
  }
}

// Islands in columns on both sides of x = 0, each mirrored across it.
BenchScene Build(int islandCount) {
  BenchScene b;
  QvScene& s = *b.scene;
  s.m_logPath = "/dev/null";
  const auto start = Clock::now();
  s.InstallReferenceMesh(MakeSheet(200), "generated sheet", 1, 0);
  s.AddSymmetryPlane(0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, "X", 1, 0);
  s.ActivateSymPlaneByName("X");

  const int pairs = islandCount / 2;
  const int columnsPerSide = islandCount >= 80 ? 4 : 2;
  const int rows = (pairs + columnsPerSide - 1) / columnsPerSide;
  const int span = kSide + kGap;
  const float step = 1.8f / static_cast<float>(std::max(2 * columnsPerSide, rows) * span);
  for (int p = 0; p < pairs; ++p) {
    const int column = p % columnsPerSide, row = p / columnsPerSide;
    const float x0 = (static_cast<float>(column * span) + 0.5f * kGap) * step;
    const float y0 = -0.9f + static_cast<float>(row * span) * step;
    for (float sign : {1.0f, -1.0f}) {
      Island island;
      island.firstVertex = s.m_numVertices;
      BuildIsland(s, x0, y0, step, sign);
      b.islands.push_back(island);
    }
  }
  for (const Island& island : b.islands) {
    for (int j = 0; j <= kSide; ++j) {
      for (int i = 0; i <= kSide; ++i) {
        if (i < kSide) s.AddEdge(island.At(i, j), island.At(i + 1, j), 0);
        if (j < kSide) s.AddEdge(island.At(i, j), island.At(i, j + 1), 0);
      }
    }
  }
  s.UpdateGeometry(0, 0);
  // Each face corner takes its vertex's uv: vertices and uvs were made in
  // step.
  for (int f = 0; f < s.m_numFaces; ++f) {
    QvFace& face = s.m_faces[f];
    for (int k = 0; k < face.numVerts; ++k) face.uv[k] = face.v[k];
  }
  b.uvs = s.m_uvs;
  for (int f = 0; f < s.m_numFaces; ++f)
    b.faceUvs.emplace_back(s.m_faces[f].uv, s.m_faces[f].uv + 4);
  b.vertices = s.m_vertices;
  b.edges = s.m_edges;
  b.faces = s.m_faces;
  b.buildMs = Ms(start);
  return b;
}

// ---- selections, made before each run (not timed) -----------------------------------

using Selection = void (*)(BenchScene& b, const Island& island);

void Edge(QvScene& s, int a, int c) {
  const int e = s.FindEdge(a, c);
  if (e != -1) s.SetEdgeSelected(e, 1);
}

void SelectNothing(BenchScene&, const Island&) {}

void SelectPatch(BenchScene& b, const Island& island) {  // 30 x 30 vertices
  for (int j = 10; j < 40; ++j)
    for (int i = 10; i < 40; ++i) b.scene->SetVertexSelected(island.At(i, j), 1);
}

void SelectPatchFaces(BenchScene& b, const Island& island) {
  QvScene& s = *b.scene;
  for (int j = 10; j < 39; ++j) {
    for (int i = 10; i < 39; ++i) {
      const int f = s.FindQuad(island.At(i, j), island.At(i + 1, j), island.At(i + 1, j + 1),
                               island.At(i, j + 1));
      if (f != -1) s.SetFaceSelected(f, 1);
    }
  }
}

void SelectPatchEdges(BenchScene& b, const Island& island) {
  for (int j = 10; j < 40; ++j)
    for (int i = 10; i < 39; ++i) Edge(*b.scene, island.At(i, j), island.At(i + 1, j));
}

void SelectOneVertex(BenchScene& b, const Island& island) {
  b.scene->SetVertexSelected(island.At(25, 25), 1);
}

void SelectRowEdge(BenchScene& b, const Island& island) {
  Edge(*b.scene, island.At(25, 25), island.At(26, 25));
}

void SelectRung(BenchScene& b, const Island& island) {
  Edge(*b.scene, island.At(25, 25), island.At(25, 26));
}

void SelectBorderEdge(BenchScene& b, const Island& island) {
  Edge(*b.scene, island.At(25, 0), island.At(26, 0));
}

void SelectTwoVertices(BenchScene& b, const Island& island) {  // 40 edges apart
  b.scene->SetVertexSelected(island.At(5, 25), 1);
  b.scene->SetVertexSelected(island.At(45, 25), 1);
}

void SelectTwoEdges(BenchScene& b, const Island& island) {
  Edge(*b.scene, island.At(5, 20), island.At(5, 21));
  Edge(*b.scene, island.At(45, 20), island.At(45, 21));
}

void SelectRowEdges(BenchScene& b, const Island& island) {  // 10 edges along a row
  for (int i = 20; i < 30; ++i) Edge(*b.scene, island.At(i, 25), island.At(i + 1, 25));
}

void SelectRungs(BenchScene& b, const Island& island) {  // 10 edges across a row
  for (int i = 20; i < 30; ++i) Edge(*b.scene, island.At(i, 25), island.At(i, 26));
}

// Ten quads along a row split into triangles, their diagonals selected.
void SelectDiagonals(BenchScene& b, const Island& island) {
  QvScene& s = *b.scene;
  for (int i = 20; i < 30; ++i) s.AddEdge(island.At(i, 25), island.At(i + 1, 26), 0);
  s.UpdateGeometry(0, 0);
  for (int i = 20; i < 30; ++i) Edge(s, island.At(i, 25), island.At(i + 1, 26));
}

// Nine pairs of vertices, one of each pair moved a tenth of a step from the
// other, far apart from the other pairs in both scenes.
void SelectClosePairs(BenchScene& b, const Island& island) {
  QvScene& s = *b.scene;
  for (int i = 5; i < 50; i += 5) {
    const QvVertex& a = s.m_vertices[island.At(i, 25)];
    const QvVertex& next = s.m_vertices[island.At(i + 1, 25)];
    QvVertex& moved = s.m_vertices[island.At(i, 26)];
    moved.x = a.x + 0.1f * (next.x - a.x);
    moved.y = a.y + 0.1f * (next.y - a.y);
    moved.z = a.z + 0.1f * (next.z - a.z);
    s.SetVertexSelected(island.At(i, 25), 1);
    s.SelectVertex(island.At(i, 26));
  }
}

void RestoreUvs(BenchScene& b, const Island&) {
  QvScene& s = *b.scene;
  s.m_uvs = b.uvs;
  s.m_numUVs = static_cast<int>(b.uvs.size());
  for (int f = 0; f < s.m_numFaces; ++f)
    std::copy(b.faceUvs[f].begin(), b.faceUvs[f].end(), s.m_faces[f].uv);
}

// ---- the commands ------------------------------------------------------------------

struct CommandRow {
  const char* label;    // what the line says
  const char* command;  // what the dispatcher runs
  Selection select;
  bool wholeMesh;      // must visit every record
  int symmetry;        // the view's symmetry switch during the run
  bool edits = false;  // changes the mesh: the scene is put back before the row
  // Removes vertices, edges or faces, so that every index stored above them
  // is renumbered, a cost that grows with the mesh: its ratio is reported
  // apart, with no goal. A command that adds edges is one: each new edge
  // takes away the faces round both its ends (the geometry update derives
  // them again), and every face taken away renumbers the faces stored above
  // it; so is one that derives the faces of its vertices anew.
  bool removes = false;
};

const CommandRow kCommands[] = {
    // Selection.
    {"to_verts", "to_verts", SelectPatchFaces, false, 0},
    {"to_edges", "to_edges", SelectPatch, false, 0},
    {"to_faces", "to_faces", SelectPatch, false, 0},
    {"to_cedges", "to_cedges", SelectPatch, false, 0},
    {"to_cfaces", "to_cfaces", SelectPatch, false, 0},
    {"grow_verts", "grow_verts", SelectPatch, false, 0},
    {"shrink_verts", "shrink_verts", SelectPatch, false, 0},
    {"to_shell", "to_shell", SelectOneVertex, false, 0},
    {"to_full_shell", "to_full_shell", SelectRowEdge, false, 0},
    {"sel_border", "sel_border", SelectPatch, false, 0},
    {"add_border", "add_border", SelectPatch, false, 0},
    {"deselect_border", "deselect_border", SelectPatch, false, 0},
    {"select_ring", "select_ring", SelectRung, false, 0},
    {"select_loop", "select_loop", SelectRowEdge, false, 0},
    {"select_loop (border)", "select_loop", SelectBorderEdge, false, 0},
    {"sel (two vertices)", "sel", SelectTwoVertices, false, 0},
    {"select_path (vertices)", "select_path", SelectTwoVertices, false, 0},
    {"select_path (edges)", "select_path", SelectTwoEdges, false, 0},
    {"select_path (symmetry)", "select_path", SelectTwoVertices, false, 1},
    {"select_allverts", "select_allverts", SelectNothing, true, 0},
    {"select_alledges", "select_alledges", SelectNothing, true, 0},
    {"select_allfaces", "select_allfaces", SelectNothing, true, 0},
    {"select_triangles", "select_triangles", SelectNothing, true, 0},
    {"sel_none", "sel_none", SelectPatch, true, 0},
    {"invert_selectv", "invert_selectv", SelectPatch, true, 0},
    {"invert_selecte", "invert_selecte", SelectPatchEdges, true, 0},
    {"invert_selectf", "invert_selectf", SelectPatchFaces, true, 0},
    {"filter_verts", "filter_verts", SelectPatch, true, 0},
    {"filter_edges", "filter_edges", SelectPatchEdges, true, 0},
    {"filter_faces", "filter_faces", SelectPatchFaces, true, 0},
    {"select_group_verts", "select_group_verts", SelectNothing, true, 0},
    {"select_group_edges", "select_group_edges", SelectNothing, true, 0},
    {"select_group_faces", "select_group_faces", SelectNothing, true, 0},
    {"unify_uvs", "unify_uvs", RestoreUvs, true, 0},
    // Topology, merge, bridge and relax.
    {"delete_edge", "delete_edge", SelectRowEdges, false, 0, true, true},
    {"spin_edges", "spin_edges", SelectDiagonals, false, 0, true, true},
    {"connect_edges", "connect_edges", SelectRungs, false, 0, true, true},
    {"connect_ring", "connect_ring", SelectRung, false, 0, true, true},
    {"grab_edges", "grab_edges", SelectOneVertex, false, 0, true, true},
    {"merge_to_closest_verts", "merge_to_closest_verts", SelectOneVertex, false, 0, true, true},
    {"reverse_normals", "reverse_normals", SelectPatchFaces, false, 0, true},
    {"add_to_group", "add_to_group", SelectPatch, false, 0, true},
    {"force_refresh", "force_refresh", SelectPatch, false, 0, true, true},
    {"conform_verts", "conform_verts", SelectPatch, false, 0, true},
    {"merge_with_closest_verts", "merge_with_closest_verts", SelectOneVertex, false, 0, true, true},
    {"bridge_verts", "bridge_verts", SelectTwoVertices, false, 0, true, true},
    {"bridge_to_closest_verts", "bridge_to_closest_verts", SelectOneVertex, false, 0, true, true},
    {"relax", "relax", SelectPatch, false, 0, true},
    {"relax_with_selected", "relax_with_selected", SelectPatch, false, 0, true},
    {"rebuild_normals", "rebuild_normals", SelectNothing, true, 0, true},
    // Mirror and symmetry, straighten and snap, weld, merge, grab and collapse.
    {"select_mirror", "select_mirror", SelectPatch, false, 0},
    {"select_mirroradd", "select_mirroradd", SelectPatch, false, 0},
    {"mirror_x", "mirror_x", SelectOneVertex, false, 0, true, true},
    {"zero_x", "zero_x", SelectPatch, false, 0, true},
    {"adjust_mirror", "adjust_mirror", SelectPatch, false, 0, true},
    {"delete_mirror", "delete_mirror", SelectPatch, false, 0, true, true},
    {"straighten", "straighten", SelectRowEdges, false, 0, true},
    {"snapref", "snapref", SelectPatch, true, 0, true},
    {"weld_verts", "weld_verts", SelectClosePairs, false, 0, true, true},
    {"merge_verts", "merge_verts", SelectRowEdges, false, 0, true, true},
    {"grab_verts", "grab_verts", SelectOneVertex, false, 0, true, true},
    {"collapse_edges", "collapse_edges", SelectRungs, false, 0, true, true},
};

// Writes over a buffer well beyond the last-level cache.
void FlushCaches() {
  static std::vector<char> buffer(static_cast<size_t>(128) << 20);
  static char round = 0;
  ++round;
  for (size_t i = 0; i < buffer.size(); i += 64) buffer[i] = round;
}

void ClearSelection(QvScene& s) { s.ClearSelection(); }

// One size's scene, its frame and where its runs have got to.
struct Bench {
  BenchScene& b;
  CountingFrame& frame;
  int next = -1;  // the island of the next run; -1: start again from the top
};

// The command once on the next island, after its selection and a cache
// flush; returns its milliseconds.
double RunOnIsland(Bench& bench, const CommandRow& row) {
  QvScene& s = *bench.b.scene;
  ClearSelection(s);
  const Island& island = bench.b.islands[static_cast<size_t>(2 * bench.next--)];
  row.select(bench.b, island);
  s.m_symmetryOn = row.symmetry;
  const long steps = bench.frame.steps;
  FlushCaches();
  const double start = CpuMs();
  bench.frame.ExecuteCommand(row.command);
  const double ms = CpuMs() - start;
  s.m_symmetryOn = 0;
  if (bench.frame.steps - steps > 1) std::fprintf(stderr, "%s recorded several steps\n", row.label);
  return ms;
}

// A timed run of the command, on its own island.
double RunOnce(Bench& bench, const CommandRow& row) {
  // From the highest island down: an edit renumbers only what lies above
  // it, so the islands still to come keep their numbers. Once all are
  // used, an edit starts again from the scene as built. The first run on a
  // row or on a scene put back builds what the scene then keeps from
  // command to command, which a user's commands find built: it is not
  // timed.
  if (bench.next < 0) {
    if (row.edits) PutBack(bench.b);
    bench.next = kRunIslands - 1;
    RunOnIsland(bench, row);
  }
  return RunOnIsland(bench, row);
}

// Milliseconds per run in one batch.
double TimeBatch(Bench& bench, const CommandRow& row) {
  SetMainFrame(&bench.frame);
  double total = 0.0;
  int runs = 0;
  while (runs < kBatchRuns || total < kBatchMs) {
    total += RunOnce(bench, row);
    ++runs;
  }
  return total / runs;
}

// The command's milliseconds per run at both sizes, the batches of the two
// taking turns, and the ratio of the sizes: the median of the ratios of the
// batches run one after the other, which a machine that speeds up or slows
// down between batches leaves as it is.
void TimeCommand(Bench& small, Bench& large, const CommandRow& row, double& smallMs,
                 double& largeMs, double& ratio) {
  small.next = large.next = -1;
  std::vector<double> smallBatches, largeBatches, ratios;
  for (int batch = 0; batch < kBatches; ++batch) {
    smallBatches.push_back(TimeBatch(small, row));
    largeBatches.push_back(TimeBatch(large, row));
    ratios.push_back(largeBatches.back() / std::max(smallBatches.back(), 1e-6));
  }
  smallMs = Median(smallBatches);
  largeMs = Median(largeBatches);
  ratio = Median(ratios);
}

}  // namespace

int main(int argc, char** argv) {
  // An argument keeps only the rows whose label contains it.
  const std::string only = argc > 1 ? argv[1] : "";
  ScriptedAsker asker;
  QvSetDialogAsker(&asker);
  BenchScene small = Build(kSmallIslands);
  BenchScene large = Build(kLargeIslands);
  std::printf("scene 50k: %d islands, %d faces, %d edges, %d vertices (built in %.0f ms)\n",
              static_cast<int>(small.islands.size()), small.scene->m_numFaces,
              small.scene->m_numEdges, small.scene->m_numVertices, small.buildMs);
  std::printf("scene 200k: %d islands, %d faces, %d edges, %d vertices (built in %.0f ms)\n",
              static_cast<int>(large.islands.size()), large.scene->m_numFaces,
              large.scene->m_numEdges, large.scene->m_numVertices, large.buildMs);

  CountingFrame smallFrame, largeFrame;
  smallFrame.RegisterCommands();
  largeFrame.RegisterCommands();
  smallFrame.SetScene(small.scene.get());
  largeFrame.SetScene(large.scene.get());
  Bench smallBench{small, smallFrame}, largeBench{large, largeFrame};

  struct Result {
    const CommandRow* row;
    double small, large, ratio;
  };
  std::vector<Result> results;
  for (const CommandRow& row : kCommands) {
    if (!only.empty() && std::string(row.label).find(only) == std::string::npos) continue;
    Result r{&row, 0.0, 0.0, 0.0};
    TimeCommand(smallBench, largeBench, row, r.small, r.large, r.ratio);
    results.push_back(r);
  }
  SetMainFrame(nullptr);

  double localWorst = 0.0, wholeWorst = 0.0, removalWorst = 0.0;
  std::printf("\nlocal commands              50k ms   200k ms   ratio\n");
  for (const Result& r : results) {
    if (r.row->wholeMesh) continue;
    const double ratio = r.ratio;
    double& worst = r.row->removes ? removalWorst : localWorst;
    worst = std::max(worst, ratio);
    std::printf("%-26s %8.3f  %8.3f  %6.2f%s\n", r.row->label, r.small, r.large, ratio,
                r.row->removes ? "  (removes)" : "");
  }
  std::printf(
      "\nwhole-mesh commands         50k ms   200k ms   ratio  ns/face 50k  ns/face 200k\n");
  for (const Result& r : results) {
    if (!r.row->wholeMesh) continue;
    const double ratio = r.ratio;
    wholeWorst = std::max(wholeWorst, ratio);
    std::printf("%-26s %8.3f  %8.3f  %6.2f  %11.1f  %12.1f\n", r.row->label, r.small, r.large,
                ratio, r.small * 1e6 / small.scene->m_numFaces,
                r.large * 1e6 / large.scene->m_numFaces);
  }
  std::printf("\nwhole_mesh_ratio_200k_vs_50k %.2f\n", wholeWorst);
  std::printf("removal_cost_ratio_200k_vs_50k %.2f\n", removalWorst);
  std::printf("command_cost_ratio_200k_vs_50k %.2f\n", localWorst);
  QvSetDialogAsker(nullptr);
  return 0;
}
