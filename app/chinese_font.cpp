#include "app/chinese_font.h"

#include <QApplication>
#include <QFontDatabase>
#include <QStringList>

void use_chinese_font() {
    // Windows links its default font to a Chinese one by itself; Linux desktops
    // may pick a Latin face without the glyphs, so ask for a CJK family by name.
    static const char* const families[] = {"Noto Sans CJK SC", "Source Han Sans SC", "WenQuanYi Micro Hei",
                                           "Droid Sans Fallback"};
    const QStringList available = QFontDatabase::families();
    for (const char* family : families) {
        if (!available.contains(QString::fromUtf8(family))) continue;
        QFont font = QApplication::font();
        font.setFamily(QString::fromUtf8(family));
        QApplication::setFont(font);
        return;
    }
}
