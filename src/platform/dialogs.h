#pragma once
// Message box, the save-file dialog component and the file browser.
#include <QObject>
#include <QString>

class QWidget;

namespace platform {

// The caption every message box of the program carries.
QString DefaultCaption();

// A message box with one text, the default caption, one OK button and no
// icon; no owner, modal to all the program's windows; returns when closed.
void ShowMessage(const QString &text);

// The user's application-data folder, ending in a separator; empty when the
// system cannot tell.
QString GetSpecialFolderAppData();

// The save-file dialog component: it asks before replacing an existing file,
// insists that the folder exists, has no list of file types, keeps the
// toolkit's own title and adds no extension. The file name and the initial
// folder live as long as the component.
class SaveDialog : public QObject {
    Q_OBJECT
public:
    explicit SaveDialog(QObject *parent = nullptr);

    // Runs the dialog modally over owner. True on OK with FileName() set to
    // the chosen full path; false on cancel with nothing changed.
    bool Open(QWidget *owner);

    QString FileName() const { return fileName_; }
    void SetInitialFolder(const QString &folder) { initialFolder_ = folder; }

private:
    QString fileName_;
    QString initialFolder_;
};

// A modal browser over the folder tree that also lists files, with an edit
// field; the full path of the chosen file, or an empty text on cancel.
QString BrowseForFile(QWidget *owner, const QString &title);

} // namespace platform
