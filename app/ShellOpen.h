#pragma once
// Hands a document, a folder or a link to the desktop: opens it in the user's default program
// (PDF viewer, mail program, browser), or shows a file selected in the file manager. The opening
// program is started detached with the path as one argument, never through a shell, and is not
// waited for; whether it succeeds is not reported.

#include <QString>

#ifndef Q_OS_MACOS
class QDBusConnection;
#endif

namespace quendal {

// Path: a full file path, or a "mailto:" or "https://" link.
void ShellOpen(const QString& Path, bool Reveal);

#ifndef Q_OS_MACOS
// Asks the file manager on Bus (org.freedesktop.FileManager1) to show the file selected; when
// there is no bus or no file manager answers, opens the file's folder instead.
void RevealInFileManager(const QString& Path, const QDBusConnection& Bus);
#endif

} // namespace quendal
