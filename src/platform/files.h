#pragma once
// Reading a file in chunks and writing a whole file.
#include <QByteArray>
#include <QString>

#include <functional>

#ifdef Q_OS_UNIX
#include <csignal>
#endif

namespace platform {

// Reads the file from its start in chunks, handing each to `take` until it
// returns false or the file ends. False when the file cannot be read at all
// (missing, a folder or anything else that is not a regular file, no access,
// a read error); nothing is reported.
bool ReadFileInChunks(const QString &path, const std::function<bool(const QByteArray &)> &take);

// Replaces the file's whole content with exactly these bytes; false on any
// failure, the old file then as it was wherever that can be done.
//
// The bytes go to a new file beside the old one that then takes its place,
// with the old one's owner, group and mode, so a write cut off part way
// never leaves a half-written or emptied file behind. Some files are written
// where they are instead, over their old content:
// - a device or a named pipe, which a new file in its place would destroy;
// - a file with more than one name, which would keep the old content under
//   the other names;
// - a file whose owner or group a new file could not be given (only root may
//   give a file away), which would otherwise change hands;
// - a file the user may write in a folder the user may not.
// When such a write fails, the old content of a file (up to 16 MiB) is put
// back; when the program ends in the middle of one, the file holds what got
// written. A symbolic link stays a link, and the file it names is written.
//
// A write never waits long on a reader that does not read: a pipe or device
// that takes no byte for 5 seconds fails it; a slow reader that keeps taking
// bytes gets them all.
bool WriteWholeFile(const QString &path, const QByteArray &bytes);

// While one lives, a write in this thread into a pipe whose reader has gone,
// or past the process's file-size limit, fails with an error instead of
// ending the program (SIGPIPE and SIGXFSZ are held back, and the one such a
// write raised is dropped at the end). Save and import hold one across their
// dialogs too, as the toolkit writes its own settings when a file dialog
// closes. WriteWholeFile holds one by itself.
class WriteSignalsHeld {
public:
    WriteSignalsHeld();
    ~WriteSignalsHeld();
    WriteSignalsHeld(const WriteSignalsHeld &) = delete;
    WriteSignalsHeld &operator=(const WriteSignalsHeld &) = delete;

private:
#ifdef Q_OS_UNIX
    sigset_t oldMask_;
    sigset_t pendingBefore_;
#endif
};

} // namespace platform
