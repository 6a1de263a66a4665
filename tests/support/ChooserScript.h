#pragma once

// Drives the next directory chooser that opens: once it shows, the action runs
// on it from the chooser's own event loop, and the chooser is closed
// afterwards unless the action closed it. The chooser is taken from its own
// show event, so there is nothing to look up and nothing that can fail before
// the action; a failed assertion inside the action only ends the action, and
// the chooser still closes, so a failing test ends at once instead of leaving
// a modal window open.
#include "queues/DirectoryChooser.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>

#include <functional>

namespace fixtures {

class NextChooser : public QObject {
public:
    explicit NextChooser(std::function<void(DirectoryChooser &)> act)
        : act_(std::move(act))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~NextChooser() override { QCoreApplication::instance()->removeEventFilter(this); }

    // Whether a chooser opened and the action ran on it.
    bool ran() const { return ran_; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show || started_)
            return false;
        auto *form = qobject_cast<DirectoryChooser *>(watched);
        if (!form)
            return false;
        started_ = true;
        QPointer<DirectoryChooser> guard(form);
        QTimer::singleShot(0, form, [this, guard] {
            act_(*guard);
            ran_ = true;
            if (guard && guard->isVisible())
                guard->reject();
        });
        return false;
    }

private:
    std::function<void(DirectoryChooser &)> act_;
    bool started_ = false;
    bool ran_ = false;
};

} // namespace fixtures
