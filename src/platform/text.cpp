#include "platform/text.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace platform {

QString ToText(int number) { return QString::number(number); }

QByteArray ToGbk(const QString &text)
{
    // A fresh encoder per call keeps the function re-entrant; they are cheap.
    QStringEncoder encoder("GBK");
    QByteArray bytes = encoder.encode(text);
    return bytes;
}

QString FromGbk(const QByteArray &bytes)
{
    QStringDecoder decoder("GBK");
    QString text = decoder.decode(bytes);
    return text;
}

} // namespace platform
