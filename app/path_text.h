#pragma once
// The chosen folder as the window's path label shows it.
#include <QString>

class QFontMetrics;

// `prefix` and `path` as one text no wider than `width`. A path too long
// loses characters from its middle, never from its last name: that name is
// what tells one month's folder from the next. Only a last name too long by
// itself is cut, in its middle as well.
QString fitted_path_text(const QString& prefix, const QString& path, const QFontMetrics& metrics, int width);
