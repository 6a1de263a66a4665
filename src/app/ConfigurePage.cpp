/*
 * Builds the Configure page's encoder, decoder, converter and batch groups from small helpers that
 * create named controls, then connects the handlers that keep those controls consistent. Item
 * lists come from CodecOptions and starting directories from DefaultSettings. Every combo box
 * starts with no item selected, and each editable one shows a hint text in its place. Changing the
 * codec rebuilds the mode, layer and bitrate boxes. Typing in the priority box moves its
 * selection, and each Choose button writes a chosen directory into its field. The page holds no
 * state beyond its controls.
 */
#include "app/ConfigurePage.h"

#include "app/core/CodecOptions.h"
#include "app/core/SettingsFile.h"
#include "queues/DirectoryChooser.h"
#include "ui/PathLabel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The box starts with no current item (index -1), so currentIndex reads -1 until an item is
// selected.
QComboBox *MakeBox(QWidget *parent, const char *name, bool editable, const QStringList &items)
{
    auto *box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    box->setEditable(editable);
    if (editable) {
        // What the user types stays exactly as typed: no completion, and
        // Enter does not add it to the list.
        box->setInsertPolicy(QComboBox::NoInsert);
        box->setCompleter(nullptr);
    }
    box->addItems(items);
    box->setCurrentIndex(-1);
    return box;
}

// Leaves no item selected while the line edit shows the text: currentText returns the text but
// currentIndex stays -1. The encoder priority box therefore reports index -1 while it shows its
// hint.
void SetEditText(QComboBox *box, const QString &text)
{
    box->setCurrentIndex(-1);
    box->setEditText(text);
}

QCheckBox *MakeCheck(QWidget *parent, const char *name, const QString &text)
{
    auto *check = new QCheckBox(text, parent);
    check->setObjectName(QLatin1String(name));
    return check;
}

// A sunken field that shows a directory: its text is the directory (elided in
// the middle when long, whole in the tool tip), its role the accessible
// description, so that a screen reader reads both.
QLabel *MakeDirectoryField(QWidget *parent, const char *name, const QString &role, const QString &text)
{
    auto *label = new PathLabel(role, parent);
    label->setText(text);
    label->setObjectName(QLatin1String(name));
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setMinimumWidth(120);
    // With the horizontal size hint ignored, a long directory does not widen the page; the field
    // takes the width the layout gives it, at least 120 pixels.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return label;
}

QPushButton *MakeChoose(QWidget *parent, const char *name)
{
    auto *button = new QPushButton(QStringLiteral("Choose"), parent);
    button->setObjectName(QLatin1String(name));
    button->setFlat(true);
    return button;
}

QGroupBox *DirectoryGroup(QWidget *parent, const QString &caption, QLabel *field, QPushButton *button)
{
    auto *group = new QGroupBox(caption, parent);
    auto *layout = new QHBoxLayout(group);
    layout->setContentsMargins(4, 2, 4, 2);
    // Stretch 1 gives the field all spare width and leaves the button at its own size.
    layout->addWidget(field, 1);
    layout->addWidget(button);
    return group;
}

void AddRow(QGridLayout *grid, int row, QWidget *parent, const QString &caption, QComboBox *box)
{
    auto *label = new QLabel(caption, parent);
    // Column 0 holds the caption and column 1 the box; the buddy links the caption to the box it
    // names.
    label->setBuddy(box);
    grid->addWidget(label, row, 0);
    grid->addWidget(box, row, 1);
}

} // namespace

ConfigurePage::ConfigurePage(QWidget *parent)
    : QWidget(parent)
{
    using namespace CodecOptions;
    setObjectName(QStringLiteral("Configure"));
    // The directory fields start as a settings file without them reads.
    const Settings defaults = DefaultSettings(QString());

    // Encoder group.
    auto *encoder = new QGroupBox(QStringLiteral("Encoder : "), this);
    Codec = MakeBox(encoder, "Codec", true, CodecEntries());
    // Each editable encoder box gets its hint right after creation, so it never shows a real item
    // until the user or a handler picks one.
    SetEditText(Codec, QStringLiteral("Choose your codec"));
    Mode = MakeBox(encoder, "Mode", true, DesignModes());
    SetEditText(Mode, QStringLiteral("Output mode"));
    Bitrate = MakeBox(encoder, "Bitrate", true, DesignBitrates());
    SetEditText(Bitrate, QStringLiteral("Output bitrate"));
    Layer = MakeBox(encoder, "Layer", true, DesignLayers());
    SetEditText(Layer, QStringLiteral("MPEG Layer"));
    EncPrio = MakeBox(encoder, "EncPrio", true, EncoderPriorities());
    SetEditText(EncPrio, QStringLiteral("Choose Priority"));
    deletesource = MakeCheck(encoder, "deletesource", QStringLiteral("Delete source files after encoding"));
    EncAOW = MakeCheck(encoder, "EncAOW", QStringLiteral("Always overwrite"));
    leavesource = MakeCheck(encoder, "leavesource", QStringLiteral("Leave in soure dir."));
    encout = MakeDirectoryField(encoder, "encout", QStringLiteral("Encoder output directory"),
                                defaults.encoder.outputDir);
    encgetdir = MakeChoose(encoder, "encgetdir");

    auto *encoderGrid = new QGridLayout;
    AddRow(encoderGrid, 0, encoder, QStringLiteral("Codec"), Codec);
    AddRow(encoderGrid, 1, encoder, QStringLiteral("Mode"), Mode);
    AddRow(encoderGrid, 2, encoder, QStringLiteral("Bitrate"), Bitrate);
    AddRow(encoderGrid, 3, encoder, QStringLiteral("Layer"), Layer);
    AddRow(encoderGrid, 4, encoder, QStringLiteral("Priority"), EncPrio);
    encoderGrid->setVerticalSpacing(3);
    auto *encoderLayout = new QVBoxLayout(encoder);
    encoderLayout->setContentsMargins(6, 4, 6, 4);
    encoderLayout->setSpacing(3);
    encoderLayout->addLayout(encoderGrid);
    encoderLayout->addWidget(deletesource);
    encoderLayout->addWidget(EncAOW);
    encoderLayout->addWidget(leavesource);
    encoderLayout->addWidget(
        DirectoryGroup(encoder, QStringLiteral("Output Directory : "), encout, encgetdir));
    encoderLayout->addStretch(1);

    // Decoder group.
    auto *decoder = new QGroupBox(QStringLiteral("Decoder : "), this);
    // The decoder boxes are not editable, so they get no hint and show empty until an item is set.
    DecPrio = MakeBox(decoder, "DecPrio", false, DecoderPriorities());
    DecOpF = MakeBox(decoder, "DecOpF", false, DecoderFormats());
    DecAOW = MakeCheck(decoder, "DecAOW", QStringLiteral("Always overwrite"));
    decout = MakeDirectoryField(decoder, "decout", QStringLiteral("Decoder output directory"),
                                defaults.decoder.outputDir);
    decgetdir = MakeChoose(decoder, "decgetdir");
    auto *decoderGrid = new QGridLayout;
    AddRow(decoderGrid, 0, decoder, QStringLiteral("Priority: "), DecPrio);
    AddRow(decoderGrid, 1, decoder, QStringLiteral("Output Format:"), DecOpF);
    decoderGrid->setVerticalSpacing(3);
    auto *decoderLayout = new QVBoxLayout(decoder);
    decoderLayout->setContentsMargins(6, 4, 6, 4);
    decoderLayout->setSpacing(3);
    decoderLayout->addLayout(decoderGrid);
    decoderLayout->addWidget(DecAOW);
    decoderLayout->addWidget(
        DirectoryGroup(decoder, QStringLiteral("Output Directory : "), decout, decgetdir));
    decoderLayout->addStretch(1);

    // Converter group.
    auto *converter = new QGroupBox(QStringLiteral("Converter : "), this);
    convtmpdir = MakeDirectoryField(converter, "convtmpdir", QStringLiteral("Converter temporary directory"),
                                    defaults.converter.temporaryDir);
    convtmpbtn = MakeChoose(converter, "convtmpbtn");
    convout = MakeDirectoryField(converter, "convout", QStringLiteral("Converter output directory"),
                                 defaults.converter.outputDir);
    convoutbtn = MakeChoose(converter, "convoutbtn");
    auto *converterLayout = new QVBoxLayout(converter);
    converterLayout->setContentsMargins(6, 4, 6, 4);
    converterLayout->setSpacing(3);
    converterLayout->addWidget(
        DirectoryGroup(converter, QStringLiteral("Temp Decoder Dir : "), convtmpdir, convtmpbtn));
    converterLayout->addWidget(
        DirectoryGroup(converter, QStringLiteral("Output Directory : "), convout, convoutbtn));
    converterLayout->addStretch(1);

    // Batch group.
    auto *batch = new QGroupBox(QStringLiteral("Batch : "), this);
    FilesAtOnce = new QSpinBox(batch);
    FilesAtOnce->setObjectName(QStringLiteral("FilesAtOnce"));
    FilesAtOnce->setAccessibleName(QStringLiteral("Files at once"));
    // The lower bound 1 keeps a batch from being set to work on no files at once.
    FilesAtOnce->setRange(1, MostFilesAtOnce());
    FilesAtOnce->setValue(1);
    auto *batchLayout = new QHBoxLayout(batch);
    batchLayout->setContentsMargins(6, 4, 6, 4);
    auto *filesAtOnceLabel = new QLabel(QStringLiteral("Files at once"), batch);
    filesAtOnceLabel->setBuddy(FilesAtOnce);
    batchLayout->addWidget(filesAtOnceLabel);
    batchLayout->addWidget(FilesAtOnce);
    batchLayout->addStretch(1);

    auto *right = new QVBoxLayout;
    right->setSpacing(4);
    right->addWidget(decoder);
    right->addWidget(converter);
    right->addWidget(batch);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    // Equal stretch splits the width in half: the encoder group on the left, and decoder,
    // converter and batch stacked on the right.
    layout->addWidget(encoder, 1);
    layout->addLayout(right, 1);

    // Connected only after every box is filled, so setting the hint texts above does not run
    // onCodecChange during construction.
    connect(Codec, &QComboBox::currentTextChanged, this, &ConfigurePage::onCodecChange);
    // textEdited fires only for the user's own typing, not for setEditText, so the handler's own
    // restore of the text does not re-enter it.
    connect(EncPrio->lineEdit(), &QLineEdit::textEdited, this, &ConfigurePage::onEncoderPriorityTyped);
    // toggled also fires on programmatic setChecked, so a loaded setting that ticks this box
    // disables encgetdir too.
    connect(leavesource, &QCheckBox::toggled, this, &ConfigurePage::onLeaveInSourceClick);
    connect(encgetdir, &QPushButton::clicked, this, &ConfigurePage::onChooseEncoderOutput);
    connect(decgetdir, &QPushButton::clicked, this, &ConfigurePage::onChooseDecoderOutput);
    connect(convtmpbtn, &QPushButton::clicked, this, &ConfigurePage::onChooseConverterTemporary);
    connect(convoutbtn, &QPushButton::clicked, this, &ConfigurePage::onChooseConverterOutput);
}

void ConfigurePage::onCodecChange()
{
    // Both texts are read before the boxes are cleared, since clear empties their text.
    const QString rememberedBitrate = Bitrate->currentText();
    const QString rememberedMode = Mode->currentText();
    const std::optional<CodecOptions::Rebuild> rebuild = CodecOptions::RebuildFor(Codec->currentText());
    if (!rebuild)
        return;

    // Mode is refilled with nothing selected here; its shown text is set at the end.
    Mode->clear();
    Mode->addItems(rebuild->modes);

    Layer->clear();
    Layer->addItems(rebuild->layers);
    // The layer text is shown first with no selection; when it equals an item, that item is then
    // selected so currentIndex matches the text. Otherwise the text stays with index -1.
    SetEditText(Layer, rebuild->layerText);
    if (Layer->findText(rebuild->layerText) >= 0)
        Layer->setCurrentIndex(Layer->findText(rebuild->layerText));
    // A disabled layer box still shows its text, which encoderSettings reads all the same.
    Layer->setEnabled(rebuild->layerEnabled);

    Bitrate->clear();
    Bitrate->addItems(rebuild->bitrates);

    // When the text is an item, the index points at it; when it is not, findText gives -1, nothing
    // is selected and the text is still shown as it is.
    auto show = [](QComboBox *box, const QString &text) {
        const int index = box->findText(text);
        box->setCurrentIndex(index);
        box->setEditText(text);
    };
    // KeptOrFirst decides, from the remembered text and the new list, which bitrate text to show;
    // mode is handled the same way on the next line.
    show(Bitrate, CodecOptions::KeptOrFirst(rememberedBitrate, rebuild->bitrates));
    show(Mode, CodecOptions::KeptOrFirst(rememberedMode, rebuild->modes));
}

void ConfigurePage::onEncoderPriorityTyped(const QString &text)
{
    // The run reads the selected index: typing selects the item the text
    // names, ignoring case, and nothing when it names none.
    const int index = EncPrio->findText(text, Qt::MatchFixedString);
    // While the typed text is only part of an item, findText gives -1 just as the current index
    // does, so nothing changes until the text equals a whole item.
    if (index == EncPrio->currentIndex())
        return;
    QLineEdit *edit = EncPrio->lineEdit();
    // Saved now because setCurrentIndex replaces the line edit's text with the item's text.
    const int cursor = edit->cursorPosition();
    // An index of -1, for text that stopped matching, clears both the selection and the line edit;
    // the next line puts the typed text back.
    EncPrio->setCurrentIndex(index);
    // The text stays as typed, the cursor where it was.
    EncPrio->setEditText(text);
    edit->setCursorPosition(cursor);
}

void ConfigurePage::onLeaveInSourceClick()
{
    // Only the button changes; encout stays enabled and keeps its directory.
    encgetdir->setEnabled(!leavesource->isChecked());
}

void ConfigurePage::chooseInto(QLabel *label)
{
    // The chooser is parented to the page's window; when nothing is chosen, the label keeps its
    // old directory.
    const ChosenDirectory result = ChooseDirectory(window());
    if (result.chosen)
        label->setText(result.directory);
}

// Each Choose handler routes its button to its own field through chooseInto.
void ConfigurePage::onChooseEncoderOutput()
{
    chooseInto(encout);
}

void ConfigurePage::onChooseDecoderOutput()
{
    chooseInto(decout);
}

void ConfigurePage::onChooseConverterTemporary()
{
    chooseInto(convtmpdir);
}

void ConfigurePage::onChooseConverterOutput()
{
    chooseInto(convout);
}
