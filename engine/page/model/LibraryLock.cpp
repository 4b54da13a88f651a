/*
 * Provides one shared mutex, constructed thread-safely on the first call.
 */
#include "engine/page/model/LibraryLock.h"

std::mutex& LibraryLock()
{
    static std::mutex lock;
    return lock;
}
