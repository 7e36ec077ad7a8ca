// The program Quendal: one window that turns a GAEB bill of quantities into a PDF.

#include <QApplication>

#include <csignal>
#include <cstdio>
#include <exception>

#include "app/MainWindow.h"
#include "app/QtGerman.h"
#include "app/WindowServices.h"

int main(int argc, char* argv[]) {
  // A file size limit then fails the write with EFBIG, which the user reads as a message.
  std::signal(SIGXFSZ, SIG_IGN);
  try {
    QApplication App(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quendal"));
    quendal::LoadQtGerman(App);
    quendal::TDesktopServices Desktop;
    quendal::TFrmMain FrmMain(Desktop);
    FrmMain.show();
    return QApplication::exec();
  } catch (const std::exception& E) {
    std::fprintf(stderr, "Quendal: %s\n", E.what());
    return 1;
  }
}
