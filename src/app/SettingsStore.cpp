#include "app/SettingsStore.h"

#include "app/ConfigurePage.h"
#include "app/core/CodecOptions.h"
#include "queues/DirectoryList.h"
#include "queues/DriveBox.h"
#include "queues/core/PathHelpers.h"
#include "settings/core/IniFile.h"
#include "settings/core/SettingsLocation.h"
#include "settings/core/StoredValue.h"
#include "ui/core/Prompter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>

namespace {

const QString kEncoder = QStringLiteral("ENCODER");
const QString kDecoder = QStringLiteral("DECODER");
const QString kConverter = QStringLiteral("CONVERTER");
const QString kBatch = QStringLiteral("BATCH");
const QString kFilesAtOnce = QStringLiteral("FilesAtOnce");

QString HomeDirectory()
{
    return WithTrailingSeparator(QDir::homePath());
}

QString TempDirectory()
{
    return WithTrailingSeparator(QDir::tempPath());
}

void ShowText(QComboBox *box, const QString &text)
{
    box->setCurrentIndex(-1);
    box->setEditText(text);
}

// A stored list index: within the list, or nothing chosen; an unreadable
// value gives the key's default.
void ShowIndex(QComboBox *box, const IniFile &ini, const QString &section, const QString &key,
               int defaultIndex)
{
    const int index = ini.readInteger(section, key, defaultIndex);
    box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1);
    if (box->isEditable() && box->currentIndex() < 0)
        box->setEditText(QString());
}

// A directory field: the stored text, the default when the value is empty,
// always ending in a separator since file names are joined to it directly.
void ShowDirectoryField(QLabel *field, const IniFile &ini, const QString &section, const QString &key,
                        const QString &defaultDirectory)
{
    const QString value = ini.readString(section, key, defaultDirectory);
    field->setText(value.isEmpty() ? defaultDirectory : WithTrailingSeparator(value));
}

// The stored directory of a browser: its volume first, then the directory.
// An empty value leaves the browser where it starts. False after the error box
// of a directory that cannot be entered.
bool ShowBrowser(const SettingsControls::Browser &browser, const IniFile &ini, const QString &section,
                 const QString &startDir)
{
    const QString value = ini.readString(section, QStringLiteral("Directories"), startDir);
    if (value.isEmpty())
        return true;
    browser.drive->setDrive(DriveBox::driveOf(value));
    QString reason;
    if (!browser.dirList->setDirectory(value, &reason)) {
        prompter().error(DirectoryList::openErrorText(value, reason));
        return false;
    }
    return true;
}

} // namespace

QString StoredDirectoryText(const QString &directory)
{
    return StoredValueFaultOf(directory) == StoredValueFault::None ? directory : QString();
}

SettingsLoad LoadSettingsFile(const QString &path, const SettingsControls &controls)
{
    IniFile ini(path);
    if (!ini.load())
        return SettingsLoad::FirstRun;

    ConfigurePage *page = controls.configure;
    // A file of a version without the option works one file at a time; a
    // value beyond this machine's cores is brought within them.
    page->FilesAtOnce->setValue(ini.readInteger(kBatch, kFilesAtOnce, 1));
    {
        // The codec's own change handler runs once when start-up has loaded
        // every option, not while the other options are still being read.
        const QSignalBlocker blocker(page->Codec);
        ShowText(page->Codec, ini.readString(kEncoder, QStringLiteral("Codec"), QString()));
    }
    ShowText(page->Mode, ini.readString(kEncoder, QStringLiteral("Mode"), QString()));
    ShowText(page->Bitrate,
             QStringLiteral(" ") + ini.readString(kEncoder, QStringLiteral("Bitrate"), QString()));
    ShowText(page->Layer, ini.readString(kEncoder, QStringLiteral("Layer"), QString()));
    page->deletesource->setChecked(ini.readBool(kEncoder, QStringLiteral("Delsource"), false));
    page->EncAOW->setChecked(ini.readBool(kEncoder, QStringLiteral("AlwaysOverwrite"), false));
    ShowIndex(page->EncPrio, ini, kEncoder, QStringLiteral("Priority"), 3);
    ShowDirectoryField(page->encout, ini, kEncoder, QStringLiteral("Output"), HomeDirectory());
    if (!ShowBrowser(controls.encoder, ini, kEncoder, controls.startDir))
        return SettingsLoad::Stopped;
    page->leavesource->setChecked(ini.readBool(kEncoder, QStringLiteral("Leaveinsource"), false));

    ShowDirectoryField(page->decout, ini, kDecoder, QStringLiteral("Output"), HomeDirectory());
    ShowIndex(page->DecPrio, ini, kDecoder, QStringLiteral("Priority"), 2);
    ShowIndex(page->DecOpF, ini, kDecoder, QStringLiteral("OutputFormat"), 0);
    if (!ShowBrowser(controls.decoder, ini, kDecoder, controls.startDir))
        return SettingsLoad::Stopped;

    ShowDirectoryField(page->convtmpdir, ini, kConverter, QStringLiteral("TempDir"), TempDirectory());
    ShowDirectoryField(page->convout, ini, kConverter, QStringLiteral("OutDir"), HomeDirectory());
    if (!ShowBrowser(controls.converter, ini, kConverter, controls.startDir))
        return SettingsLoad::Stopped;
    return SettingsLoad::Loaded;
}

bool SaveSettingsFile(const QString &path, const SettingsControls &controls)
{
    const auto failed = [] {
        prompter().error(QStringLiteral("Unable to write to ") + QLatin1String(kSettingsFileName)
                         + QStringLiteral("."));
        return false;
    };
    IniFile ini(path);
    // The file's other lines are kept; a missing file starts empty, while one
    // that is there but cannot be read is never replaced by a file without them.
    if (!ini.load() && QFileInfo::exists(path))
        return failed();

    const ConfigurePage *page = controls.configure;
    ini.writeString(kEncoder, QStringLiteral("Codec"), page->Codec->currentText());
    ini.writeString(kEncoder, QStringLiteral("Mode"), page->Mode->currentText());
    ini.writeString(kEncoder, QStringLiteral("Bitrate"), page->Bitrate->currentText());
    ini.writeString(kEncoder, QStringLiteral("Layer"), page->Layer->currentText());
    ini.writeBool(kEncoder, QStringLiteral("Delsource"), page->deletesource->isChecked());
    ini.writeBool(kEncoder, QStringLiteral("AlwaysOverwrite"), page->EncAOW->isChecked());
    ini.writeString(kEncoder, QStringLiteral("Output"), page->encout->text());
    ini.writeInteger(kEncoder, QStringLiteral("Priority"), page->EncPrio->currentIndex());
    ini.writeString(kEncoder, QStringLiteral("Directories"),
                    StoredDirectoryText(controls.encoder.dirList->directory()));
    ini.writeBool(kEncoder, QStringLiteral("Leaveinsource"), page->leavesource->isChecked());

    ini.writeString(kDecoder, QStringLiteral("Output"), page->decout->text());
    ini.writeInteger(kDecoder, QStringLiteral("Priority"), page->DecPrio->currentIndex());
    ini.writeInteger(kDecoder, QStringLiteral("OutputFormat"), page->DecOpF->currentIndex());
    ini.writeString(kDecoder, QStringLiteral("Directories"),
                    StoredDirectoryText(controls.decoder.dirList->directory()));

    ini.writeString(kConverter, QStringLiteral("TempDir"), page->convtmpdir->text());
    ini.writeString(kConverter, QStringLiteral("OutDir"), page->convout->text());
    ini.writeString(kConverter, QStringLiteral("Directories"),
                    StoredDirectoryText(controls.converter.dirList->directory()));

    ini.writeInteger(kBatch, kFilesAtOnce, page->FilesAtOnce->value());

    if (!ini.save())
        return failed();
    return true;
}
