// Saving a picture the way every other output is saved: encoded in memory, then put in place
// through platform::ReplaceFileAtomically, so an existing file is replaced only by a complete
// new one and a link planted at the temporary name is never followed.
#pragma once

#include <QImage>
#include <QString>

namespace qlx::platform {

// Writes `image` as a PNG file. Throws FileWriteError when it cannot be encoded or written.
void SavePngAtomically(const QImage& image, const QString& path);

}  // namespace qlx::platform
