// The windows' titles as an X server holds them, the names a window manager
// and a task bar show: exactly the texts the program sets, during a batch and
// after it, whatever the application's title reads meanwhile.
#include "QtPrinting.h"

#include "AudioFixtures.h"
#include "MainWindowFixture.h"
#include "Mp3Fixtures.h"
#include "StandInStage.h"

#include "app/ConfigurePage.h"
#include "decode/DecodeProgressWindow.h"
#include "encode/EncodeProgressWindow.h"
#include "queues/QueuePage.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <optional>

namespace {

// A window's two names on the server: the UTF-8 one window managers read
// first and the old one.
struct ServerTitle {
    // Stays empty when xprop printed no line for this property.
    QString netWmName;
    QString wmName;
    bool operator==(const ServerTitle &other) const
    {
        return netWmName == other.netWmName && wmName == other.wmName;
    }
};

// GoogleTest finds this PrintTo by argument lookup and uses it to show both names when an
// EXPECT_EQ on ServerTitle fails.
void PrintTo(const ServerTitle &title, std::ostream *out)
{
    *out << "_NET_WM_NAME \"" << title.netWmName.toStdString() << "\", WM_NAME \""
         << title.wmName.toStdString() << '"';
}

// The expected value for a window whose two names hold the same text.
ServerTitle Both(const QString &title)
{
    return {title, title};
}

// The text between the quotes of an xprop value: \" and \\ stand for
// themselves, \NNN for a byte in octal.
QString Unquoted(const QByteArray &line)
{
    // The first and the last quote bound the value, so escaped quotes inside it lie between them
    // and stay part of the text.
    const qsizetype open = line.indexOf('"');
    const qsizetype close = line.lastIndexOf('"');
    if (open < 0 || close <= open)
        return QString::fromUtf8(line); // "not found" and the like, as they are
    QByteArray bytes;
    for (qsizetype at = open + 1; at < close; ++at) {
        // A backslash that is the last character before the closing quote is kept as it is.
        if (line.at(at) != '\\' || at + 1 >= close) {
            bytes.append(line.at(at));
        } else if (at + 3 < close && line.at(at + 1) >= '0' && line.at(at + 1) <= '7') {
            bytes.append(char(line.mid(at + 1, 3).toInt(nullptr, 8)));
            at += 3;
        } else {
            // Any other escape, such as \" or \\, keeps the character after the backslash and
            // skips over it.
            bytes.append(line.at(++at));
        }
    }
    // The bytes are read as UTF-8, the locale xprop runs in, so titles with non-ASCII text compare
    // equal to the program's QStrings.
    return QString::fromUtf8(bytes);
}

// Asks the server with xprop, after everything this program sent has
// reached it.
ServerTitle TitleOnTheServer(QWidget &window)
{
    // Flushes this program's requests and waits for the server to handle them, so a title just set
    // is already there when xprop asks.
    QGuiApplication::sync();
    QProcess xprop;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // xprop runs under a UTF-8 locale whatever the tester's own locale is.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    xprop.setProcessEnvironment(environment);
    // With -notype each line reads NAME = "text", the form Unquoted expects.
    xprop.start(QStringLiteral("xprop"),
                {QStringLiteral("-id"), QString::number(window.winId()), QStringLiteral("-notype"),
                 QStringLiteral("_NET_WM_NAME"), QStringLiteral("WM_NAME")});
    // No time limit: the test waits for xprop however long it takes.
    EXPECT_TRUE(xprop.waitForFinished(-1));
    ServerTitle title;
    for (const QByteArray &line : xprop.readAllStandardOutput().split('\n')) {
        // A property that is not set gives a line without quotes, which Unquoted returns
        // unchanged.
        if (line.startsWith("_NET_WM_NAME"))
            title.netWmName = Unquoted(line);
        else if (line.startsWith("WM_NAME"))
            title.wmName = Unquoted(line);
    }
    return title;
}

class WindowTitlesOnX11 : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // programDir points at the scratch directory, the same place StageStandIns puts its files.
        programDir = scratch.path();
        ASSERT_TRUE(fixtures::StageStandIns(scratch.path() + QLatin1Char('/')));
        // Ends in a slash, the form the Configure page's directory fields hold after a chooser's
        // OK.
        outputDir = scratch.filePath(QStringLiteral("out")) + QLatin1Char('/');
        QDir().mkpath(outputDir);
    }

    void TearDown() override
    {
        // The decoding window goes before the base class tears down the main window it was made
        // for.
        decForm.reset();
        MainWindowTest::TearDown();
    }

    // The main window with its decoding window, shown on the server.
    MainWindow &startShown()
    {
        MainWindow &form = start();
        decForm = std::make_unique<DecodeProgressWindow>(&form);
        form.setDecForm(decForm.get());
        form.show();
        // Waits until the window is mapped and exposed, so it exists on the server for xprop.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
        return form;
    }

    // Presses `button` while `during` is called every millisecond; `during`
    // answers true once it has looked.
    static void RunWhile(QAbstractButton *button, const std::function<bool()> &during)
    {
        // After the first look that answers true, later timer ticks do nothing.
        bool looked = false;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (!looked)
                looked = during();
        });
        // The timer fires only from an event loop turning inside click(), and it is stopped once
        // click() returns, so `during` only sees the batch while it runs.
        timer.start(1);
        button->click();
        timer.stop();
    }

    std::unique_ptr<DecodeProgressWindow> decForm;
    QString outputDir;
};

TEST_F(WindowTitlesOnX11, ADecodingBatchShowsExactlyTheTitlesItSets)
{
    const QString piece = scratch.filePath(QStringLiteral("piece.mp3"));
    ASSERT_TRUE(fixtures::WriteMp3(piece, 2.0));
    const QString source = scratch.filePath(QStringLiteral("long.mp3"));
    // Three hundred copies of a two-second piece make about ten minutes of audio, so the batch is
    // still running when it is looked at.
    ASSERT_TRUE(fixtures::WriteRepeatedMp3(source, piece, 300));
    MainWindow &form = startShown();
    form.configure->decout->setText(outputDir);
    form.configure->DecOpF->setCurrentIndex(form.configure->DecOpF->findText(QStringLiteral("wav")));
    ASSERT_TRUE(form.addFile(MainWindow::Queue::Decode, source, QStringLiteral("long.mp3")));
    // The main window's caption before the batch, which it must show again afterwards.
    const QString caption = form.windowTitle();
    EXPECT_EQ(TitleOnTheServer(form), Both(caption));

    std::optional<ServerTitle> mainDuring;
    std::optional<ServerTitle> decodingDuring;
    RunWhile(form.decPage->startButton, [&] {
        // Waits for the decoding window to be shown and its bar to have moved, so the titles read
        // are those of a running batch.
        if (!decForm->isVisible() || decForm->panel().bar->value() == 0)
            return false;
        mainDuring = TitleOnTheServer(form);
        decodingDuring = TitleOnTheServer(*decForm);
        // Cancelling ends the batch early; the one message box expected afterwards says so.
        decForm->panel().cancel->click();
        return true;
    });

    // Fails the test when no look happened, before the optional values are dereferenced.
    ASSERT_TRUE(mainDuring.has_value());
    EXPECT_EQ(*mainDuring, Both(QStringLiteral("Decoding 1 of 1")));
    EXPECT_EQ(*decodingDuring, Both(QStringLiteral("Decoding...")));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Decoding Canceled")});
    EXPECT_EQ(TitleOnTheServer(form), Both(caption));
}

TEST_F(WindowTitlesOnX11, AnEncodingBatchShowsExactlyTheTitlesItSets)
{
    const QString source = scratch.filePath(QStringLiteral("long.wav"));
    ASSERT_TRUE(fixtures::WriteWavSeconds(source, 60.0));
    MainWindow &form = startShown();
    ConfigurePage &page = *form.configure;
    page.Codec->setCurrentIndex(2);
    page.Bitrate->setCurrentIndex(page.Bitrate->findText(QStringLiteral("128 Kbit/s")));
    page.Mode->setCurrentIndex(page.Mode->findText(QStringLiteral("Stereo")));
    page.EncPrio->setCurrentIndex(3);
    page.encout->setText(outputDir);
    ASSERT_TRUE(form.addFile(MainWindow::Queue::Encode, source, QStringLiteral("long.wav")));
    const QString caption = form.windowTitle();

    std::optional<ServerTitle> mainDuring;
    std::optional<ServerTitle> encodingDuring;
    RunWhile(form.encPage->startButton, [&] {
        // The encoding window is found among the top-level widgets; a hidden or finished one, or
        // one whose bar has not moved yet, is passed over.
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            auto *enc = qobject_cast<EncodeProgressWindow *>(widget);
            if (!enc || !enc->isVisible() || enc->finished() || enc->panel().bar->value() == 0)
                continue;
            mainDuring = TitleOnTheServer(form);
            encodingDuring = TitleOnTheServer(*enc);
            enc->panel().cancel->click();
            return true;
        }
        return false;
    });

    ASSERT_TRUE(mainDuring.has_value());
    EXPECT_EQ(*mainDuring, Both(QStringLiteral("Encoding 1 of 1")));
    EXPECT_EQ(*encodingDuring, Both(QStringLiteral("Encoding...")));
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Encoding Canceled")});
    // Once the batch has ended the main window's title on the server is the caption from before it
    // again.
    EXPECT_EQ(TitleOnTheServer(form), Both(caption));
}

} // namespace
