#include "platform/dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>
#include <QStandardPaths>

namespace platform {

namespace {

// Keeps the toolkit from storing anything of its dialogs between runs, and
// from reading what another Qt program stored: each run's dialogs open the
// same way. Called before every dialog; calling it again does nothing more.
void keepNoToolkitSettings()
{
    // Qt's file dialog keeps its view, history, last folder, sidebar and
    // column widths in the toolkit's settings shared by every Qt program of
    // the user (organization "QtProject", user scope, with the system scope
    // read behind it): written when a dialog is destroyed, read when the next
    // one is made, in this run or the next. There is no switch for it, so the
    // settings files are sent where none can ever be: below /dev/null, which
    // is no folder, so nobody, not even root, can create or read anything
    // there. Writing fails quietly and reading finds nothing; the program
    // itself keeps no settings.
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    const QString nowhere = QStringLiteral("/dev/null");
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
        for (const QSettings::Scope scope : {QSettings::UserScope, QSettings::SystemScope})
            QSettings::setPath(format, scope, nowhere);
    }
#endif
    // On Windows and macOS the toolkit's native settings live in the
    // registry and in the preferences system, which no path redirects: there
    // the dialogs still remember their settings between runs.
}

} // namespace

QString DefaultCaption() { return QStringLiteral("信息："); }

void ShowMessage(const QString &text)
{
    QMessageBox box(QMessageBox::NoIcon, DefaultCaption(), text, QMessageBox::Ok);
    box.setObjectName(QStringLiteral("messageBox"));
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
}

QString GetSpecialFolderAppData()
{
#ifdef Q_OS_WIN
    QString folder = qEnvironmentVariable("APPDATA");
#else
    QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
#endif
    if (folder.isEmpty())
        return {};
    folder = QDir::toNativeSeparators(folder);
    if (!folder.endsWith(QDir::separator()))
        folder += QDir::separator();
    return folder;
}

namespace {

// Qt's own save dialog accepts a name in a folder that does not exist; the
// component promises the folder must exist, so such a name is refused here.
class SaveFileDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;
    void accept() override
    {
        const QStringList chosen = selectedFiles();
        if (!chosen.isEmpty()) {
            const QFileInfo info(chosen.first());
            if (!info.isDir() && !info.absoluteDir().exists()) {
                QMessageBox::warning(this, windowTitle(),
                                     tr("The folder %1 does not exist.")
                                         .arg(QDir::toNativeSeparators(info.absolutePath())));
                return;
            }
        }
        QFileDialog::accept();
    }
};

} // namespace

SaveDialog::SaveDialog(QObject *parent) : QObject(parent) {}

bool SaveDialog::Open(QWidget *owner)
{
    keepNoToolkitSettings();
    SaveFileDialog dialog(owner);
    dialog.setObjectName(QStringLiteral("saveDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setWindowModality(Qt::WindowModal);
    if (!initialFolder_.isEmpty())
        dialog.setDirectory(initialFolder_);
    // A full path as the initial name also opens its folder, as the last OK
    // should.
    if (!fileName_.isEmpty())
        dialog.selectFile(fileName_);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty())
        return false;
    fileName_ = QDir::toNativeSeparators(chosen.first());
    return true;
}

QString BrowseForFile(QWidget *owner, const QString &title)
{
    keepNoToolkitSettings();
    QFileDialog dialog(owner, title);
    dialog.setObjectName(QStringLiteral("browseDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setWindowModality(Qt::ApplicationModal);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    const QStringList chosen = dialog.selectedFiles();
    return chosen.isEmpty() ? QString() : QDir::toNativeSeparators(chosen.first());
}

} // namespace platform
