#include "app/ShellOpen.h"

#include <QProcess>
#include <QStringList>

#ifndef Q_OS_MACOS
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QFileInfo>
#include <QUrl>
#endif

namespace quendal {

#ifdef Q_OS_MACOS

void ShellOpen(const QString& Path, bool Reveal) {
  QStringList Args;
  if (Reveal) Args << QStringLiteral("-R");
  Args << Path;
  QProcess::startDetached(QStringLiteral("/usr/bin/open"), Args);
}

#else

namespace {

// xdg-open picks the user's default program for a file, a folder or a link.
void XdgOpen(const QString& Path) { QProcess::startDetached(QStringLiteral("xdg-open"), {Path}); }

} // namespace

void ShellOpen(const QString& Path, bool Reveal) {
  if (Reveal)
    RevealInFileManager(Path, QDBusConnection::sessionBus());
  else
    XdgOpen(Path);
}

void RevealInFileManager(const QString& Path, const QDBusConnection& Bus) {
  const QString Folder = QFileInfo(Path).absolutePath();
  if (!Bus.isConnected()) {
    XdgOpen(Folder);
    return;
  }
  QDBusMessage Call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
  // The files as URIs, and no startup notification id.
  Call << QStringList{QUrl::fromLocalFile(Path).toString(QUrl::FullyEncoded)} << QString();
  // Asynchronous, so that a file manager that is slow to start never blocks the window; the
  // answer decides whether the folder is opened instead.
  auto* Watcher = new QDBusPendingCallWatcher(Bus.asyncCall(Call), QCoreApplication::instance());
  QObject::connect(Watcher, &QDBusPendingCallWatcher::finished, [Folder](QDBusPendingCallWatcher* W) {
    if (W->isError()) XdgOpen(Folder);
    W->deleteLater();
  });
}

#endif

} // namespace quendal
