#pragma once

#include "common/backgroundpriority.h"

#include <QThreadPool>
#include <QtConcurrent>

#include <utility>

// The pool that runs only background work, its threads lowered to the
// background priority; the global pool's threads keep theirs.
QThreadPool &backgroundPool();

// Runs function on the background pool. A thread that waits for a task not yet
// started runs it itself (Qt's futures do that) and keeps its own priority.
template <typename Function>
auto runInBackground(Function function)
{
    return QtConcurrent::run(&backgroundPool(), [function = std::move(function)]() mutable {
        if (backgroundPool().contains(QThread::currentThread()))
            lowerThreadToBackground();
        return function();
    });
}
