#include "app/core/SettingsFile.h"

#include "app/core/CodecOptions.h"
#include "files/core/PathHelpers.h"
#include "settings/core/IniFile.h"
#include "settings/core/StoredValue.h"

#include <QDir>
#include <QFileInfo>
#include <QThread>

#include <algorithm>

namespace {

// The sections and keys of the file, each named here only.
const QString kEncoder = QStringLiteral("ENCODER");
const QString kDecoder = QStringLiteral("DECODER");
const QString kConverter = QStringLiteral("CONVERTER");
const QString kBatch = QStringLiteral("BATCH");

const QString kCodec = QStringLiteral("Codec");
const QString kMode = QStringLiteral("Mode");
const QString kBitrate = QStringLiteral("Bitrate");
const QString kLayer = QStringLiteral("Layer");
const QString kDeleteSource = QStringLiteral("Delsource");
const QString kAlwaysOverwrite = QStringLiteral("AlwaysOverwrite");
const QString kLeaveInSource = QStringLiteral("Leaveinsource");
const QString kOutput = QStringLiteral("Output");
const QString kPriority = QStringLiteral("Priority");
const QString kOutputFormat = QStringLiteral("OutputFormat");
const QString kTempDir = QStringLiteral("TempDir");
const QString kOutDir = QStringLiteral("OutDir");
const QString kDirectories = QStringLiteral("Directories");
const QString kFilesAtOnce = QStringLiteral("FilesAtOnce");

// What a list choice that is missing (or no number) gives.
constexpr int kNormalEncoderPriority = 3; // "Normal" of "TimeCritical" ... "Idle"
constexpr int kNormalDecoderPriority = 2; // "Normal" of "Highest" ... "Lowest"
constexpr int kWavFormat = 0;             // "wav" of "wav", "raw"
constexpr int kOneFileAtOnce = 1;

QString HomeDirectory()
{
    return WithTrailingSeparator(QDir::homePath());
}

QString TempDirectory()
{
    return WithTrailingSeparator(QDir::tempPath());
}

// Every key in the order a save writes them, with its kind and what a missing
// key gives. `Keys` reads them into the settings or writes them from them.
template<typename Keys, typename AnySettings> void EveryKey(Keys &keys, AnySettings &settings)
{
    auto &encoder = settings.encoder;
    keys.text(kEncoder, kCodec, encoder.codec);
    keys.text(kEncoder, kMode, encoder.mode);
    keys.textAfterBlank(kEncoder, kBitrate, encoder.bitrate);
    keys.text(kEncoder, kLayer, encoder.layer);
    keys.flag(kEncoder, kDeleteSource, encoder.deleteSource);
    keys.flag(kEncoder, kAlwaysOverwrite, encoder.alwaysOverwrite);
    keys.directory(kEncoder, kOutput, encoder.outputDir, HomeDirectory);
    keys.index(kEncoder, kPriority, encoder.priorityIndex, CodecOptions::EncoderPriorities(),
               kNormalEncoderPriority);
    keys.browser(kEncoder, kDirectories, settings.browsers.encoder);
    keys.flag(kEncoder, kLeaveInSource, encoder.leaveInSource);

    auto &decoder = settings.decoder;
    keys.directory(kDecoder, kOutput, decoder.outputDir, HomeDirectory);
    keys.index(kDecoder, kPriority, decoder.priorityIndex, CodecOptions::DecoderPriorities(),
               kNormalDecoderPriority);
    keys.item(kDecoder, kOutputFormat, decoder.format, CodecOptions::DecoderFormats(), kWavFormat);
    keys.browser(kDecoder, kDirectories, settings.browsers.decoder);

    keys.directory(kConverter, kTempDir, settings.converter.temporaryDir, TempDirectory);
    keys.directory(kConverter, kOutDir, settings.converter.outputDir, HomeDirectory);
    keys.browser(kConverter, kDirectories, settings.browsers.converter);

    keys.fileCount(kBatch, kFilesAtOnce, settings.filesAtOnce, kOneFileAtOnce);
}

// How each kind of key is read (the rules in SettingsFile.h).
class KeyReader {
public:
    KeyReader(const IniFile &file, const QString &startDir)
        : file_(file)
        , startDir_(startDir)
    {}

    void text(const QString &section, const QString &key, QString &value) const
    {
        value = file_.readString(section, key, QString());
    }
    // The bitrate box's items begin with blanks ("  32 Kbit/s") that the file
    // trims away: the text comes back after one blank.
    void textAfterBlank(const QString &section, const QString &key, QString &value) const
    {
        value = QLatin1Char(' ') + file_.readString(section, key, QString());
    }
    void flag(const QString &section, const QString &key, bool &value) const
    {
        value = file_.readBool(section, key, false);
    }
    void directory(const QString &section, const QString &key, QString &value, QString (*fallback)()) const
    {
        const QString stored = file_.readString(section, key, QString());
        value = stored.isEmpty() ? fallback() : WithTrailingSeparator(stored);
    }
    void index(const QString &section, const QString &key, int &value, const QStringList &items,
               int fallback) const
    {
        const int stored = file_.readInteger(section, key, fallback);
        value = stored >= 0 && stored < items.size() ? stored : -1;
    }
    void item(const QString &section, const QString &key, QString &value, const QStringList &items,
              int fallback) const
    {
        int chosen = -1;
        index(section, key, chosen, items, fallback);
        value = chosen < 0 ? QString() : items.at(chosen);
    }
    void browser(const QString &section, const QString &key, QString &value) const
    {
        value = file_.readString(section, key, startDir_);
    }
    void fileCount(const QString &section, const QString &key, int &value, int fallback) const
    {
        value = std::clamp(file_.readInteger(section, key, fallback), 1, MostFilesAtOnce());
    }

private:
    const IniFile &file_;
    const QString &startDir_;
};

// How each kind of key is written: as the settings hold it, a list choice as
// its index in the list (-1 for none), a browser's directory as it can be read
// back.
class KeyWriter {
public:
    explicit KeyWriter(IniFile &file)
        : file_(file)
    {}

    void text(const QString &section, const QString &key, const QString &value)
    {
        file_.writeString(section, key, value);
    }
    void textAfterBlank(const QString &section, const QString &key, const QString &value)
    {
        text(section, key, value);
    }
    void flag(const QString &section, const QString &key, bool value)
    {
        file_.writeBool(section, key, value);
    }
    void directory(const QString &section, const QString &key, const QString &value, QString (*)())
    {
        text(section, key, value);
    }
    void index(const QString &section, const QString &key, int value, const QStringList &, int)
    {
        file_.writeInteger(section, key, value);
    }
    void item(const QString &section, const QString &key, const QString &value, const QStringList &items, int)
    {
        file_.writeInteger(section, key, int(items.indexOf(value)));
    }
    void browser(const QString &section, const QString &key, const QString &value)
    {
        text(section, key, StoredDirectoryText(value));
    }
    void fileCount(const QString &section, const QString &key, int value, int)
    {
        file_.writeInteger(section, key, value);
    }

private:
    IniFile &file_;
};

} // namespace

Settings ReadSettings(const IniFile &file, const QString &startDir)
{
    Settings settings;
    KeyReader reader(file, startDir);
    EveryKey(reader, settings);
    settings.encoder.codecItems = CodecOptions::CodecEntries();
    return settings;
}

void WriteSettings(IniFile &file, const Settings &settings)
{
    KeyWriter writer(file);
    EveryKey(writer, settings);
}

Settings DefaultSettings(const QString &startDir)
{
    IniFile empty((QString()));
    empty.setContents(QByteArray());
    return ReadSettings(empty, startDir);
}

std::optional<Settings> ReadSettingsFile(const QString &path, const QString &startDir)
{
    IniFile file(path);
    if (!file.load())
        return std::nullopt;
    return ReadSettings(file, startDir);
}

bool WriteSettingsFile(const QString &path, const Settings &settings)
{
    IniFile file(path);
    // A missing file starts empty; one that is there but cannot be read is
    // never replaced by a file without its lines.
    if (!file.load() && QFileInfo::exists(path))
        return false;
    WriteSettings(file, settings);
    return file.save();
}

QString StoredDirectoryText(const QString &directory)
{
    return StoredValueFaultOf(directory) == StoredValueFault::None ? directory : QString();
}

int MostFilesAtOnce()
{
    return std::max(1, QThread::idealThreadCount());
}
