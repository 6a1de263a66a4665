#pragma once

#include <QString>

// The decoder options of the "Configure" page as a batch reads them.
struct DecoderSettings {
    QString outputDir;      // ends in a separator
    QString format;         // the chosen output format's text ("wav", "raw"; empty when none)
    int priorityIndex = -1; // the chosen priority's index, -1 when none
    bool alwaysOverwrite = false;
};
