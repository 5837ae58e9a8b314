// Putting a top-level window on the screen by its frame (title bar and borders included), so
// that the frame lies where the placement rules put it whatever the window manager's frame
// turns out to be. A window not yet framed (the window manager has not reparented it; on some
// starts not even the main window is) gets a likely frame, and is fitted again once its real
// frame is known.
#pragma once

#include <QMargins>
#include <QRect>

class QWidget;

namespace qlx::ui {

// A frame as window managers draw one (a title bar and thin borders), for a window whose frame
// is not known yet.
inline constexpr QMargins kLikelyFrame{4, 30, 4, 4};

// The window's frame around its client area: as the window manager drew it, or kLikelyFrame
// while it has drawn none yet (also where none is ever drawn: the guess only leaves room).
QMargins FrameMarginsOf(const QWidget* window);

// The frame's top-left corner at `frame`'s, the client area `frame` less `margins`.
void PlaceFrame(QWidget* window, const QRect& frame, const QMargins& margins);

// Once the window manager has framed `window` (after it is shown), its frame is put around
// `client` (the client area it was placed for, when its frame was only guessed; an invalid rect
// keeps the frame where it is) and moved into
// `area`, cut to it where it is not inside; only that once, so a window the user moves later
// stays where it is put.
void KeepFrameInside(QWidget* window, const QRect& area, const QRect& client);

}  // namespace qlx::ui
