// Saving the recorded actions to a text file and importing such a file into
// the table, byte for byte.
#include "panel/panel.h"
#include "core/split.h"

#include "platform/dialogs.h"
#include "platform/egrid.h"
#include "platform/files.h"
#include "platform/window.h"

namespace panel {

namespace {
constexpr int kTableColumns = 4;
} // namespace

bool ReadActionCells(const QString &path, QList<QList<QByteArray>> &rows)
{
    // Only the first 100 lines and their first four fields can land, so
    // reading stops once those lines are in, and nothing else is kept; the
    // text ends at the first zero byte.
    CellCutter cutter(Panel::kActionRows, kTableColumns);
    const bool readable = platform::ReadFileInChunks(path, [&](const QByteArray &chunk) {
        const qsizetype zero = chunk.indexOf('\0');
        cutter.Feed(zero < 0 ? QByteArrayView(chunk) : QByteArrayView(chunk).first(zero));
        return zero < 0 && !cutter.Full();
    });
    if (!readable)
        return false;
    cutter.Finish();
    rows = cutter.Rows();
    return true;
}

void Panel::OnSaveActionsClick()
{
    // Neither the file nor the settings the dialog writes as it closes may
    // end the program on a file-size limit or a pipe whose reader is gone:
    // every action since start would go with it.
    const platform::WriteSignalsHeld held;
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
    // The dialog writes its settings as it closes.
    const platform::WriteSignalsHeld held;
    const QString path = platform::BrowseForFile(window_.get(), edition_.importTitle);
    if (path.isEmpty())
        return;

    QList<QList<QByteArray>> rows;
    if (!ReadActionCells(path, rows))
        return; // a file that cannot be read leaves the table as it was
    for (int i = 0; i < rows.size(); ++i) {
        for (int j = 0; j < rows.at(i).size(); ++j)
            grid_->SetCell(i + 1, j + 1, rows.at(i).at(j));
    }
}

} // namespace panel
