// Every tool on one small scene, driven by a seeded stream of presses, moves,
// releases, hotkeys, option changes, tool switches and undo/redo steps, as an
// artist hopping between tools would. After each step the scene's records
// must still describe a sound mesh: indices in range, edges with two ends,
// faces whose side edges join their corners, and topology caches that match.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures/QvToolFixture.h"
#include "geometry/QvObjModel.h"
#include "tools/Bridge.h"
#include "tools/Brush.h"
#include "tools/Draw.h"
#include "tools/Extrude.h"
#include "tools/SimpleCreate.h"
#include "tools/SimpleEdit.h"
#include "tools/Tubes.h"
#include "view/QvDisplayData.h"

namespace {

size_t At(int i) { return static_cast<size_t>(i); }

// What the scene's records must hold between any two user actions; empty
// when sound, else the first fault found.
std::string SceneFault(const QvScene& s) {
  std::ostringstream out;
  // The caches are compared first, so a disagreement there hides any fault the loops below would
  // name.
  if (!s.TopologyCachesConsistent()) return "topology caches disagree with the records";
  for (int v = 0; v < s.m_numVertices; ++v) {
    const QvVertex& p = s.m_vertices[At(v)];
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
      out << "vertex " << v << " is not finite";
      return out.str();
    }
    // Only the range of the listed edges is checked here, not whether they end at this vertex.
    for (int e : p.edges)
      if (e < 0 || e >= s.m_numEdges) {
        out << "vertex " << v << " lists edge " << e;
        return out.str();
      }
  }
  for (int e = 0; e < s.m_numEdges; ++e) {
    const QvEdge& edge = s.m_edges[At(e)];
    if (edge.v1 < 0 || edge.v1 >= s.m_numVertices || edge.v2 < 0 || edge.v2 >= s.m_numVertices) {
      out << "edge " << e << " has ends " << edge.v1 << ", " << edge.v2;
      return out.str();
    }
    if (edge.v1 == edge.v2) {
      out << "edge " << e << " joins vertex " << edge.v1 << " to itself";
      return out.str();
    }
  }
  for (int f = 0; f < s.m_numFaces; ++f) {
    const QvFace& face = s.m_faces[At(f)];
    // Has to pass before the corners are walked, because numVerts bounds the loops over face.v and
    // face.e below.
    if (face.numVerts != 3 && face.numVerts != 4) {
      out << "face " << f << " has " << face.numVerts << " corners";
      return out.str();
    }
    // The side edges are kept as a set (a flip reverses the array whole):
    // each must join two neighbouring corners.
    for (int j = 0; j < face.numVerts; ++j) {
      const int e = face.e[j];
      // A negative entry is a side without an edge, which is allowed.
      if (e < 0) continue;
      if (e >= s.m_numEdges) {
        out << "face " << f << " lists edge " << e;
        return out.str();
      }
      const QvEdge& edge = s.m_edges[At(e)];
      bool side = false;
      for (int k = 0; k < face.numVerts; ++k) {
        // The modulo closes the ring: in a quad, k = 3 pairs corner 3 with corner 0.
        const int a = face.v[k], b = face.v[(k + 1) % face.numVerts];
        // An edge may run either way round. With corners 5, 6, 11, 10, the edge 6-5 matches at k =
        // 0, while 5-11 is a diagonal and matches nowhere.
        side = side || (edge.v1 == a && edge.v2 == b) || (edge.v1 == b && edge.v2 == a);
      }
      if (!side) {
        out << "face " << f << " lists edge " << e << " (" << edge.v1 << "-" << edge.v2
            << "), not one of its sides";
        return out.str();
      }
    }
  }
  return "";
}

// Forwards the scene's notifications to the current tool, as the main frame
// does; history steps are recorded by the scene itself.
class FuzzHost : public QvSceneHost {
 public:
  void BroadcastNotify(int code) override {
    if (current && *current) (*current)->OnNotify(code);
  }
  // Points at the scene's m_tool variable, not at a tool, so notifications follow each switch
  // without the host being told. Both levels may be null.
  QvTool** current = nullptr;
};

class ToolFuzz : public ::testing::TestWithParam<unsigned> {
 protected:
  void SetUp() override {
    fx.options.AddEveryToolsControls();

    QvTestScene& s = fx.scene;
    if (s.m_reference->facetNormals.empty()) QvObjModel::FacetNormals(s.m_reference);
    host.current = &s.m_tool;
    s.m_host = &host;
    s.AddDefaultSymPlanes();
    s.ActivateSymPlane(s.FindSymPlane("YZ"));

    // A tool that asks the host for another tool goes through Switch too, so the change is made
    // the same way and appears in the trail. Until the tools list is filled below, such a request
    // does nothing.
    fx.host.onSetActiveTool = [this](const std::string& name) { Switch(name); };
    auto* edit = fx.Adopt(new SimpleEdit, "SimpleEdit");
    auto* create = fx.Adopt(new SimpleCreate, "SimpleCreate");
    auto* draw = fx.Adopt(new Draw, "Draw");
    auto* bridge = fx.Adopt(new Bridge, "Bridge");
    auto* brush = fx.Adopt(new Brush, "Brush");
    auto* extrude = fx.Adopt(new Extrude, "Extrude");
    auto* tubes = fx.Adopt(new Tubes, "Tubes");
    tools = {edit, create, draw, bridge, brush, extrude, tubes};
    // Runs once the option controls exist and all seven tools are adopted.
    for (QvTool* t : tools) t->Init();

    BuildGrid();
    // The grid is where undo stops.
    s.m_history.AddEntry(QvHistory::kStartName);
    Switch("SimpleEdit");
  }

  // A 4 x 4 grid of quads over the middle of the square, half of it selected.
  void BuildGrid() {
    QvTestScene& s = fx.scene;
    const int n = 4;
    std::vector<int> id;
    for (int j = 0; j <= n; ++j)
      for (int i = 0; i <= n; ++i)
        id.push_back(s.AddVertexAt(-0.6f + 0.3f * i, -0.6f + 0.3f * j, 0.0f));
    // Vertices lie row by row, five to a row: at(2, 2) is id[12], the middle of the grid.
    auto at = [&](int i, int j) { return id[At(j * (n + 1) + i)]; };
    for (int j = 0; j <= n; ++j)
      for (int i = 0; i <= n; ++i) {
        // The guards stop at the last column and row, giving 20 edges each way. No face is added
        // by hand; the test checks that 16 have come from these 40 edges.
        if (i < n) s.AddEdge(at(i, j), at(i + 1, j), 0);
        if (j < n) s.AddEdge(at(i, j), at(i, j + 1), 0);
      }
    s.UpdateGeometry(0, 0);
    // Takes the even-numbered edges, 20 of the 40.
    for (int e = 0; e < s.m_numEdges; e += 2) s.SetEdgeSelected(At(e), 1);
    Refresh();
  }

  void Refresh() {
    // The data is dropped; the point is that the build walks the records just as the last action
    // left them, even in the middle of a drag.
    QvDisplayData data;
    QvBuildDisplayData(fx.scene, fx.scene.GetActiveGroup(), data);
  }

  void Switch(const std::string& name) {
    QvTestScene& s = fx.scene;
    for (QvTool* t : tools)
      if (t->GetName() == name) {
        // The old tool is still current while it deactivates, and the new one is already current
        // while it activates, so notifications sent meanwhile reach the right tool. m_buttonDown
        // is left alone: a switch during a press hands its remaining moves and release to a tool
        // that never saw it begin.
        if (s.m_tool) s.m_tool->Deactivate();
        s.m_tool = t;
        t->Activate();
        trail.push_back("switch " + name);
        return;
      }
  }

  // One random action; what it was goes to the trail.
  void Step(std::mt19937& rng) {
    QvTestScene& s = fx.scene;
    // Gives 0 to n - 1; n must not be 0. The standard fixes the output of mt19937 but not that of
    // its distributions, so a plain modulo lets a seed replay the same picks with any library.
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    // Points mostly over the grid and the square, sometimes off the surface.
    auto point = [&](int& x, int& y) {
      // pick gives 0 to 999, so the coordinate runs from -1.2 to just under 1.2; 500 lands on 0.
      const float fx0 = -1.2f + 2.4f * static_cast<float>(pick(1000)) / 1000.0f;
      const float fy0 = -1.2f + 2.4f * static_cast<float>(pick(1000)) / 1000.0f;
      s.ProjectPoint(QvVertex(fx0, fy0, 0), 0, x, y);
    };
    // The keys and the picked handle are drawn anew at each step, so they can change between a
    // press and its release.
    mods.alt = pick(8) == 0;
    mods.ctrl = pick(5) == 0;
    mods.shift = pick(5) == 0;
    handle = pick(4) - 1;
    // The press and release helpers capture this variable by reference, so when a drag changes it
    // half way, the release goes to the new tool.
    QvTool* tool = s.m_tool;
    std::ostringstream what;
    what << tool->GetName() << (mods.alt ? " alt" : "") << (mods.ctrl ? " ctrl" : "")
         << (mods.shift ? " shift" : "") << ": ";
    int x = 0, y = 0;
    point(x, y);
    const int action = pick(100);
    auto press = [&](int button, int px, int py) {
      // Set before the handler runs, so the tool finds the button already down.
      s.m_buttonDown = button;
      if (button == 1) tool->OnLMouseDown(px, py);
      if (button == 2) tool->OnRMouseDown(px, py);
      if (button == 3) tool->OnMMouseDown(px, py);
    };
    auto release = [&](int button, int px, int py) {
      s.m_buttonDown = 0;
      if (button == 1) tool->OnLMouseUp(px, py);
      if (button == 2) tool->OnRMouseUp(px, py);
      if (button == 3) tool->OnMMouseUp(px, py);
    };
    // The bounds are running percentages: 20 in 100 steps move, 8 press, 8 release, 20 drag, and
    // so on, with the last 7 left for updates.
    if (action < 20) {
      what << "move " << x << "," << y;
      // Logged before the call, so a switch the tool itself asks for appears after the action that
      // caused it.
      trail.push_back(what.str());
      tool->OnMouseMove(x, y);
    } else if (action < 28) {
      // Doesn't look at m_buttonDown, so a press can come while another button is held.
      const int button = 1 + pick(3);
      what << "press " << button << " at " << x << "," << y;
      trail.push_back(what.str());
      press(button, x, y);
    } else if (action < 36) {
      // Releases the held button if there is one; otherwise the tool gets a release without a
      // press.
      const int button = s.m_buttonDown ? s.m_buttonDown : 1 + pick(3);
      what << "release " << button << " at " << x << "," << y;
      trail.push_back(what.str());
      release(button, x, y);
    } else if (action < 56) {
      // A whole drag, now and then left for another tool half way.
      const int button = pick(4) == 0 ? 3 : 1 + pick(2);
      const int moves = 2 + pick(8);
      int ex = 0, ey = 0;
      point(ex, ey);
      // Half way: 1 another tool, 2 undo, 3 redo (the menu's, mouse still down).
      const int halfWay = pick(10) == 0 ? 1 + pick(3) : 0;
      const char* const halfWayNames[] = {"", " switching tool", " undoing", " redoing"};
      what << "drag " << button << " from " << x << "," << y << " to " << ex << "," << ey
           << halfWayNames[halfWay] << " half way";
      trail.push_back(what.str());
      press(button, x, y);
      for (int k = 1; k <= moves; ++k) {
        // Multiplying before dividing makes the last move land exactly on the end point: from 100
        // to 130 in 4 moves, x is 107, 115, 122, 130.
        tool->OnMouseMove(x + (ex - x) * k / moves, y + (ey - y) * k / moves);
        // With 2 to 9 moves, moves / 2 is 1 to 4, so the half way point comes exactly once in each
        // drag.
        if (k != moves / 2) continue;
        if (halfWay == 1) {
          Switch(tools[At(pick(static_cast<int>(tools.size())))]->GetName());
          // Without this the rest of the drag would still go to the tool just deactivated.
          tool = s.m_tool;
        } else if (halfWay == 2) {
          // Called on the history directly, with the press still open, rather than through a frame
          // command.
          s.m_history.Undo();
        } else if (halfWay == 3) {
          s.m_history.Redo();
        }
      }
      release(button, ex, ey);
    } else if (action < 58) {
      what << "dclick " << x << "," << y;
      trail.push_back(what.str());
      tool->OnMouseDClick(x, y);
    } else if (action < 68) {
      if (tool->m_hotkeys.empty()) return;
      const std::string name =
          tool->m_hotkeys[At(pick(static_cast<int>(tool->m_hotkeys.size())))]->m_name;
      what << "hotkey " << name;
      trail.push_back(what.str());
      tool->OnHotkeyDown(name);
      // One time in four the key is left down, so its hotkey may still be held in later steps or
      // after a switch.
      if (pick(4) != 0) tool->OnHotkeyUp(name);
    } else if (action < 74) {
      auto it = fx.options.controls.begin();
      // Picks among the controls of all the tools, so the current tool may be given an option that
      // belongs to another.
      std::advance(it, pick(static_cast<int>(fx.options.controls.size())));
      const std::string name = it->first;
      QvTableOptions::Control& c = it->second;
      if (c.kind == QvTableOptions::kColour) return;
      if (c.kind == QvTableOptions::kSlider || c.kind == QvTableOptions::kSpin) {
        // The + 1 makes the maximum reachable: from 10 to 250 there are 241 values.
        const int value = c.min + pick(c.max - c.min + 1);
        what << "option " << name << " = " << value;
        trail.push_back(what.str());
        tool->SetInt(name.c_str(), value);
      } else {
        // Radio buttons are only ever turned on, as a click would do; a check box flips.
        const bool value = c.kind == QvTableOptions::kRadio ? true : c.value == 0;
        what << "option " << name << " = " << value;
        trail.push_back(what.str());
        tool->SetBool(name.c_str(), value);
      }
    } else if (action < 84) {
      Switch(tools[At(pick(static_cast<int>(tools.size())))]->GetName());
    } else if (action < 88) {
      trail.push_back("undo");
      s.m_history.Undo();
    } else if (action < 90) {
      trail.push_back("redo");
      s.m_history.Redo();
    } else if (action < 93) {
      trail.push_back("render");
      for (int pass = 1; pass <= 5; ++pass) tool->Render(pass);
    } else {
      trail.push_back(what.str() + "update");
      tool->OnUpdate();
    }
    Refresh();
  }

  std::string Trail(size_t last = 30) const {
    std::string text;
    // The test guards the unsigned subtraction, which would wrap for a short trail. With 45
    // entries and last = 30, printing starts at entry 15.
    for (size_t i = trail.size() > last ? trail.size() - last : 0; i < trail.size(); ++i)
      text += "  " + trail[i] + "\n";
    return text;
  }

  // Must stay ahead of mods and handle, which are references into its host.
  QvToolFixture fx;
  FuzzHost host;
  QvHeldKeys& mods = fx.host.keys;
  int& handle = fx.host.pickedHandle;
  std::vector<QvTool*> tools;
  std::vector<std::string> trail;
};

TEST_P(ToolFuzz, RandomSessionsKeepTheMeshSound) {
  ASSERT_EQ(SceneFault(fx.scene), "");
  ASSERT_EQ(fx.scene.m_numFaces, 16);
  std::mt19937 rng(GetParam());
  // All steps work on the same scene, so damage could build up; checking after each one makes the
  // trail end at the action that first broke a rule.
  for (int step = 0; step < 2000; ++step) {
    Step(rng);
    const std::string fault = SceneFault(fx.scene);
    ASSERT_EQ(fault, "") << "after step " << step << ", the last actions:\n" << Trail();
  }
}

// Tests are numbered by position in this list, not by seed: number 0 runs the first value. A
// failing seed replays its session when run alone, as each test gets a fresh fixture.
INSTANTIATE_TEST_SUITE_P(Seeds, ToolFuzz, ::testing::Values(20261212u, 1u, 2u, 3u, 4u, 5u, 6u, 7u));

}  // namespace
