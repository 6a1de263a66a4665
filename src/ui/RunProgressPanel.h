#pragma once

#include "ui/PathLabel.h"

#include <QGroupBox>
#include <QProgressBar>
#include <QPushButton>
#include <QString>

class QDialog;

// The rows of a run's progress window, laid out in `window`: a "Source : "
// group with the stage's word and the source path, an "Output : " group with
// "Target:" and the output path, and the bar (of the accessible name given)
// beside a flat Cancel. The window keeps its fixed size; each path's tool tip
// shows it whole.
struct RunProgressPanel {
    QGroupBox *sourceGroup = nullptr;
    QLabel *stageLabel = nullptr;
    PathLabel *source = nullptr;
    QGroupBox *outputGroup = nullptr;
    QLabel *targetLabel = nullptr;
    PathLabel *target = nullptr;
    QProgressBar *bar = nullptr;
    QPushButton *cancel = nullptr;
};

RunProgressPanel BuildRunProgressPanel(QDialog *window, const QString &stageWord, const QString &barName);
