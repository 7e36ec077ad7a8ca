// The window tests run the real widgets on Qt's offscreen platform, so they need no display and
// open nothing on a desktop.

#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // No test may reach the real session bus, where a file manager could answer.
  qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/quendal-tests-bus");
  QApplication App(argc, argv);
  return RUN_ALL_TESTS();
}
