// Saving the recorded actions to a text file and importing such a file into
// the table, byte for byte.
#include "panel/panel.h"
#include "panel/split.h"

#include "platform/dialogs.h"
#include "platform/egrid.h"
#include "platform/files.h"
#include "platform/window.h"

#include <array>

namespace panel {

namespace {
constexpr int kTableColumns = 4;
const QByteArray kLineEnd = QByteArrayLiteral("\r\n");
const QByteArray kFieldSeparator = QByteArrayLiteral(",");

// What an import keeps of a file: the fields that can land in the table,
// line by line. Lines after the 100th and fields after the 4th are dropped as
// they stream past, so a huge file (or one huge line) costs no memory beyond
// what the table gets.
class ImportedLines {
public:
    void Feed(QByteArrayView bytes) { lines_.Feed(bytes); }
    void Finish()
    {
        if (!Full())
            lines_.Finish();
    }
    bool Full() const { return rows_.size() >= Panel::kActionRows; }
    const QList<QList<QByteArray>> &Rows() const { return rows_; }

private:
    void fieldBytes(QByteArrayView bytes)
    {
        if (fieldCount_ < kTableColumns)
            line_[fieldCount_].append(bytes);
    }
    void lineBytes(QByteArrayView bytes)
    {
        if (!Full())
            fields_.Feed(bytes);
    }
    void lineEnd()
    {
        if (Full())
            return;
        fields_.Finish();
        rows_.append(QList<QByteArray>(line_.begin(), line_.begin() + qMin(fieldCount_, kTableColumns)));
        line_ = {};
        fieldCount_ = 0;
    }

    std::array<QByteArray, kTableColumns> line_;
    int fieldCount_ = 0;
    QList<QList<QByteArray>> rows_;
    Splitter fields_{kFieldSeparator, [this](QByteArrayView b) { fieldBytes(b); },
                     [this] { ++fieldCount_; }};
    Splitter lines_{kLineEnd, [this](QByteArrayView b) { lineBytes(b); }, [this] { lineEnd(); }};
};
} // namespace

void Panel::OnSaveActionsClick()
{
    const bool chosen = saveDialog_->Open(window_.get());
    // From the second Save on, the dialog starts in the application-data
    // folder (the last chosen path, if any, still comes first).
    saveDialog_->SetInitialFolder(platform::GetSpecialFolderAppData());
    if (!chosen)
        return;
    // The operator must not believe the actions are safe when they are not.
    if (!platform::WriteWholeFile(saveDialog_->FileName(), actionText))
        platform::ShowMessage(edition_.saveFailed);
}

void Panel::OnImportActionsClick()
{
    const QString path = platform::BrowseForFile(window_.get(), edition_.importTitle);
    if (path.isEmpty())
        return;

    // The text ends at the first zero byte; once 100 lines are in, nothing
    // more can land, so the reading stops there.
    ImportedLines imported;
    bool ended = false;
    const bool readable = platform::ReadFileInChunks(path, [&](const QByteArray &chunk) {
        const qsizetype zero = chunk.indexOf('\0');
        ended = zero >= 0;
        imported.Feed(ended ? QByteArrayView(chunk).first(zero) : QByteArrayView(chunk));
        return !ended && !imported.Full();
    });
    if (!readable)
        return; // a file that cannot be read leaves the table as it was
    imported.Finish();

    const QList<QList<QByteArray>> &rows = imported.Rows();
    for (int i = 0; i < rows.size(); ++i) {
        for (int j = 0; j < rows.at(i).size(); ++j)
            grid_->SetCell(i + 1, j + 1, rows.at(i).at(j));
    }
}

} // namespace panel
