#pragma once
// Whole-file reading and writing.
#include <QByteArray>
#include <QString>

#include <functional>

namespace platform {

// The whole file; empty bytes for an empty path and on any failure.
QByteArray ReadWholeFile(const QString &path);

// Reads the file from its start in chunks, handing each to `take` until it
// returns false or the file ends. False when the file cannot be read at all
// (missing, a folder or anything else that is not a regular file, no access,
// a read error); nothing is reported.
bool ReadFileInChunks(const QString &path, const std::function<bool(const QByteArray &)> &take);

// Replaces the file's whole content with exactly these bytes. The bytes go to
// a temporary file that then takes the old one's place, so a failed or cut
// off write never leaves a half-written or emptied file behind. A device or a
// named pipe is written in place instead, as it cannot be replaced without
// being destroyed. False on any failure.
bool WriteWholeFile(const QString &path, const QByteArray &bytes);

} // namespace platform
