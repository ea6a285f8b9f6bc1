// Text from files and pages of older Windows systems: UTF-8 when the bytes are valid UTF-8,
// otherwise the Chinese code page (GBK, read as its superset GB18030).
#pragma once

#include <QByteArray>
#include <QString>

namespace TextCodec {

bool isValidUtf8(const QByteArray &bytes);
QString fromGbk(const QByteArray &bytes);
QString decode(const QByteArray &bytes);

} // namespace TextCodec
