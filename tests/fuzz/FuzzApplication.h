#pragma once
// Drawing text needs fonts, and fonts need a GUI application: the picture targets make one
// (offscreen unless told otherwise) before their first input.
#include <QGuiApplication>

namespace qel::fuzz {

inline void EnsureApplication() {
  if (QGuiApplication::instance()) return;
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "fuzz_pictures";
  static char* argv[] = {name, nullptr};
  static QGuiApplication application(argc, argv);
}

}  // namespace qel::fuzz
