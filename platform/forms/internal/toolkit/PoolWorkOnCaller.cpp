#include "platform/forms/internal/toolkit/PoolWorkOnCaller.h"

#include <dlfcn.h>

#include <QThreadPool>
#include <functional>

// Qt 6.4's raster engine and image code split a large fill (qdrawhelper.cpp,
// QT_THREAD_PARALLEL_FILLS), a conversion (qimage_conversions.cpp, qimage.cpp)
// or a smooth scaling (qimagescale.cpp) into parts, hand each part to
// QThreadPool::globalInstance()->start() and wait on a semaphore until all are
// done. When no thread can be started, the parts never run and the wait never
// ends. No setting of the pool helps: its first task always starts a thread,
// whatever its maximum (qthreadpool.cpp, QThreadPoolPrivate::tryStart; the
// maximum is at least 1). So the program defines the one call those places
// make: the executable comes first in the order in which the dynamic linker
// looks up symbols, so this definition is the one the toolkit's libraries
// call. It runs the part at once on the calling thread; by the time the
// toolkit waits, every part has released its share of the semaphore.
void QThreadPool::start(std::function<void()> functionToRun, int /*priority*/) {
    if (functionToRun) {
        functionToRun();
    }
}

namespace grayside {

bool PoolWorkRunsOnCaller() {
    void* bound = dlsym(RTLD_DEFAULT, "_ZN11QThreadPool5startESt8functionIFvvEEi");
    Dl_info boundIn{};
    Dl_info ours{};
    return bound != nullptr && dladdr(bound, &boundIn) != 0 &&
           dladdr(reinterpret_cast<void*>(&PoolWorkRunsOnCaller), &ours) != 0 &&
           boundIn.dli_fbase == ours.dli_fbase;
}

}  // namespace grayside
