#pragma once
// Qt's own texts in German: the buttons, labels and questions of the file dialogs and message
// boxes ("Öffnen", "Abbrechen", the overwrite question), whatever language the system is set
// to, so that the whole window speaks German.

#include <QString>

class QCoreApplication;

namespace quendal {

// Loads Qt's German translation from Folder (by default Qt's translations folder) and installs
// it in App, which keeps it. Without the translation Qt keeps its English texts and the program
// goes on as usual; the result says whether German was loaded.
bool LoadQtGerman(QCoreApplication& App, const QString& Folder = QString());

} // namespace quendal
