#pragma once

// The main window with its decoding window, as the preview tests drive it:
// files in the browsers' directory, entries in the queues, and the preview
// buttons found by their object names.
#include "AudioFixtures.h"
#include "MainWindowFixture.h"
#include "Mp3Fixtures.h"

#include "decode/DecodeProgressWindow.h"
#include "decode/sound/WavPlayer.h"
#include "queues/FileList.h"
#include "queues/QueuePage.h"

#include <QItemSelectionModel>
#include <QListView>
#include <QTabWidget>
#include <QToolButton>

class PreviewTest : public MainWindowTest {
protected:
    void TearDown() override
    {
        decForm.reset(); // a child of the main window: it goes first
        MainWindowTest::TearDown();
    }

    // Writes the files first, so that the browsers list them at start.
    MainWindow &startWithDecoder()
    {
        MainWindow &form = start();
        decForm = std::make_unique<DecodeProgressWindow>(&form);
        form.setDecForm(decForm.get());
        return form;
    }

    QString wav(const QString &name, double seconds = 0.5)
    {
        const QString path = scratch.filePath(name);
        EXPECT_TRUE(fixtures::WriteWavSeconds(path, seconds));
        return path;
    }
    QString mp3(const QString &name, double seconds = 0.5)
    {
        const QString path = scratch.filePath(name);
        EXPECT_TRUE(fixtures::WriteMp3(path, seconds));
        return path;
    }

    void click(const char *name)
    {
        QToolButton *button = window->findChild<QToolButton *>(QLatin1String(name));
        ASSERT_NE(button, nullptr) << name;
        button->click();
    }

    // Focuses and selects the browser entry `name` (only it selected).
    static void pickInBrowser(QueuePage *page, const QString &name)
    {
        const auto items = page->fileList->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1) << name.toStdString();
        page->fileList->clearSelection();
        page->fileList->setCurrentItem(items.first(), QItemSelectionModel::ClearAndSelect);
    }
    // Selects `selected` and focuses `focused` without selecting it.
    static void focusUnselected(QueuePage *page, const QString &selected, const QString &focused)
    {
        const auto chosen = page->fileList->findItems(selected, Qt::MatchExactly);
        const auto current = page->fileList->findItems(focused, Qt::MatchExactly);
        ASSERT_EQ(chosen.size(), 1);
        ASSERT_EQ(current.size(), 1);
        page->fileList->clearSelection();
        page->fileList->setCurrentItem(current.first(), QItemSelectionModel::NoUpdate);
        chosen.first()->setSelected(true);
        ASSERT_FALSE(current.first()->isSelected());
    }
    // Queues the paths on the page's queue and focuses and selects row `row`.
    void queueAndPick(MainWindow::Queue queue, QueuePage *page, const QStringList &paths, int row)
    {
        for (const QString &path : paths)
            ASSERT_TRUE(window->addFile(queue, path, QFileInfo(path).fileName()));
        pickInQueue(page, row);
    }
    static void pickInQueue(QueuePage *page, int row)
    {
        const QModelIndex index = page->queueList->model()->index(row, 0);
        page->queueList->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect);
    }

    std::unique_ptr<DecodeProgressWindow> decForm;
};
