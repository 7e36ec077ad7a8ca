// The window tests run the real widgets on Qt's offscreen platform, so they need no display and
// open nothing on a desktop; Qt speaks German in them as it does in the program.

#include <gtest/gtest.h>

#include <QApplication>

#include "app/QtGerman.h"

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // No test may reach the real session bus, where a file manager could answer.
  qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quendal-tests-bus");
  QApplication App(argc, argv);
  quendal::LoadQtGerman(App);
  return RUN_ALL_TESTS();
}
