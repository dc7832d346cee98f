#include "common/backgroundwork.h"

#include <QCoreApplication>

namespace {

void waitForBackgroundWork()
{
    backgroundPool().waitForDone();
}

} // namespace

QThreadPool &backgroundPool()
{
    static QThreadPool pool;
    // As the global pool's: the work is waited for when the application object goes, while
    // everything it uses (the checker's client among them) still exists.
    static const bool waitedAtTheEnd = (qAddPostRoutine(waitForBackgroundWork), true);
    Q_UNUSED(waitedAtTheEnd);
    return pool;
}
