/*
 * Collects one line for each option box still showing its placeholder text, then adds where to
 * change them.
 */
#include "encode/core/MissingEncoderSettings.h"

QString MissingEncoderSettings(const EncoderSettings &settings)
{
    QString message;
    if (settings.mode == QLatin1String("Output mode"))
        message += QStringLiteral("No mode selected\r");
    if (settings.bitrate == QLatin1String("Output bitrate"))
        message += QStringLiteral("No bitrate selected\r");
    if (settings.layer == QLatin1String("MPEG Layer"))
        message += QStringLiteral("No layer selected\r");
    if (message.isEmpty())
        return {};
    // Every line ends in CR, so the extra CR leaves an empty line between the list and the closing
    // sentence.
    return message + QStringLiteral("\rGo to the Config -tab and change it");
}
