#include "app/stdinlines.h"

#include <QMetaObject>

#include <windows.h>

#include <mutex>
#include <thread>

namespace {

// What the reading thread shares with the object, which may go while the thread waits in a read.
struct Shared
{
    std::mutex mutex;
    StdinLines *owner = nullptr;
};

} // namespace

struct StdinLines::Reader
{
    std::shared_ptr<Shared> shared = std::make_shared<Shared>();
};

StdinLines::StdinLines(QObject *parent)
    : QObject(parent), m_reader(new Reader)
{
    m_reader->shared->owner = this;
    // A read of a pipe cannot be waited on beside the event loop: this thread waits in it. It
    // outlives the object when the program ends during a read; the system ends it with the program.
    std::thread([shared = m_reader->shared, input = GetStdHandle(STD_INPUT_HANDLE)] {
        char buffer[4096];
        DWORD got = 0;
        while (ReadFile(input, buffer, sizeof buffer, &got, nullptr) && got > 0) {
            const QByteArray bytes(buffer, qsizetype(got));
            const std::lock_guard lock(shared->mutex);
            if (!shared->owner)
                return;
            StdinLines *owner = shared->owner;
            QMetaObject::invokeMethod(owner, [owner, bytes] { owner->take(bytes); }, Qt::QueuedConnection);
        }
    }).detach();
}

StdinLines::~StdinLines()
{
    const std::lock_guard lock(m_reader->shared->mutex);
    m_reader->shared->owner = nullptr;
}

void StdinLines::take(const QByteArray &bytes)
{
    m_input.append(bytes);
    for (qsizetype end = m_input.indexOf('\n'); end >= 0; end = m_input.indexOf('\n')) {
        QByteArray line = m_input.left(end);
        m_input.remove(0, end + 1);
        // A line typed into a console ends with CR LF.
        if (line.endsWith('\r'))
            line.chop(1);
        emit lineRead(line);
    }
}
