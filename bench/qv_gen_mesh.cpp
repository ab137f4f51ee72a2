// Writes a large organic reference mesh for the load benchmark: a lumpy
// torus with texture coordinates and normals, its quads split into several
// groups by latitude band, exactly N triangles (quads fan into two).
//
//   qv_gen_mesh --triangles N OUT.obj
//   wrote OUT.obj: V vertices, N triangles in G groups
//
// Or one face of N corners, a ring of jagged radius (concave at about half
// its corners; --convex: a plain circle; --comb: a comb of long thin teeth
// on a straight back), for the cost of cutting a face of many corners into
// triangles:
//
//   qv_gen_mesh --face N [--convex | --comb] OUT.obj
//   wrote OUT.obj: N vertices, one face of N corners
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

const char* const kGroupNames[] = {"skin", "horn_left", "horn_right", "belly", "back", "tail"};
constexpr int kGroupCount = 6;

class Writer {
 public:
  explicit Writer(FILE* file) : m_file(file) { m_buffer.reserve(kFlushSize + 256); }
  ~Writer() { Flush(); }
  void Text(const char* text) { m_buffer += text; }
  void Int(long long value) {
    char digits[24];
    const auto result = std::to_chars(digits, digits + sizeof digits, value);
    m_buffer.append(digits, result.ptr);
  }
  void Real(float value) {
    char digits[32];
    const auto result =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, 6);
    m_buffer.append(digits, result.ptr);
  }
  void EndLine() {
    m_buffer += '\n';
    if (m_buffer.size() >= kFlushSize) Flush();
  }
  bool Flush() {
    const bool ok = std::fwrite(m_buffer.data(), 1, m_buffer.size(), m_file) == m_buffer.size();
    m_buffer.clear();
    m_ok = m_ok && ok;
    return m_ok;
  }
  bool Ok() const { return m_ok; }

 private:
  static constexpr size_t kFlushSize = size_t(1) << 22;
  FILE* m_file;
  std::string m_buffer;
  bool m_ok = true;
};

int Usage() {
  std::fprintf(stderr,
               "usage: qv_gen_mesh --triangles N OUT.obj\n"
               "       qv_gen_mesh --face N [--convex | --comb] OUT.obj\n");
  return 2;
}

enum class FaceShape { kJagged, kConvex, kComb };

// Largest comb: its corners lie half a unit apart along a line as long as a
// quarter of them, which single precision holds exactly up to 2^23.
constexpr long long kMostCombCorners = 4LL << 23;

// Corner k of a comb of `corners` corners in the plane z = 0: teeth a unit
// apart, each half a unit wide and 9 long, standing on a back 1 deep; its
// ring runs up and down the teeth from x = 0 and back along the foot, where
// the corners that are no tooth's lie in line. Concave at about half its
// corners; once the teeth are cut off, the back is a strip whose long side
// holds every base corner in line, which only fans from the ends of the foot
// can cut: triangles ever longer, each lying along that row of corners.
void CombCorner(long long corners, long long k, double& x, double& y) {
  const long long teeth = (corners - 2) / 4;
  if (k < 4 * teeth) {
    const long long tooth = k / 4;
    const double left = static_cast<double>(tooth);
    static const double kStep[4][2] = {{0, 1}, {0, 10}, {0.5, 10}, {0.5, 1}};
    x = left + kStep[k % 4][0];
    y = kStep[k % 4][1];
    return;
  }
  // The foot from (teeth, 0) back to (0, 0), the corners left over in line
  // between them.
  const long long foot = corners - 4 * teeth;  // 2 to 5
  const long long along = k - 4 * teeth;
  x = static_cast<double>(teeth) *
      (1.0 - static_cast<double>(along) / static_cast<double>(foot - 1));
  y = 0;
}

// One face of `corners` corners in the plane z = 0: around the origin, each
// corner's radius from a fixed sequence, or a comb; every run writes the
// same file.
int WriteFace(long long corners, FaceShape shape, const char* path) {
  FILE* file = std::fopen(path, "wb");
  if (!file) {
    std::perror(path);
    return 1;
  }
  {
    Writer out(file);
    const bool convex = shape == FaceShape::kConvex;
    out.Text(shape == FaceShape::kComb ? "# a comb as one face, written by qv_gen_mesh\n"
             : convex                  ? "# a circle as one face, written by qv_gen_mesh\n"
                                       : "# a jagged ring as one face, written by qv_gen_mesh\n");
    unsigned state = 12345;
    for (long long i = 0; i < corners; ++i) {
      double x, y;
      if (shape == FaceShape::kComb) {
        CombCorner(corners, i, x, y);
      } else {
        state = state * 1103515245u + 12345u;
        const double a =
            2 * 3.14159265358979 * static_cast<double>(i) / static_cast<double>(corners);
        const double r =
            convex ? 1.0 : 1.0 + 0.3 * static_cast<double>((state >> 16) % 1000) / 1000;
        x = r * std::cos(a);
        y = r * std::sin(a);
      }
      out.Text("v ");
      out.Real(static_cast<float>(x));
      out.Text(" ");
      out.Real(static_cast<float>(y));
      out.Text(" 0");
      out.EndLine();
    }
    out.Text("f");
    for (long long i = 1; i <= corners; ++i) {
      out.Text(" ");
      out.Int(i);
    }
    out.EndLine();
    if (!out.Flush()) {
      std::fprintf(stderr, "%s: write error\n", path);
      std::fclose(file);
      return 1;
    }
  }
  if (std::fclose(file) != 0) {
    std::perror(path);
    return 1;
  }
  std::printf("wrote %s: %lld vertices, one face of %lld corners\n", path, corners, corners);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && std::strcmp(argv[1], "--face") == 0) {
    long long corners = 0;
    const char* countText = argv[2];
    const auto parsed = std::from_chars(countText, countText + std::strlen(countText), corners);
    FaceShape shape = FaceShape::kJagged;
    if (argc == 5 && std::strcmp(argv[3], "--convex") == 0) shape = FaceShape::kConvex;
    if (argc == 5 && std::strcmp(argv[3], "--comb") == 0) shape = FaceShape::kComb;
    const long long most = shape == FaceShape::kComb ? kMostCombCorners : 100000000;
    const long long fewest = shape == FaceShape::kComb ? 6 : 3;
    if (parsed.ec != std::errc() || *parsed.ptr != '\0' || corners < fewest || corners > most ||
        argc != (shape == FaceShape::kJagged ? 4 : 5))
      return Usage();
    return WriteFace(corners, shape, argv[argc - 1]);
  }
  if (argc != 4 || std::strcmp(argv[1], "--triangles") != 0) return Usage();
  long long triangles = 0;
  const char* countText = argv[2];
  const auto parsed = std::from_chars(countText, countText + std::strlen(countText), triangles);
  if (parsed.ec != std::errc() || *parsed.ptr != '\0' || triangles < 1 || triangles > 400000000) {
    return Usage();
  }
  const long long quads = triangles / 2;
  const bool extraTriangle = triangles % 2 != 0;
  // A torus grid of rows x columns with wrap-around; only as many quads as
  // needed are written, so every count is reachable.
  const long long columns =
      std::max(3LL, static_cast<long long>(std::ceil(std::sqrt(2.0 * (quads + 1)))));
  const long long rows = std::max(3LL, (quads + 1 + columns - 1) / columns);

  int groupsWritten = 0;
  FILE* file = std::fopen(argv[3], "wb");
  if (!file) {
    std::perror(argv[3]);
    return 1;
  }
  {
    Writer out(file);
    out.Text("# organic test reference written by qv_gen_mesh\n");
    const float pi = 3.14159265358979f;
    for (long long r = 0; r < rows; ++r) {
      for (long long c = 0; c < columns; ++c) {
        const float u = 2.0f * pi * static_cast<float>(c) / static_cast<float>(columns);
        const float v = 2.0f * pi * static_cast<float>(r) / static_cast<float>(rows);
        // Lumps of several frequencies make the surface uneven everywhere.
        const float lump = 0.08f * std::sin(5.0f * u + 3.0f * v) +
                           0.05f * std::sin(13.0f * v - 7.0f * u) +
                           0.02f * std::cos(31.0f * u + 17.0f * v);
        const float tube = 0.35f + lump;
        const float nx = std::cos(u) * std::cos(v), ny = std::sin(u) * std::cos(v),
                    nz = std::sin(v);
        const float x = (1.0f + tube * std::cos(v)) * std::cos(u);
        const float y = (1.0f + tube * std::cos(v)) * std::sin(u);
        const float z = tube * std::sin(v);
        out.Text("v ");
        out.Real(x * 10.0f);
        out.Text(" ");
        out.Real(y * 10.0f);
        out.Text(" ");
        out.Real(z * 10.0f);
        out.EndLine();
        out.Text("vt ");
        out.Real(static_cast<float>(c) / static_cast<float>(columns));
        out.Text(" ");
        out.Real(static_cast<float>(r) / static_cast<float>(rows));
        out.EndLine();
        out.Text("vn ");
        out.Real(nx);
        out.Text(" ");
        out.Real(ny);
        out.Text(" ");
        out.Real(nz);
        out.EndLine();
      }
    }
    auto corner = [&](long long r, long long c) {
      const long long index = (r % rows) * columns + (c % columns) + 1;
      out.Text(" ");
      out.Int(index);
      out.Text("/");
      out.Int(index);
      out.Text("/");
      out.Int(index);
    };
    int group = -1;
    const long long bandRows = (rows + kGroupCount - 1) / kGroupCount;
    long long written = 0;
    for (long long r = 0; r < rows && written < quads + (extraTriangle ? 1 : 0); ++r) {
      const int band = static_cast<int>(r / bandRows);
      if (band != group) {
        group = band;
        ++groupsWritten;
        out.Text("g ");
        out.Text(kGroupNames[group % kGroupCount]);
        out.EndLine();
        out.Text("s 1");
        out.EndLine();
      }
      for (long long c = 0; c < columns && written < quads + (extraTriangle ? 1 : 0);
           ++c, ++written) {
        out.Text("f");
        corner(r, c);
        corner(r, c + 1);
        corner(r + 1, c + 1);
        if (written < quads) corner(r + 1, c);
        out.EndLine();
      }
    }
    if (!out.Flush()) {
      std::fprintf(stderr, "%s: write error\n", argv[3]);
      std::fclose(file);
      return 1;
    }
  }
  if (std::fclose(file) != 0) {
    std::perror(argv[3]);
    return 1;
  }
  std::printf("wrote %s: %lld vertices, %lld triangles in %d groups\n", argv[3], rows * columns,
              triangles, groupsWritten);
  return 0;
}
