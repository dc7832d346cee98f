#include "common/backgroundwork.h"

QThreadPool &backgroundPool()
{
    static QThreadPool pool;
    return pool;
}
