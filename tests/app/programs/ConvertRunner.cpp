// The application's main window converting MP3 files in place, in a process
// of its own, for the tests that kill it at fixed points of the batch:
//
//   tw_convert_runner <startDir/> <tempDir/> <hold> <mp3>...
//
// The files are queued on the convert page and converted into their own
// directory (that of the first file) with the Plugger stand-in at 128 kbit/s
// and "Always overwrite". Every box is printed as "box <text>"; with hold
// "box" the first error box is never answered, so that the program can be
// killed while it shows. Prints "converted" when the batch has ended.
#include "PrintingPrompter.h"

#include "app/ConfigurePage.h"
#include "app/MainWindow.h"
#include "decode/DecodeProgressWindow.h"
#include "queues/QueuePage.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 5) {
        Say(QStringLiteral("usage: tw_convert_runner <startDir/> <tempDir/> <hold> <mp3>..."));
        return 2;
    }
    PrintingPrompter boxes(args.at(3) == QLatin1String("box"));
    setPrompter(&boxes);

    MainWindow form(nullptr, args.at(1));
    DecodeProgressWindow decoder(&form);
    form.setDecForm(&decoder);
    ConfigurePage &page = *form.configure;
    page.Codec->setCurrentIndex(2);
    page.Bitrate->setCurrentIndex(page.Bitrate->findText(QStringLiteral("128 Kbit/s")));
    page.EncPrio->setCurrentIndex(3);
    page.DecOpF->setCurrentIndex(page.DecOpF->findText(QStringLiteral("wav")));
    page.EncAOW->setChecked(true);
    page.deletesource->setChecked(false);
    page.convtmpdir->setText(args.at(2));
    page.convout->setText(QFileInfo(args.at(4)).absolutePath() + QLatin1Char('/'));
    for (int i = 4; i < args.size(); ++i)
        form.addFile(MainWindow::Queue::Convert, args.at(i), QFileInfo(args.at(i)).fileName());
    form.onConvertStart();
    Say(QStringLiteral("converted"));
    return 0;
}
