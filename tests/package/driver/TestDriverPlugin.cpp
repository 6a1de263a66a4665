// The tests' hand inside the installed program. Qt loads it into the
// unchanged program through its own plugin mechanism (QT_PLUGIN_PATH and
// QT_QPA_GENERIC_PLUGINS=tonewrighttestdriver), so the program itself keeps
// no test entry of any kind. Once the main window shows, the driver encodes
// one queued WAV file per job with the codec entry the job names, through the
// window's own controls (the Configure page with "Leave in soure dir.", a
// drop on the window, the page's start button), answers every message box and writes its text to the
// log, then closes the window as a user would. It also logs the desktop
// file name the program gives and its window icon's sizes.
//
// TW_DRIVER_JOBS   codec entry index and WAV path per job: "0=/a.wav;2=/b.wav"
// TW_DRIVER_LOG    the file the box texts are written to, one a line
#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDropEvent>
#include <QFile>
#include <QGenericPlugin>
#include <QMainWindow>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

namespace {

class Driver : public QObject {
public:
    Driver()
    {
        log_.setFileName(qEnvironmentVariable("TW_DRIVER_LOG"));
        log_.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text);
        // Boxes are shown in event loops of their own; a poll answers them.
        boxPoll_.setInterval(20);
        connect(&boxPoll_, &QTimer::timeout, this, &Driver::answerBox);
        boxPoll_.start();
        QTimer::singleShot(0, this, &Driver::waitForWindow);
    }

private:
    void note(const QString &line)
    {
        log_.write(line.toUtf8() + '\n');
        log_.flush();
    }

    void answerBox()
    {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || box->property("answered").toBool())
            return;
        box->setProperty("answered", true);
        note(QStringLiteral("box: ")
             + box->text()
                   .replace(QLatin1Char('\r'), QLatin1Char('|'))
                   .replace(QLatin1Char('\n'), QLatin1Char('|')));
        QAbstractButton *button = box->defaultButton();
        if (!button && !box->buttons().isEmpty())
            button = box->buttons().first();
        if (button)
            button->click();
    }

    void waitForWindow()
    {
        for (QWidget *widget : QApplication::topLevelWidgets()) {
            if (auto *window = qobject_cast<QMainWindow *>(widget); window && window->isVisible()) {
                run(window);
                return;
            }
        }
        QTimer::singleShot(20, this, &Driver::waitForWindow);
    }

    template<typename T> T *child(QWidget *window, const char *name)
    {
        T *found = window->findChild<T *>(QLatin1String(name));
        if (!found)
            note(QStringLiteral("missing control: ") + QLatin1String(name));
        return found;
    }

    static void choose(QComboBox *box, const QString &text) { box->setCurrentIndex(box->findText(text)); }

    void run(QMainWindow *window)
    {
        // What the desktop is told: the entry's id, and the window's icon.
        note(QStringLiteral("desktop file: ") + QGuiApplication::desktopFileName());
        QStringList sizes;
        for (const QSize &size : window->windowIcon().availableSizes())
            sizes.append(QString::number(size.width()) + QLatin1Char('x') + QString::number(size.height()));
        note(QStringLiteral("icon: ") + sizes.join(QLatin1Char(' ')));
        auto *pages = child<QTabWidget>(window, "MainBoard");
        auto *codec = child<QComboBox>(window, "Codec");
        auto *mode = child<QComboBox>(window, "Mode");
        auto *bitrate = child<QComboBox>(window, "Bitrate");
        auto *layer = child<QComboBox>(window, "Layer");
        auto *priority = child<QComboBox>(window, "EncPrio");
        auto *besideSource = child<QCheckBox>(window, "leavesource");
        auto *start = child<QToolButton>(window, "encstart");
        if (pages && codec && mode && bitrate && layer && priority && besideSource && start) {
            for (const QString &job : qEnvironmentVariable("TW_DRIVER_JOBS").split(QLatin1Char(';'))) {
                const QString index = job.section(QLatin1Char('='), 0, 0);
                const QString wav = job.section(QLatin1Char('='), 1);
                note(QStringLiteral("job: ") + job);
                codec->setCurrentIndex(index.toInt());
                choose(mode, QStringLiteral("Stereo"));
                choose(bitrate, QStringLiteral("128 Kbit/s"));
                if (layer->isEnabled())
                    choose(layer, QStringLiteral("Layer II"));
                priority->setCurrentIndex(3);
                besideSource->setChecked(true);
                pages->setCurrentIndex(0);
                QMimeData files;
                files.setUrls({QUrl::fromLocalFile(wav)});
                // A drag enters before it drops, as from a file manager.
                QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
                QCoreApplication::sendEvent(window, &enter);
                QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
                QCoreApplication::sendEvent(window, &drop);
                start->click(); // returns when the batch has ended
            }
        }
        note(QStringLiteral("done"));
        window->close();
    }

    QFile log_;
    QTimer boxPoll_;
};

} // namespace

class TestDriverPlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "driver.json")

public:
    QObject *create(const QString &, const QString &) override { return new Driver; }
};

#include "TestDriverPlugin.moc"
