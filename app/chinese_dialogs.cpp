#include "app/chinese_dialogs.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

void use_chinese_dialogs() {
    // One translator for the application's whole life, however many windows it opens.
    static QTranslator* installed = nullptr;
    if (installed) return;
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    // Dates and sizes in the chooser follow the same language as its labels.
    QLocale::setDefault(chinese);
    auto* translator = new QTranslator(qApp);
    // Where the distribution keeps Qt's translations, else beside the program,
    // where a copy installed on its own keeps them.
    for (const QString& folder : {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                                  QApplication::applicationDirPath() + QStringLiteral("/translations")}) {
        if (translator->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
            QApplication::installTranslator(translator);
            installed = translator;
            return;
        }
    }
    delete translator;
}
