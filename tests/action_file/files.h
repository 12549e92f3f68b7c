#pragma once
// Files and folders as the action-file tests see them: a file's bytes, a
// folder's names, and setting them up.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QtTest>

namespace actionfile {

// A file's bytes, or a marker when it cannot be read.
inline QByteArray ContentOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QByteArrayLiteral("<unreadable>");
    return file.readAll();
}

inline void WriteFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(bytes), bytes.size());
}

// The names in a folder, hidden ones and pipes too.
inline QStringList EntriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// Removes everything in a folder, so each test starts with it empty.
inline void EmptyFolder(const QString &folder)
{
    for (const QString &name : EntriesOf(folder)) {
        const QString entry = QDir(folder).filePath(name);
        QVERIFY(QFileInfo(entry).isDir() ? QDir(entry).removeRecursively() : QFile::remove(entry));
    }
}

} // namespace actionfile
