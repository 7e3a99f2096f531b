#include "app/chinese_dialogs.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

// Qt 6 names the kinds of file in the chooser ("Folder", "Drive", ...) under a
// context of their own, while the shipped translations still file them under
// the file dialog's; without this the chooser's type column stays English.
class file_kind_translator : public QTranslator {
public:
    explicit file_kind_translator(const QTranslator& qt, QObject* parent) : QTranslator(parent), qt_(qt) {}
    QString translate(const char* context, const char* source, const char* disambiguation, int n) const override {
        if (qstrcmp(context, "QAbstractFileIconProvider") != 0) return {};
        return qt_.translate("QFileDialog", source, disambiguation, n);
    }
    bool isEmpty() const override { return false; }

private:
    const QTranslator& qt_;
};

}  // namespace

void use_chinese_dialogs() {
    // One set of translators for the application's whole life, however many windows it opens.
    static bool installed = false;
    if (installed) return;
    installed = true;
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    // Dates and sizes in the chooser follow the same language as its labels.
    QLocale::setDefault(chinese);
    auto* qt = new QTranslator(qApp);
    // Where the distribution keeps Qt's translations, else beside the program,
    // where a copy installed on its own keeps them.
    for (const QString& folder : {QLibraryInfo::path(QLibraryInfo::TranslationsPath),
                                  QApplication::applicationDirPath() + QStringLiteral("/translations")}) {
        if (qt->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
            QApplication::installTranslator(qt);
            QApplication::installTranslator(new file_kind_translator(*qt, qApp));
            return;
        }
    }
    delete qt;
}
