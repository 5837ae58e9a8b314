// The control panel and the axis network, 2D and 3D windows that the main window opens.
// Stand-ins take their place in builds without console/axes (see CMakeLists.txt).
#pragma once

#ifdef QLX_AXES_PLACEHOLDERS
#include "axes_placeholders.h"
#else
#include "axis_network_window.h"
#include "control_panel.h"
#include "path2d_window.h"
#include "path3d_window.h"
#endif
