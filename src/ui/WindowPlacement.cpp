/*
 * Centres one window over another by their frame geometry, and does nothing when there is no
 * window to centre over.
 */
#include "ui/WindowPlacement.h"

#include <QWidget>

void CentreOver(QWidget *window, const QWidget *over)
{
    if (!over)
        return;
    const QRect main = over->frameGeometry();
    const QSize own = window->frameGeometry().size();
    window->move(main.left() + main.width() / 2 - own.width() / 2,
                 main.top() + main.height() / 2 - own.height() / 2);
}
