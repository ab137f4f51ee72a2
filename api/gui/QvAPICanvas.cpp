// The facade's one operation that names a window type: the 3D view itself,
// for tools and extensions that need view operations the facade does not
// forward.
#include "api/QvAPI.h"
#include "view/gui/Qv3DGLCanvas.h"

Qv3DGLCanvas* QvAPI::GetCanvas() const { return dynamic_cast<Qv3DGLCanvas*>(GetScene()); }
