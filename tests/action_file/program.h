#pragma once
// One running panel with a hidden window, and the operator's clicks on it.
#include "panel/panel.h"
#include "platform/egrid.h"
#include "platform/superbar.h"
#include "platform/window.h"

#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QtTest>

#include <array>

namespace actionfile {

using Row = std::array<QByteArray, 4>;

class Program {
public:
    explicit Program(const panel::Edition &edition = panel::Edition::Chinese()) : panel(edition)
    {
        panel.LoadStartWindow(false);
    }

    QPushButton *button(const char *name) const
    {
        return panel.window()->Control<QPushButton>(QString::fromUtf8(name));
    }
    void click(const char *name) const { QTest::mouseClick(button(name), Qt::LeftButton); }
    void record(int times = 1) const
    {
        for (int i = 0; i < times; ++i)
            click("按钮2");
    }
    void clear() const { click("按钮4"); }
    // Fills the table and clears it, `rounds` times: Clear empties the table
    // but not the recorded text, which grows by 100 lines a round.
    void recordRounds(int rounds) const
    {
        for (int i = 0; i < rounds; ++i) {
            record(100);
            clear();
        }
    }
    // Moves a slider (1 to 4) steps to the right, as its arrow key does.
    void nudge(int slider, int steps) const
    {
        auto *bar = panel.window()->Control<platform::SuperBar>(QStringLiteral("多功能条%1").arg(slider));
        for (int i = 0; i < steps; ++i)
            QTest::keyClick(bar, Qt::Key_Right);
    }
    void save() const { click("按钮6"); }
    void import() const { click("按钮7"); }

    platform::EGrid *grid() const
    {
        return panel.window()->Control<platform::EGrid>(QStringLiteral("高级表格1"));
    }
    Row row(int r) const
    {
        Row cells;
        for (int k = 0; k < 4; ++k)
            cells[k] = grid()->GetCell(r, k + 1);
        return cells;
    }
    // Every data cell, row by row.
    QList<Row> table() const
    {
        QList<Row> rows;
        for (int r = 1; r <= 100; ++r)
            rows.append(row(r));
        return rows;
    }
    // Writes the same text into every data cell, as if typed there.
    void fillTable(const QByteArray &text) const
    {
        for (int r = 1; r <= 100; ++r) {
            for (int k = 1; k <= 4; ++k)
                grid()->SetCell(r, k, text);
        }
    }

    panel::Panel panel;
};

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
