/*
 * Implements the directory chooser: a drive box above a directory list, with OK, Cancel and
 * Makedir buttons. The list's moves change the process's current directory, and its
 * directoryChanged signal keeps the drive box following it. A drive picked in the box moves the
 * list only when the drive checks ready. OK stores the shown directory in the caller's
 * ChosenDirectory once the settings file could store it, every other close goes through reject,
 * and ChooseDirectory runs one dialog over a static pair.
 */
#include "queues/DirectoryChooser.h"

#include "files/core/DriveCheck.h"
#include "files/core/PathHelpers.h"
#include "queues/DirectoryList.h"
#include "queues/DriveBox.h"
#include "settings/core/StoredValue.h"
#include "ui/core/Prompter.h"

#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

DirectoryChooser::DirectoryChooser(ChosenDirectory &result, QWidget *parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , result_(result)
{
    setObjectName(QStringLiteral("choosedirform"));
    setWindowTitle(QStringLiteral("Choose directory"));
    setModal(true);

    cdrive = new DriveBox(this);
    cdrive->setObjectName(QStringLiteral("cdrive"));
    cdirlist = new DirectoryList(this);
    cdirlist->setObjectName(QStringLiteral("cdirlist"));
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnMakeDir = new QPushButton(QStringLiteral("Makedir"), this);
    btnMakeDir->setObjectName(QStringLiteral("btnMakeDir"));
    for (QPushButton *button : {btnOK, btnCancel, btnMakeDir}) {
        button->setFlat(true);
        // No button becomes the dialog's default, so Enter is not taken as a click on OK.
        button->setAutoDefault(false);
    }

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    buttons->addWidget(btnMakeDir);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(cdrive);
    layout->addWidget(cdirlist, 1);
    layout->addLayout(buttons);
    resize(200, 260);

    connect(btnOK, &QPushButton::clicked, this, &DirectoryChooser::onOk);
    connect(btnCancel, &QPushButton::clicked, this, &DirectoryChooser::onCancel);
    connect(btnMakeDir, &QPushButton::clicked, this, &DirectoryChooser::onMakeDirectory);
    connect(cdrive, &DriveBox::driveChanged, this, &DirectoryChooser::onDriveChange);
    // Moving into another volume shows that volume in the selector.
    connect(cdirlist, &DirectoryList::directoryChanged, this,
            [this] { cdrive->showVolumeOf(cdirlist->directory()); });
    connect(cdirlist, &DirectoryList::openFailed, this, [](const QString &dir, const QString &reason) {
        prompter().error(DirectoryList::openErrorText(dir, reason));
    });
}

namespace {

// Why a directory cannot be handed back: the settings file would store its
// path as another text, which names another directory on the next start.
QString UnstorableText(const QString &directory, const QString &value, StoredValueFault fault)
{
    const QString start = QStringLiteral("Unable to choose ") + ShownPath(directory) + QStringLiteral(": ");
    switch (fault) {
    case StoredValueFault::LineBreak:
        return start + QStringLiteral("its path holds a line break, which the settings file cannot store.");
    case StoredValueFault::BlankAtEnd:
        return start
            + QStringLiteral("its path begins or ends with a blank, which the settings file cannot store.");
    case StoredValueFault::TooLong:
        return start
            + QStringLiteral("its path is %1 characters long with its closing separator; "
                             "the settings file stores at most %2.")
                  .arg(value.size())
                  .arg(kMaxStoredValueLength);
    case StoredValueFault::NotEncodable:
        return start + QStringLiteral("its path holds characters that the settings file cannot store.");
    // The empty text is never shown, because onOk returns before calling here when there is no
    // fault.
    case StoredValueFault::None:
        break;
    }
    return QString();
}

} // namespace

void DirectoryChooser::onOk()
{
    // The separator is added before the check, so the length checked is that of the value stored:
    // "/music" is checked as "/music/", 7 characters.
    const QString directory = WithTrailingSeparator(cdirlist->directory());
    const StoredValueFault fault = StoredValueFaultOf(directory);
    if (fault != StoredValueFault::None) {
        // The message names the directory without the added separator but gives the length of the
        // stored value.
        prompter().error(UnstorableText(cdirlist->directory(), directory, fault));
        return;
    }
    result_.chosen = true;
    result_.directory = directory;
    accept();
}

void DirectoryChooser::onCancel()
{
    reject();
}

void DirectoryChooser::reject()
{
    result_.chosen = false;
    // Even on cancel the pair carries the directory the list ended at; chosen being false tells
    // the caller not to use it.
    result_.directory = cdirlist->directory();
    QDialog::reject();
}

void DirectoryChooser::onDriveChange()
{
    QString drive = cdrive->drive();
    const QString current = DriveBox::driveOf(QDir::currentPath());
    // Picking the drive the current directory already lies on does nothing, so the list stays in
    // its subdirectory.
    if (drive == current)
        return;
    if (CheckDriveReady(drive)) {
        // The volume's root is now the current directory.
        cdirlist->setDirectory(QDir::currentPath());
    } else {
        // Not ready: the list stays, and the selector shows its volume again.
        cdrive->showVolumeOf(cdirlist->directory());
    }
}

void DirectoryChooser::onMakeDirectory()
{
    const std::optional<QString> name = prompter().input(QStringLiteral("Make new directory"),
                                                         QStringLiteral("Enter directory name:"), QString());
    if (!name)
        return;
    const QDir shown(cdirlist->directory());
    // An existing name is reported; an empty name returns quietly just below.
    if (!name->isEmpty() && QFileInfo(shown, *name).isDir()) {
        prompter().error(QStringLiteral("Directory ") + *name + QStringLiteral(" already exists"));
        return;
    }
    if (name->isEmpty())
        return;
    // The path is taken before mkdir so that the list can move into the new directory; when mkdir
    // fails, the list stays where it was.
    const QString path = shown.absoluteFilePath(*name);
    if (!shown.mkdir(*name))
        return;
    cdirlist->setDirectory(path);
}

ChosenDirectory ChooseDirectory(QWidget *parent)
{
    // The pair keeps its values between uses, like the window's own fields.
    static ChosenDirectory result;
    // exec runs the dialog modally; the static pair, filled by onOk or reject, is then copied out.
    DirectoryChooser form(result, parent);
    form.exec();
    return result;
}
