// Window tests need one application object for the whole run.
#include <gtest/gtest.h>
#include <QApplication>

#include "platform/qt/interface_language.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                  : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
#ifdef QLX_TEST_TRANSLATION
  // The English windows' tests: the translation the installed program loads for --lang en.
  if (!qlx::platform::InstallLanguage(app, QStringLiteral(QLX_TEST_TRANSLATION),
                                      qlx::platform::Language::English)) {
    return 1;
  }
#else
  // Chinese, as the programs start: Qt's own texts from Qt's translation.
  qlx::platform::InstallQtLanguage(app, qlx::platform::Language::Chinese);
#endif
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
