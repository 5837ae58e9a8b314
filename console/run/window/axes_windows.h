// The control panel and the axis network, 2D and 3D windows that the main window opens.
#pragma once

#include "axis_network_window.h"
#include "control_panel.h"
#include "path2d_window.h"
#include "path3d_window.h"
