#include "app/core/DropRouting.h"

#include "files/core/PathHelpers.h"

std::optional<DropRoute> RouteDroppedFile(int page, const QString &path)
{
    const QString ending = UpperAscii(LastThreeChars(path));
    switch (page) {
    case 0:
        if (ending == QLatin1String("WAV"))
            return DropRoute{page, BaseNameWithExt(path, QStringLiteral("wav"))};
        break;
    case 1:
    case 2:
        if (ending == QLatin1String("MP3"))
            return DropRoute{page, BaseNameWithExt(path, QStringLiteral("mp3"))};
        break;
    default:
        break;
    }
    return std::nullopt;
}
