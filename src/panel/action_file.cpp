// Saving the recorded actions to a text file and importing such a file into
// the table, byte for byte.
#include "panel/panel.h"
#include "panel/split.h"

#include "platform/dialogs.h"
#include "platform/egrid.h"
#include "platform/files.h"
#include "platform/window.h"

namespace panel {

namespace {
constexpr int kTableRows = 100;
const QByteArray kLineEnd = QByteArrayLiteral("\r\n");
const QByteArray kFieldSeparator = QByteArrayLiteral(",");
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

    // Only the first 100 lines can land, so reading stops once they are in;
    // the text ends at the first zero byte.
    Splitter lines(kLineEnd);
    QList<QByteArray> wanted;
    auto collect = [&] {
        QList<QByteArray> &cut = lines.Items();
        for (QByteArray &line : cut) {
            if (wanted.size() < kTableRows)
                wanted.append(std::move(line));
        }
        cut.clear();
    };
    bool ended = false;
    const bool readable = platform::ReadFileInChunks(path, [&](const QByteArray &chunk) {
        const qsizetype zero = chunk.indexOf('\0');
        lines.Feed(zero < 0 ? chunk : chunk.left(zero));
        collect();
        ended = zero >= 0;
        return !ended && wanted.size() < kTableRows;
    });
    if (!readable)
        return; // a file that cannot be read leaves the table as it was
    if (wanted.size() < kTableRows) {
        lines.Finish();
        collect();
    }

    for (int i = 0; i < wanted.size(); ++i) {
        const QList<QByteArray> fields = SplitText(wanted.at(i), kFieldSeparator);
        // The table has columns 1 to 4 only; it ignores the rest.
        for (int j = 0; j < fields.size() && j < 4; ++j)
            grid_->SetCell(i + 1, j + 1, fields.at(j));
    }
}

} // namespace panel
