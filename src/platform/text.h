#pragma once
// Text helpers shared by every layer. The program's texts travel as GBK bytes
// (cells, commands, action files); widgets show them decoded.
#include <QByteArray>
#include <QString>

namespace platform {

// Plain decimal text of a whole number, as "%d" writes it.
QString ToText(int number);

// GBK bytes of a text. Characters GBK cannot hold become "?".
QByteArray ToGbk(const QString &text);

// A GBK byte string shown as text; byte sequences that are not GBK show as
// replacement characters (the bytes themselves are kept by whoever owns them).
QString FromGbk(const QByteArray &bytes);

} // namespace platform
