// Window pixels and device pixels of the 3D view.
//
// The view counts in window pixels, as the toolkit reports its size and the
// pointer: the camera and its projections, every pick, the tools' strokes
// and the overlay's layout. On a scaled desktop (GNOME and KDE give a 4K
// screen GDK_SCALE=2) the GL drawable behind the window has `factor` device
// pixels to a window pixel. Only what GL itself counts in device pixels is
// converted, at the last moment: the viewport, point sizes, line widths and
// stipples, and the magnification of the bitmap font. So a pick under the
// pointer and the picture under it agree at any scale.
#pragma once

struct QvPixelScale {
  float factor = 1.0f;

  // The scale the toolkit reports for the window; anything that is not a
  // positive finite number reads as 1.
  static QvPixelScale FromContentScale(double scale);
  // Device pixels of a length of window pixels, rounded to the nearest.
  int Device(int windowPixels) const;
  // A point size or line width in device pixels.
  float Size(float windowPixels) const { return windowPixels * factor; }
  // The nearest whole factor, at least 1: the bitmap font's magnification and
  // a stipple's repeat, which GL takes as whole pixels.
  int Whole() const;
};
