#include "platform/files.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace platform {

namespace {
constexpr qint64 kChunkBytes = 64 * 1024;
}

bool ReadFileInChunks(const QString &path, const std::function<bool(const QByteArray &)> &take)
{
    if (path.isEmpty() || QFileInfo(path).isDir())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    while (true) {
        const QByteArray chunk = file.read(kChunkBytes);
        if (chunk.isEmpty())
            return file.error() == QFileDevice::NoError;
        if (!take(chunk))
            return true;
    }
}

QByteArray ReadWholeFile(const QString &path)
{
    QByteArray whole;
    const bool ok = ReadFileInChunks(path, [&](const QByteArray &chunk) {
        whole.append(chunk);
        return true;
    });
    return ok ? whole : QByteArray();
}

bool WriteWholeFile(const QString &path, const QByteArray &bytes)
{
    if (path.isEmpty())
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace platform
