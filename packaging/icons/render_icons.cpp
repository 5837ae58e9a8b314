// Writes the programs' own icons, as they draw them in their windows, into a hicolor icon
// theme folder: OUT/<size>x<size>/apps/qlx.png and plotwick.png for each size named.
#include <QDir>
#include <QGuiApplication>
#include <QPixmap>

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "widgets/program/program_icon.h"

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s OUT SIZE...\n", argv[0]);
    return 2;
  }
  // Drawing needs no display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  const QString out = QString::fromLocal8Bit(argv[1]);
  for (int i = 2; i < argc; ++i) {
    const int size = std::atoi(argv[i]);
    if (size <= 0) {
      std::fprintf(stderr, "render_icons: not a size: %s\n", argv[i]);
      return 2;
    }
    const QString folder = QStringLiteral("%1/%2x%2/apps").arg(out).arg(size);
    const std::pair<const char*, QPixmap> icons[] = {
        {"qlx", qlx::ui::DrawProgramIcon(qlx::ui::Program::Qlx, size)},
        {"plotwick", qlx::ui::DrawProgramIcon(qlx::ui::Program::Plotwick, size)},
    };
    for (const auto& [name, pixmap] : icons) {
      const QString file = folder + '/' + name + ".png";
      if (!QDir().mkpath(folder) || pixmap.size() != QSize(size, size) ||
          !pixmap.save(file, "PNG")) {
        std::fprintf(stderr, "render_icons: cannot write %s\n", qPrintable(file));
        return 1;
      }
    }
  }
  return 0;
}
