/*
 * Installs Qt's German qtbase translation into the application, which becomes the translator's
 * parent.
 */
#include "app/QtGerman.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace quendal {

bool LoadQtGerman(QCoreApplication& App, const QString& Folder) {
  const QLocale German(QLocale::German, QLocale::Germany);
  auto* Translator = new QTranslator(&App);
  // An empty Folder falls back to Qt's own translations folder.
  const QString From = Folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : Folder;
  if (!Translator->load(German, QStringLiteral("qtbase"), QStringLiteral("_"), From) ||
      !QCoreApplication::installTranslator(Translator)) {
    // A failed load or install frees the translator at once, and the application keeps its English
    // texts.
    delete Translator;
    return false;
  }
  return true;
}

} // namespace quendal
