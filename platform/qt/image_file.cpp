/*
 * Encodes a picture to PNG in a memory buffer, then hands the bytes to ReplaceFileAtomically, so
 * an encoding failure throws before the target file is touched.
 */
#include "platform/qt/image_file.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>

#include "platform/atomic_file.h"

namespace qlx::platform {

void SavePngAtomically(const QImage& image, const QString& path) {
  // encodeName gives the path in the file system's byte encoding; that path is used for the write
  // and in the error text.
  const std::filesystem::path target(QFile::encodeName(path).toStdString());
  QByteArray encoded;
  QBuffer buffer(&encoded);
  buffer.open(QIODevice::WriteOnly);
  if (!image.save(&buffer, "PNG")) {
    throw FileWriteError("cannot write " + target.string() + ": the picture cannot be encoded");
  }
  ReplaceFileAtomically(
      target, std::string_view(encoded.constData(), static_cast<std::size_t>(encoded.size())));
}

}  // namespace qlx::platform
