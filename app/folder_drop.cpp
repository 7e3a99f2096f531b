/*
 * Turns one local folder dropped on the window into a call of chosen_. The filter sits on the
 * window, so its drag events reach eventFilter first; enter, move and drop all go through
 * dropped_folder and the same choice of action, and only the drop itself reports the folder.
 */
#include "app/folder_drop.h"

#include <QDir>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

folder_drop::folder_drop(QWidget* window, std::function<void(const QString&)> chosen)
    : QObject(window), window_(window), chosen_(std::move(chosen)) {
    window_->setAcceptDrops(true);
    window_->installEventFilter(this);
}

QString folder_drop::dropped_folder(const QMimeData* data) {
    if (!data || !data->hasUrls()) return {};
    const QList<QUrl> urls = data->urls();
    if (urls.size() != 1 || !urls[0].isLocalFile()) return {};
    const QString path = urls[0].toLocalFile();
    if (!QFileInfo(path).isDir()) return {};
    // The chooser gives no trailing separator and no "." or ".." steps.
    return QDir::cleanPath(path);
}

bool folder_drop::eventFilter(QObject* watched, QEvent* event) {
    if (watched != window_) return false;
    switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop: {
            // Enter and move events derive from QDropEvent, so one cast serves all three.
            auto* drop = static_cast<QDropEvent*>(event);
            // Asked at each event because merge_lock turns acceptDrops off during a merge.
            const QString folder = window_->acceptDrops() ? dropped_folder(drop->mimeData()) : QString();
            // The folder is only named here, never taken: a move accepted by
            // us could let the file manager delete it once the drop is done.
            const Qt::DropActions offered = drop->possibleActions();
            // Link is preferred to copy: an offer of copy, move and link gives link, while move
            // alone gives IgnoreAction and is refused.
            const Qt::DropAction action = offered & Qt::LinkAction ? Qt::LinkAction
                                          : offered & Qt::CopyAction ? Qt::CopyAction
                                                                      : Qt::IgnoreAction;
            if (folder.isEmpty() || action == Qt::IgnoreAction) {
                drop->ignore();
                return true;
            }
            drop->setDropAction(action);
            drop->accept();
            if (event->type() == QEvent::Drop) chosen_(folder);
            return true;
        }
        default:
            return false;
    }
}
