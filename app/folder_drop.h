#pragma once
// A folder dragged from the file manager onto the window is chosen as if it
// had been picked in the chooser.
#include <QObject>
#include <QString>
#include <functional>

class QMimeData;
class QWidget;

class folder_drop : public QObject {
public:
    // Watches `window`, which it makes accept drops, and hands `chosen` the
    // folder of each drop taken. While the window refuses drops (a merge is
    // running) nothing is taken.
    folder_drop(QWidget* window, std::function<void(const QString& folder)> chosen);

    // The one local folder that `data` carries, or empty text when it
    // carries anything else: files, several items, remote addresses.
    static QString dropped_folder(const QMimeData* data);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* window_;
    std::function<void(const QString&)> chosen_;
};
