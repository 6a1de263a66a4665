/*
 * Sends each started file run to the progress window of its kind, chosen by its concrete type. An
 * encode gets a new encoding window over the main window, and a decode is followed in the decoding
 * window. A conversion routes each stage as its starting signal arrives.
 */
#include "app/RunWindows.h"

#include "convert/core/ConvertRun.h"
#include "decode/DecodeProgressWindow.h"
#include "decode/core/DecodeRun.h"
#include "encode/EncodeProgressWindow.h"
#include "encode/core/EncodeRun.h"
#include "ui/core/ApplicationTitle.h"

#include <QThread>
#include <QWidget>

namespace {

void ShowEncoding(EncodeRun &run, QWidget *mainWindow)
{
    SetApplicationTitle(QStringLiteral("Encoding"));
    auto *form = new EncodeProgressWindow(mainWindow);
    form->placeOver(mainWindow);
    form->follow(&run);
    // Either the run's end or its destruction deletes the window, and once the window is gone its
    // other connection goes with it.
    QObject::connect(&run, &QObject::destroyed, form, &QObject::deleteLater);
    QObject::connect(&run, &FileRun::finished, form, &QObject::deleteLater);
}

} // namespace

void ShowRunAlone(FileRun &run, DecodeProgressWindow *decodingWindow, QWidget *mainWindow)
{
    Q_ASSERT(QThread::currentThread() == run.thread());
    if (auto *encode = qobject_cast<EncodeRun *>(&run)) {
        ShowEncoding(*encode, mainWindow);
    } else if (auto *decode = qobject_cast<DecodeRun *>(&run)) {
        if (decodingWindow)
            decodingWindow->follow(decode);
    } else if (auto *convert = qobject_cast<ConvertRun *>(&run)) {
        // The conversion is the context of both connections, so they end with it. A null decoding
        // window leaves the decode stage unshown.
        QObject::connect(convert, &ConvertRun::decodeStarting, convert, [decodingWindow](DecodeRun *stage) {
            if (decodingWindow)
                decodingWindow->follow(stage);
        });
        QObject::connect(convert, &ConvertRun::encodeStarting, convert,
                         [mainWindow](EncodeRun *stage) { ShowEncoding(*stage, mainWindow); });
    }
}
