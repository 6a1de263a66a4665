/*
 * Moves Settings values between the widgets and the core settings file. ShowSettings writes each
 * value into its control in a fixed order and stops at the first browser directory that cannot be
 * entered. SettingsShown reads every control back into a fresh Settings. LoadSettingsFile and
 * SaveSettingsFile wrap the core reader and writer around those two, and ShowFirstRunChoices
 * covers a file that gave nothing.
 */
#include "app/SettingsStore.h"

#include "app/ConfigurePage.h"
#include "app/core/SettingsFile.h"
#include "files/core/PathHelpers.h"
#include "queues/DirectoryList.h"
#include "queues/DriveBox.h"
#include "settings/core/SettingsLocation.h"
#include "ui/core/Prompter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>
#include <QSpinBox>

namespace {

void ShowText(QComboBox *box, const QString &text)
{
    // Clearing the index first means no list choice stays behind the new text, so on an editable
    // box a text that is not an item still shows.
    box->setCurrentIndex(-1);
    box->setEditText(text);
}

// A list choice: an index within the list, or nothing chosen (an editable
// box then shows no text).
void ShowIndex(QComboBox *box, int index)
{
    // An index out of range, such as -1 from a failed findText or 3 in a two-item list, becomes
    // -1, meaning nothing is chosen.
    box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1);
    if (box->isEditable() && box->currentIndex() < 0)
        box->setEditText(QString());
}

// A browser's directory: its volume first, then the directory. An empty one
// leaves the browser where it starts. False after the error box of a
// directory that cannot be entered.
bool ShowBrowser(const SettingsControls::Browser &browser, const QString &directory)
{
    if (directory.isEmpty())
        return true;
    // The volume is set first, so its change handler has run before the directory is entered.
    browser.drive->setDrive(DriveBox::driveOf(directory));
    QString reason;
    if (!browser.dirList->setDirectory(directory, &reason)) {
        // The reason setDirectory gave goes into the shared error text for that directory.
        prompter().error(DirectoryList::openErrorText(directory, reason));
        return false;
    }
    return true;
}

QStringList ItemsOf(const QComboBox *box)
{
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items.append(box->itemText(i));
    return items;
}

} // namespace

SettingsLoad ShowSettings(const Settings &settings, const SettingsControls &controls)
{
    ConfigurePage *page = controls.configure;
    // A value beyond this machine's cores is brought within them.
    page->FilesAtOnce->setValue(settings.filesAtOnce);

    const EncoderSettings &encoder = settings.encoder;
    {
        // The codec's own change handler runs once when start-up has loaded
        // every option, not while the other options are still being shown.
        const QSignalBlocker blocker(page->Codec);
        ShowText(page->Codec, encoder.codec);
    }
    ShowText(page->Mode, encoder.mode);
    ShowText(page->Bitrate, encoder.bitrate);
    ShowText(page->Layer, encoder.layer);
    page->deletesource->setChecked(encoder.deleteSource);
    page->EncAOW->setChecked(encoder.alwaysOverwrite);
    ShowIndex(page->EncPrio, encoder.priorityIndex);
    page->encout->setText(encoder.outputDir);
    // If the encoder browser fails here, leavesource and every decoder and converter control keep
    // what they showed before.
    if (!ShowBrowser(controls.encoder, settings.browsers.encoder))
        return SettingsLoad::Stopped;
    page->leavesource->setChecked(encoder.leaveInSource);

    const DecoderSettings &decoder = settings.decoder;
    page->decout->setText(decoder.outputDir);
    ShowIndex(page->DecPrio, decoder.priorityIndex);
    // The format is found by its text, and one the list lacks gives -1, which ShowIndex turns into
    // no choice.
    ShowIndex(page->DecOpF, page->DecOpF->findText(decoder.format));
    if (!ShowBrowser(controls.decoder, settings.browsers.decoder))
        return SettingsLoad::Stopped;

    page->convtmpdir->setText(settings.converter.temporaryDir);
    page->convout->setText(settings.converter.outputDir);
    if (!ShowBrowser(controls.converter, settings.browsers.converter))
        return SettingsLoad::Stopped;
    return SettingsLoad::Loaded;
}

Settings SettingsShown(const SettingsControls &controls)
{
    const ConfigurePage *page = controls.configure;
    Settings settings;
    EncoderSettings &encoder = settings.encoder;
    // On an editable box currentText is the edit text, so a typed value is kept even when it is
    // not an item.
    encoder.codec = page->Codec->currentText();
    // The codec box's whole item list is stored along with the choice.
    encoder.codecItems = ItemsOf(page->Codec);
    encoder.mode = page->Mode->currentText();
    encoder.bitrate = page->Bitrate->currentText();
    encoder.layer = page->Layer->currentText();
    encoder.priorityIndex = page->EncPrio->currentIndex();
    encoder.alwaysOverwrite = page->EncAOW->isChecked();
    encoder.leaveInSource = page->leavesource->isChecked();
    encoder.deleteSource = page->deletesource->isChecked();
    encoder.outputDir = page->encout->text();

    DecoderSettings &decoder = settings.decoder;
    decoder.outputDir = page->decout->text();
    decoder.format = page->DecOpF->currentText();
    decoder.priorityIndex = page->DecPrio->currentIndex();
    decoder.alwaysOverwrite = page->DecAOW->isChecked();

    settings.converter = {page->convtmpdir->text(), page->convout->text()};
    // Each browser's directory is read from its list as it stands now, not from the settings
    // loaded earlier.
    settings.browsers = {controls.encoder.dirList->directory(), controls.decoder.dirList->directory(),
                         controls.converter.dirList->directory()};
    settings.filesAtOnce = page->FilesAtOnce->value();
    return settings;
}

void ShowFirstRunChoices(const SettingsControls &controls)
{
    // Only the decoder's priority and format come from the defaults; every other control keeps its
    // design state.
    const DecoderSettings defaults = DefaultSettings(controls.startDir).decoder;
    ShowIndex(controls.configure->DecPrio, defaults.priorityIndex);
    ShowIndex(controls.configure->DecOpF, controls.configure->DecOpF->findText(defaults.format));
}

SettingsLoad LoadSettingsFile(const QString &path, const SettingsControls &controls)
{
    const std::optional<Settings> settings = ReadSettingsFile(path, controls.startDir);
    // A missing or unreadable file gives no Settings and reports FirstRun without touching any
    // control.
    return settings ? ShowSettings(*settings, controls) : SettingsLoad::FirstRun;
}

bool SaveSettingsFile(const QString &path, const SettingsControls &controls)
{
    if (WriteSettingsFile(path, SettingsShown(controls)))
        return true;
    prompter().error(QStringLiteral("Unable to write to ") + QLatin1String(kSettingsFileName)
                     + QStringLiteral("."));
    return false;
}
