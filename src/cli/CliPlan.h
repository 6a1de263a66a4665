#pragma once

#include "app/core/WorkingPage.h"

#include "app/core/Settings.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The command: which kind of work the program does with its files.
using CliCommand = WorkingPage;

// What an existing output gets: asked about on the terminal, replaced, or kept.
enum class OverwriteMode { Ask, Always, Never };

// The tag fields given on the command line; each replaces the field gathered
// for every file. Texts are the tag's bytes (Latin-1), within the field.
struct TagOverrides {
    std::optional<QByteArray> artist, title, album, year, comment;
    std::optional<int> genre;
};

// Everything one run of the program does, every value checked: the settings
// file and the options merged.
struct CliPlan {
    CliCommand command = CliCommand::Encode;
    QStringList files; // absolute paths, in the order they run
    // The settings file's options with the command line's over them. The
    // encoder serves encode and the encode stage of convert; the decoder
    // decode, its priority also the decode stage of convert; the converter's
    // directories convert. Its filesAtOnce is `jobs`; its browser directories
    // serve nothing here.
    Settings settings;
    int jobs = 1;                                 // files at once: --jobs, else this machine's cores
    OverwriteMode overwrite = OverwriteMode::Ask; // Ask only with a terminal to ask on
    bool quiet = false;
    TagOverrides tags;
};
