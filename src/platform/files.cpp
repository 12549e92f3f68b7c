#include "platform/files.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSaveFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/stat.h>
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

#ifdef Q_OS_UNIX
WriteSignalsHeld::WriteSignalsHeld()
{
    sigset_t held;
    sigemptyset(&held);
    sigaddset(&held, SIGPIPE);
    sigaddset(&held, SIGXFSZ);
    sigemptyset(&pendingBefore_);
    sigpending(&pendingBefore_);
    pthread_sigmask(SIG_BLOCK, &held, &oldMask_);
}

WriteSignalsHeld::~WriteSignalsHeld()
{
    // The signal a failed write raised is taken off this thread before the
    // old mask returns, or it would end the program then.
    sigset_t pending;
    sigemptyset(&pending);
    sigpending(&pending);
    for (const int sig : {SIGPIPE, SIGXFSZ}) {
        // One that was pending before is not ours to take; one that was
        // blocked before is left for whoever blocked it.
        if (!sigismember(&pending, sig) || sigismember(&pendingBefore_, sig) || sigismember(&oldMask_, sig))
            continue;
        sigset_t one;
        sigemptyset(&one);
        sigaddset(&one, sig);
#ifdef Q_OS_DARWIN
        int taken = 0;
        sigwait(&one, &taken);
#else
        const timespec now{0, 0};
        while (sigtimedwait(&one, nullptr, &now) < 0 && errno == EINTR) {
        }
#endif
    }
    pthread_sigmask(SIG_SETMASK, &oldMask_, nullptr);
}
#else
WriteSignalsHeld::WriteSignalsHeld() = default;
WriteSignalsHeld::~WriteSignalsHeld() = default;
#endif

namespace {

#ifdef Q_OS_UNIX

// How long a write may go without moving a single byte before it is given
// up. A pipe or device whose reader has stopped would otherwise hold the
// window for as long as the reader likes; a reader that is merely slow, or
// busy for a moment, moves something well within this time.
constexpr int kStallMs = 5000;

// The most of an old file kept in memory while it is written in place, so a
// write that fails half way can put it back.
constexpr qint64 kKeptOldBytes = 16 * 1024 * 1024;

// Closes a descriptor when it goes out of scope.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    ~Fd() { reset(); }
    Fd(const Fd &) = delete;
    Fd &operator=(const Fd &) = delete;
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    void reset(int fd = -1)
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }
    // Closes now; false when the close reports an error (a write that
    // failed late, as on a network file system).
    bool close()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int fd_;
};

// Writes all of `size` bytes from `offset` on (or, with offset -1, at the
// descriptor's own position). A descriptor that takes no byte for kStallMs
// (a full pipe whose reader does not read) fails the write; any other write
// error fails it at once.
bool writeAll(int fd, const char *data, qint64 size, qint64 offset = -1)
{
    QElapsedTimer sinceProgress;
    sinceProgress.start();
    while (size > 0) {
        const ssize_t n = offset < 0 ? ::write(fd, data, size_t(size))
                                     : ::pwrite(fd, data, size_t(size), off_t(offset));
        if (n > 0) {
            data += n;
            size -= n;
            if (offset >= 0)
                offset += n;
            sinceProgress.restart();
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            const qint64 left = kStallMs - sinceProgress.elapsed();
            if (left <= 0)
                return false;
            pollfd p{fd, POLLOUT, 0};
            // A reader that goes away wakes this with POLLERR; the next
            // write then fails with EPIPE.
            if (::poll(&p, 1, int(left)) < 0 && errno != EINTR)
                return false;
            continue;
        }
        return false; // an error, or a device that takes nothing
    }
    return true;
}

// Flushes the file's bytes to the disk, so that a write error shows here and
// not after the file has taken the old one's place. A file system that has
// nothing to flush says so with EINVAL.
bool synced(int fd)
{
    return ::fsync(fd) == 0 || errno == EINVAL;
}

// A device or a named pipe: written where it is, as a new file put in its
// place would destroy it (a device node like /dev/null, for root, included).
bool writeStream(const QByteArray &path, const QByteArray &bytes)
{
    // Not blocking: a pipe that nobody reads fails the open at once, a serial
    // line that waits for its carrier does not hang it, and a reader that
    // stops reading stalls the write only for the bounded time.
    Fd fd(::open(path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!fd.valid())
        return false;
    if (!writeAll(fd.get(), bytes.constData(), bytes.size()))
        return false;
    return fd.close();
}

// Writes a regular file where it is, over its old content: the file stays
// the same file, with its owner, group, mode and every name it has. Should
// the write fail, the old content (when it was small enough to keep) is put
// back; a write cut off by the end of the process leaves what got written.
bool writeInPlace(int fd, const QByteArray &path, const struct stat &old, const QByteArray &bytes)
{
    QByteArray kept;
    bool haveKept = false;
    if (old.st_size <= kKeptOldBytes) {
        Fd reader(::open(path.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
        if (reader.valid()) {
            kept.resize(qsizetype(old.st_size));
            qint64 got = 0;
            while (got < kept.size()) {
                const ssize_t n =
                    ::pread(reader.get(), kept.data() + got, size_t(kept.size() - got), off_t(got));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    break;
                got += n;
            }
            haveKept = got == kept.size();
        }
    }
    // Over the old bytes first, then cut to length: a full disk or a size
    // limit stops the write only past the old end, where putting the old
    // content back needs no new room.
    if (writeAll(fd, bytes.constData(), bytes.size(), 0) && ::ftruncate(fd, off_t(bytes.size())) == 0
        && synced(fd))
        return true;
    if (haveKept && writeAll(fd, kept.constData(), kept.size(), 0))
        ::ftruncate(fd, off_t(kept.size()));
    return false;
}

// A new file beside `path`, for writing, named after it; `mode` 0600 keeps
// others from reading it until it has the old file's mode.
int createTemporaryBeside(const QByteArray &path, mode_t mode, QByteArray &temporary)
{
    // A name at the system's limit still leaves room for the added part.
    const qsizetype slash = path.lastIndexOf('/');
    const QByteArray base = path.left(slash + 1) + path.mid(slash + 1).left(200) + '.';
    for (int attempt = 0; attempt < 100; ++attempt) {
        temporary = base + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
        const int fd =
            ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// The path whose file a save writes: a symbolic link stays a link, and the
// file it names is the one replaced.
QByteArray resolveLinks(const QString &path)
{
    QString current = QFileInfo(path).absoluteFilePath();
    for (int hops = 0; hops < 40; ++hops) {
        const QFileInfo info(current);
        if (!info.isSymLink())
            break;
        current = info.symLinkTarget();
    }
    return QFile::encodeName(current);
}

bool writeWholeFileUnix(const QString &name, const QByteArray &bytes)
{
    const QByteArray path = resolveLinks(name);
    struct stat old {};
    if (::stat(path.constData(), &old) != 0) {
        if (errno != ENOENT)
            return false;
        // A new file: the mode every new file gets.
        QByteArray temporary;
        Fd fd(createTemporaryBeside(path, 0666, temporary));
        if (!fd.valid())
            return false;
        if (writeAll(fd.get(), bytes.constData(), bytes.size()) && synced(fd.get()) && fd.close()
            && ::rename(temporary.constData(), path.constData()) == 0)
            return true;
        ::unlink(temporary.constData());
        return false;
    }
    if (S_ISDIR(old.st_mode))
        return false;
    if (!S_ISREG(old.st_mode))
        return writeStream(path, bytes);

    // Only a file the user may write is written, whichever way it goes. (Not
    // blocking: a file another program holds a lease on refuses at once.)
    Fd file(::open(path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (!file.valid())
        return false;
    // A file with more than one name would lose all but this one to a new
    // file put in its place; it is written where it is.
    if (old.st_nlink > 1)
        return writeInPlace(file.get(), path, old, bytes);

    // Otherwise the bytes go to a new file that then takes the old one's
    // place, so a write cut off part way never leaves a half-written file.
    QByteArray temporary;
    Fd fd(createTemporaryBeside(path, 0600, temporary));
    if (!fd.valid()) {
        // A folder the user may not write: a whole-file write is still
        // allowed, and is what the user can do.
        if (errno == EACCES || errno == EPERM)
            return writeInPlace(file.get(), path, old, bytes);
        return false;
    }
    auto dropTemporary = [&] {
        fd.reset();
        ::unlink(temporary.constData());
    };
    // The new file is the old one's owner's, with its group and mode. Only
    // root may give a file away: where the owner or group cannot be kept,
    // the file is written in place rather than handed to this user.
    struct stat made {};
    if (::fstat(fd.get(), &made) != 0) {
        dropTemporary();
        return false;
    }
    if (made.st_uid != old.st_uid || made.st_gid != old.st_gid) {
        const uid_t uid = made.st_uid != old.st_uid ? old.st_uid : uid_t(-1);
        const gid_t gid = made.st_gid != old.st_gid ? old.st_gid : gid_t(-1);
        if (::fchown(fd.get(), uid, gid) != 0) {
            const int error = errno;
            dropTemporary();
            if (error == EPERM || error == EACCES || error == EINVAL)
                return writeInPlace(file.get(), path, old, bytes);
            return false;
        }
    }
    if (::fchmod(fd.get(), old.st_mode & 07777) != 0) {
        dropTemporary();
        return false;
    }
    if (!writeAll(fd.get(), bytes.constData(), bytes.size()) || !synced(fd.get()) || !fd.close()
        || ::rename(temporary.constData(), path.constData()) != 0) {
        dropTemporary();
        return false;
    }
    return true;
}

#endif // Q_OS_UNIX

} // namespace

bool WriteWholeFile(const QString &path, const QByteArray &bytes)
{
    if (path.isEmpty())
        return false;
#ifdef Q_OS_UNIX
    const WriteSignalsHeld held;
    return writeWholeFileUnix(path, bytes);
#else
    const QFileInfo target(path);
    if (target.exists() && !target.isFile() && !target.isDir()) {
        // A device: written where it is, as nothing can take its place.
        QFile device(path);
        return device.open(QIODevice::WriteOnly) && device.write(bytes) == bytes.size() && device.flush();
    }
    QSaveFile file(path);
    // A folder the user may not write still lets a file in it be written
    // where it is.
    file.setDirectWriteFallback(true);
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
#endif
}

} // namespace platform
