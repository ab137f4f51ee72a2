// The view on a scaled desktop: window pixels for the camera, the pointer
// and the picks, device pixels for what GL draws, and the two agreeing: what
// is drawn at a device pixel is what a pick under the window point over it
// finds, at any scale.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "fixtures/QvFixtures.h"
#include "fixtures/QvMeshFixtures.h"
#include "view/QvPixelScale.h"
#include "view/QvTextBlock.h"

TEST(PixelScale, WindowLengthsBecomeDevicePixels) {
  struct Case {
    double contentScale;
    float factor;
    int window, device;  // a length and what the drawable has of it
    float line, deviceLine;
    int whole;
  } cases[] = {
      {1.0, 1.0f, 800, 800, 1.5f, 1.5f, 1},
      {2.0, 2.0f, 1917, 3834, 1.5f, 3.0f, 2},
      {3.0, 3.0f, 7, 21, 0.05f, 0.15f, 3},
      // Fractional scales round the drawable to whole pixels and magnify
      // the font by the nearest whole factor.
      {1.5, 1.5f, 801, 1202, 4.0f, 6.0f, 2},
      {1.25, 1.25f, 10, 13, 2.0f, 2.5f, 1},
      // What a toolkit should never report reads as an unscaled desktop.
      {0.0, 1.0f, 640, 640, 1.0f, 1.0f, 1},
      {-2.0, 1.0f, 640, 640, 1.0f, 1.0f, 1},
      {std::numeric_limits<double>::quiet_NaN(), 1.0f, 640, 640, 1.0f, 1.0f, 1},
      {std::numeric_limits<double>::infinity(), 1.0f, 640, 640, 1.0f, 1.0f, 1},
      // A scale below 1 still draws whole font pixels.
      {0.5, 0.5f, 640, 320, 2.0f, 1.0f, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.contentScale);
    const QvPixelScale s = QvPixelScale::FromContentScale(c.contentScale);
    EXPECT_EQ(s.factor, c.factor);
    EXPECT_EQ(s.Device(c.window), c.device);
    EXPECT_EQ(s.Device(0), 0);
    EXPECT_FLOAT_EQ(s.Size(c.line), c.deviceLine);
    EXPECT_EQ(s.Whole(), c.whole);
  }
}

TEST(PixelScale, MagnifiedGlyphsRepeatEveryPixelAsABlock) {
  for (int factor = 1; factor <= 3; ++factor) {
    for (int c = kQvFirstGlyph; c < kQvFirstGlyph + kQvGlyphCount; ++c) {
      SCOPED_TRACE(testing::Message() << "character " << c << " at " << factor);
      const std::vector<unsigned char> bits = QvMagnifiedGlyph(c, factor);
      ASSERT_EQ(bits.size(), static_cast<size_t>(kQvGlyphHeight * factor * factor));
      const unsigned char* source = kQvGlyphBits[c - kQvFirstGlyph];
      for (int row = 0; row < kQvGlyphHeight * factor; ++row) {
        for (int column = 0; column < kQvGlyphWidth * factor; ++column) {
          const bool set =
              bits[static_cast<size_t>(row * factor + column / 8)] & (0x80 >> (column % 8));
          const bool want = source[row / factor] & (0x80 >> (column / factor));
          ASSERT_EQ(set, want) << "row " << row << " column " << column;
        }
      }
    }
  }
  // Unmagnified, a glyph is the font's own bitmap.
  const std::vector<unsigned char> a = QvMagnifiedGlyph('A', 1);
  EXPECT_EQ(a, std::vector<unsigned char>(kQvGlyphBits['A' - kQvFirstGlyph],
                                          kQvGlyphBits['A' - kQvFirstGlyph] + kQvGlyphHeight));
  EXPECT_TRUE(QvMagnifiedGlyph(31, 2).empty());
  EXPECT_TRUE(QvMagnifiedGlyph(128, 2).empty());
  EXPECT_TRUE(QvMagnifiedGlyph('A', 0).empty());
}

// Random cameras, view sizes and scales from a fixed seed: a vertex drawn at
// a device pixel is projected by the view to the window point over that
// pixel and picked there; the reference surface drawn at a device pixel is
// the surface a pick under that window point hits; and the scale changes
// nothing of what the view computes in window pixels.
TEST(PixelScale, WhatIsDrawnAtADevicePixelIsPickedUnderTheWindowPointOverIt) {
  std::mt19937 random(20240611);
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  std::uniform_int_distribution<int> size(200, 1920);
  const float scales[] = {1.0f, 2.0f, 1.5f, 3.0f};
  QvTestScene view;
  // One square of side 2 at z = 0, facing the eye at +z.
  view.m_reference = QvMakeModel({-1, -1, 0, 1, -1, 0, 1, 1, 0, -1, 1, 0}, {0, 1, 2, 0, 2, 3});
  view.m_referenceLoaded = 1;
  view.m_octreeHalfWidth = 6.0f;
  // One vertex, alone in the scene, placed on the square in each trial.
  const int v = view.AddVertexAt(0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f);
  view.m_vertices[v].visible = 1;
  for (int trial = 0; trial < 200; ++trial) {
    SCOPED_TRACE(trial);
    view.m_viewportWidth = size(random);
    view.m_viewportHeight = size(random) / 2 + 100;
    // Looking at the square's front from within 35 degrees of straight on.
    view.m_rotX = 35.0 * unit(random);
    view.m_rotY = 35.0 * unit(random);
    view.m_panX = 0.1 * unit(random);
    view.m_panY = 0.1 * unit(random);
    view.ResetView();
    view.m_distance *= 1.0 + 0.3 * unit(random);
    view.m_pixelScale = QvPixelScale::FromContentScale(scales[trial % 4]);
    const float f = view.m_pixelScale.factor;

    // The camera counts window pixels whatever the scale.
    const QvCameraFrame window = view.Camera().Frame(QvCamera::kFarDraw);
    EXPECT_EQ(window.viewport[2], view.m_viewportWidth);
    EXPECT_EQ(window.viewport[3], view.m_viewportHeight);
    const QvCameraFrame drawn = view.DrawableFrame(QvCamera::kFarDraw);
    EXPECT_EQ(drawn.viewport[2], view.m_pixelScale.Device(view.m_viewportWidth));
    EXPECT_EQ(drawn.viewport[3], view.m_pixelScale.Device(view.m_viewportHeight));
    for (int k = 0; k < 16; ++k) {
      EXPECT_EQ(drawn.projection[k], window.projection[k]);
      EXPECT_EQ(drawn.modelview[k], window.modelview[k]);
    }

    const float px = 0.8f * unit(random), py = 0.8f * unit(random);
    view.m_vertices[v].x = px;
    view.m_vertices[v].y = py;
    double gx = 0, gy = 0, gz = 0;
    ASSERT_TRUE(QvCamera::ProjectGL(drawn, px, py, 0.0f, gx, gy, gz));
    // The window point over the device pixel (y down from the window's top).
    const float wx = static_cast<float>(gx / f);
    const float wy = static_cast<float>(view.m_viewportHeight - gy / f);
    view.ProjectVerticesUnclamped();
    // Within what rounding the drawable to whole pixels moves it.
    EXPECT_NEAR(view.m_vertices[v].screenX, wx, 0.5f);
    EXPECT_NEAR(view.m_vertices[v].screenY, wy, 0.5f);
    float d = 0;
    const int ix = static_cast<int>(std::lround(wx)), iy = static_cast<int>(std::lround(wy));
    EXPECT_EQ(view.PickVertex(ix, iy, d, 0), v);
    EXPECT_LE(d, 1.0f);

    // The surface under that window point is the point drawn there: one
    // window pixel of the square is at most a few thousandths across here.
    view.PickSurfaceUnderCursor(ix, iy);
    ASSERT_TRUE(view.m_brushHitValid);
    EXPECT_NEAR(view.m_brushHit.x, px, 0.01f);
    EXPECT_NEAR(view.m_brushHit.y, py, 0.01f);
    EXPECT_NEAR(view.m_brushHit.z, 0.0f, 1e-4f);
  }
}
