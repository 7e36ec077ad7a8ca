#include "app/QtGerman.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace quendal {

bool LoadQtGerman(QCoreApplication& App, const QString& Folder) {
  const QLocale German(QLocale::German, QLocale::Germany);
  // Dates and sizes in the file dialog follow the same language as its words.
  QLocale::setDefault(German);
  auto* Translator = new QTranslator(&App);
  const QString From = Folder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : Folder;
  if (!Translator->load(German, QStringLiteral("qtbase"), QStringLiteral("_"), From) ||
      !QCoreApplication::installTranslator(Translator)) {
    delete Translator;
    return false;
  }
  return true;
}

} // namespace quendal
