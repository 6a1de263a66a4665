/*
 * Routes a dropped file to the showing page's queue; a page outside Encode through Convert, or a
 * suffix none of that page's source kinds takes, gets no route.
 */
#include "app/core/DropRouting.h"

#include "app/core/SourceKinds.h"
#include "files/core/PathHelpers.h"

std::optional<DropRoute> RouteDroppedFile(int page, const QString &path)
{
    if (page < int(WorkingPage::Encode) || page > int(WorkingPage::Convert))
        return std::nullopt;
    if (!SourceKindOf(WorkingPage(page), path))
        return std::nullopt;
    return DropRoute{page, OutputFileName(path, FileSuffix(path).toLower())};
}
