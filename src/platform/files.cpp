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
    // Only a regular file can be an action file. A named pipe would block
    // the window until someone writes to it, and a device may never end.
    if (path.isEmpty() || !QFileInfo(path).isFile())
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
    // The bytes are written out here, not in commit(): QSaveFile does not
    // see a write that fails in its final flush (a full disk, a file-size
    // limit) and would put the cut-off file in place of the old one.
    if (file.write(bytes) != bytes.size() || !file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace platform
