// The readers of the zipped workbook formats, .xlsx and .ods, inside the reading process: the
// package through libzip, each part streamed through Qt's XML reader.
#pragma once

#include "excel/Workbook.h"

namespace Workbook::Xml {

// The zipped format of a package: Xlsx, Ods or Unknown.
Format detectPackage(const QByteArray &content);

// Reads the first worksheet from a file, or from `content` when it is not empty. `rowRead` is
// called with each row number as the row starts. Throws FileError in the user's words.
Sheet readPackage(const QString &path, const QByteArray &content, const std::function<void(int)> &rowRead);

// The messages of the refusals, shared with the rest of the reader.
[[noreturn]] void damaged(const QString &detail = QString());
[[noreturn]] void tooManyCells(qint64 limit);

} // namespace Workbook::Xml
