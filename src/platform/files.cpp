#include "platform/files.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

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

namespace {

// A device or a named pipe is written in place: a new file put in its place
// would destroy it (a device node like /dev/null, for root, included).
bool writeInPlace(const QString &path, const QByteArray &bytes)
{
#ifdef Q_OS_UNIX
    // Not blocking in the open: a pipe that nobody reads, or a serial line
    // that waits for its carrier, fails at once instead of hanging.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags == -1 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1) {
        ::close(fd);
        return false;
    }
    const char *data = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ::close(fd);
            return false;
        }
        data += n;
        left -= n;
    }
    return ::close(fd) == 0;
#else
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    return file.write(bytes) == bytes.size() && file.flush();
#endif
}

} // namespace

bool WriteWholeFile(const QString &path, const QByteArray &bytes)
{
    if (path.isEmpty())
        return false;
    const QFileInfo target(path);
    if (target.exists() && !target.isFile() && !target.isDir())
        return writeInPlace(path, bytes);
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
