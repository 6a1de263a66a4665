/*
 * Builds the widgets of a progress dialog into the given window and returns pointers to them; the
 * window owns them all through Qt's parent chain. Each of the two path rows comes from PathRow as
 * a group box that holds a caption label beside a fixed-width PathLabel.
 */
#include "ui/RunProgressPanel.h"

#include "ui/PathLabel.h"

#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// A group of one row: a caption and a path.
QGroupBox *PathRow(QDialog *window, const QString &title, const QString &caption, const QString &role,
                   QLabel *&label, PathLabel *&path)
{
    // The two reference parameters receive the row's caption and path labels, so the caller can
    // change them later.
    auto *group = new QGroupBox(title, window);
    label = new QLabel(caption, group);
    path = MakeFixedPathLabel(role, group);
    auto *row = new QHBoxLayout(group);
    row->addWidget(label);
    row->addWidget(path);
    return group;
}

} // namespace

RunProgressPanel BuildRunProgressPanel(QDialog *window, const QString &stageWord, const QString &barName)
{
    RunProgressPanel panel;
    panel.sourceGroup = PathRow(window, QStringLiteral("Source : "), stageWord, QStringLiteral("Source file"),
                                panel.stageLabel, panel.source);
    panel.outputGroup = PathRow(window, QStringLiteral("Output : "), QStringLiteral("Target:"),
                                QStringLiteral("Target file"), panel.targetLabel, panel.target);

    panel.bar = new QProgressBar(window);
    panel.bar->setRange(0, 100);
    panel.bar->setValue(0);
    panel.bar->setAccessibleName(barName);
    panel.cancel = new QPushButton(QStringLiteral("Cancel"), window);
    panel.cancel->setFlat(true);
    // Not auto-default, so Enter does not press Cancel merely because it has the focus.
    panel.cancel->setAutoDefault(false);
    auto *bottomRow = new QHBoxLayout;
    // Stretch 1 gives the bar all the width that Cancel leaves.
    bottomRow->addWidget(panel.bar, 1);
    bottomRow->addWidget(panel.cancel);

    auto *layout = new QVBoxLayout(window);
    layout->addWidget(panel.sourceGroup);
    layout->addWidget(panel.outputGroup);
    layout->addLayout(bottomRow);
    // SetFixedSize holds the window at its layout's size hint, so the user cannot resize it; the
    // fixed-width path labels keep a long path from widening it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    return panel;
}
