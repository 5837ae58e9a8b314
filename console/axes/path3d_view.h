// What the 3D window needs of its view: start a new picture, add points, show them. The window
// talks only to this, so its logic is tested against a recording view and the real one can be
// any 3D renderer.
#pragma once

#include <memory>

class QWidget;

namespace qlx::axes {

class Path3DView {
 public:
  virtual ~Path3DView() = default;

  // The widget to place in the window; owned by the view.
  virtual QWidget* Widget() = 0;
  // Forgets the points of the last picture.
  virtual void Clear() = 0;
  virtual void AddPoint(double x, double y, double z) = 0;
  // Shows the points added since Clear, on a black background.
  virtual void Refresh() = 0;
};

// The real view (a Qt Data Visualization scatter graph) when an OpenGL context can be made;
// otherwise a plain panel that says the 3D view is unavailable, so the window still streams.
std::unique_ptr<Path3DView> MakePath3DView();

// Whether the real view can run here: a platform with windows and an OpenGL context.
bool OpenGLAvailable();

}  // namespace qlx::axes
