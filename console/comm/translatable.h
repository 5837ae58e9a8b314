// Marks the logic's window texts for Qt's translation tools (lupdate) without Qt: the marked
// text stays what it is, so qlxctl prints it unchanged, and the windows look it up in the
// context "ConsoleText" when they show it (qt_text.h, WindowText).
#pragma once

// The same definition as Qt's, so either header may come first.
#ifndef QT_TRANSLATE_NOOP
#define QT_TRANSLATE_NOOP(scope, x) x
#endif
