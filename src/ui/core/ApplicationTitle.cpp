/*
 * Keeps the title as a dynamic property on the QCoreApplication instance and reads it back,
 * falling back to applicationName() while none is set.
 */
#include "ui/core/ApplicationTitle.h"

#include <QCoreApplication>
#include <QThread>
#include <QVariant>

namespace {

constexpr char kProperty[] = "tonewrightApplicationTitle";

} // namespace

void SetApplicationTitle(const QString &title)
{
    QCoreApplication *application = QCoreApplication::instance();
    // Without an application object the title is dropped, so ApplicationTitle() then gives
    // applicationName().
    if (!application)
        return;
    Q_ASSERT(QThread::currentThread() == application->thread());
    application->setProperty(kProperty, title);
}

QString ApplicationTitle()
{
    const QCoreApplication *application = QCoreApplication::instance();
    const QVariant title = application ? application->property(kProperty) : QVariant();
    // Once set, even to an empty string, the stored title takes precedence over applicationName().
    return title.isValid() ? title.toString() : QCoreApplication::applicationName();
}
