#include "app/path_text.h"

#include <QFontMetrics>

namespace {

bool is_separator(QChar c) { return c == u'/' || c == u'\\'; }

}  // namespace

QString fitted_path_text(const QString& prefix, const QString& path, const QFontMetrics& metrics, int width) {
    const QString whole = prefix + path;
    if (metrics.horizontalAdvance(whole) <= width) return whole;
    const int room = width - metrics.horizontalAdvance(prefix);

    // The last name starts after the last separator that has a name after it.
    qsizetype end = path.size();
    while (end > 0 && is_separator(path[end - 1])) --end;
    qsizetype cut = end;
    while (cut > 0 && !is_separator(path[cut - 1])) --cut;
    if (cut > 1) {
        const QString tail = path.mid(cut - 1);  // the separator goes with the name
        const int head_room = room - metrics.horizontalAdvance(tail);
        if (head_room >= metrics.horizontalAdvance(QChar(0x2026)))
            return prefix + metrics.elidedText(path.left(cut - 1), Qt::ElideMiddle, head_room) + tail;
    }
    return prefix + metrics.elidedText(path, Qt::ElideMiddle, room);
}
