#pragma once
// Work on the thread pool whose result is handed back on the GUI thread.

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>

#include <memory>
#include <type_traits>
#include <utility>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

// Runs work() on the global thread pool, then done(result) from the GUI thread's event loop,
// unless context is gone by then (the result is then simply destroyed). work must touch
// nothing the GUI thread may change meanwhile.
template <typename Work, typename Done> void RunOffThread(QObject *context, Work work, Done done)
{
    using Result = std::invoke_result_t<Work &>;
    QPointer<QObject> guard(context);
    QThreadPool::globalInstance()->start([guard, work = std::move(work), done = std::move(done)]() mutable {
        auto result = std::make_shared<Result>(work());
        QCoreApplication *app = QCoreApplication::instance();
        if (!app)
            return; // the program is ending
        QMetaObject::invokeMethod(
            app,
            [guard, result, done = std::move(done)]() mutable {
                if (guard)
                    done(std::move(*result));
            },
            Qt::QueuedConnection);
    });
}

// After a large tree or reply has been dealt with: the heap's free pages (the build's and the
// reading's temporaries, on every thread's arena) go back to the system, on the thread pool, as
// the allocator keeps them otherwise. Nothing where the C library has no such call.
inline void ReturnFreedMemory()
{
#if defined(__GLIBC__)
    QThreadPool::globalInstance()->start([] { malloc_trim(0); });
#endif
}
