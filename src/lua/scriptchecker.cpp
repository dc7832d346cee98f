/*
 * Hands mission scripts to a separate helper process and turns whatever comes back, an answer, a
 * crash or a timeout, into a MissionRun. The public functions pick the role's Checker, which puts
 * a Job in a queue guarded by m_mutex. The Checker's own thread takes the jobs in order, sends
 * each script to the process, reads the reply and fulfils the job's promise, on which the caller
 * waits. The thread starts with the first job, and the process when a job first needs it; both can
 * be started again after a stop.
 */
#include "lua/scriptchecker.h"

#include "common/textfile.h"
#include "lua/checkerprotocol.h"
#include "lua/helperprocess.h"
#include "lua/helpersandbox.h"
#include "lua/luatexts.h"
#include "lua/sandbox.h"

#include <QDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// How often a wait for the checker looks at cancellation.
constexpr int kSliceMs = 20;

HelperProgram &checkerPath()
{
    static HelperProgram path;
    return path;
}

// CPU seconds granted for one script, rounded up with two to spare: a limit of 1.5 seconds gives 2
// + 2 = 4. The wall-clock deadline in runJob is thus the shorter of the two.
unsigned cpuBudget(const LuaLimits &limits)
{
    return unsigned(std::ceil(limits.seconds)) + 2;
}

MissionRun failed(LuaError::Kind kind, const QString &message)
{
    MissionRun run;
    run.error = LuaError{kind, 0, message};
    return run;
}

// The CPU ceiling is tested first, so that an ending which also carries a signal gets the more
// telling text.
QString endingText(const HelperEnding &ending)
{
    if (endedAtCpuCeiling(ending))
        return LuaTexts::CpuCeiling;
    if (ending.signal > 0) {
        const char *name = signalName(ending.signal);
        return LuaTexts::EndedBySignal.arg(ending.signal).arg(name ? QString::fromUtf8(name) : QStringLiteral("?"));
    }
    if (ending.exitCode == HelperUnconfinedExitCode)
        return LuaTexts::Unconfined;
    return LuaTexts::EndedWithCode.arg(ending.exitCode);
}

struct Job
{
    QByteArray script;
    int missionNumber = 0;
    LuaLimits limits;
    // Not owned. It must stay valid until the job is answered or dequeued, which run() ensures by
    // blocking; null for jobs from submit().
    const std::atomic_bool *cancel = nullptr;
    // Such a job only starts the process; nobody waits for its result, so its promise is never
    // set.
    bool prestart = false;
    std::promise<MissionRun> result;
};

// One checker process and the thread that owns it. The process is started by
// that long-lived thread only: the system ends a child when the thread that
// started it ends, and a pool's threads come and go. It runs one script at a time.
class Checker
{
public:
    // Destroying a std::thread that is still joinable would terminate the program.
    ~Checker() { stop(); }

    std::future<MissionRun> submit(const QByteArray &script, int missionNumber, const LuaLimits &limits)
    {
        auto job = makeJob(script, missionNumber, limits);
        // Taken before the job is moved into the queue: after that the pointer here is empty.
        std::future<MissionRun> result = job->result.get_future();
        enqueue(std::move(job));
        return result;
    }

    MissionRun run(const QByteArray &script, int missionNumber, const LuaLimits &limits, const std::atomic_bool *cancel)
    {
        auto job = makeJob(script, missionNumber, limits);
        // Set before the job is queued, because the worker reads it without the lock.
        job->cancel = cancel;
        std::future<MissionRun> result = job->result.get_future();
        enqueue(job);
        // A request given up while it waits behind another never reaches the checker.
        while (cancel && result.wait_for(std::chrono::milliseconds(kSliceMs)) != std::future_status::ready) {
            // When dequeue fails, the worker already has the job: the loop keeps waiting until
            // runJob sees the same flag, kills the process and sets the result.
            if (cancel->load() && dequeue(job))
                return failed(LuaError::Kind::Cancelled, LuaTexts::Cancelled);
        }
        return result.get();
    }

    void prestart()
    {
        auto job = std::make_shared<Job>();
        job->prestart = true;
        enqueue(std::move(job));
    }

    void stop()
    {
        {
            const std::lock_guard lock(m_mutex);
            if (!m_thread.joinable())
                return;
            // Changed under the mutex, so the worker cannot miss it between testing its condition
            // and going to sleep.
            m_stopping = true;
        }
        m_wake.notify_all();
        // Joined without the lock, since serveJobs takes it again to clear the queue and would
        // otherwise deadlock.
        m_thread.join();
        const std::lock_guard lock(m_mutex);
        // Cleared so that the thread a later enqueue starts does not leave at once.
        m_stopping = false;
    }

private:
    using JobPointer = std::shared_ptr<Job>;

    static JobPointer makeJob(const QByteArray &script, int missionNumber, const LuaLimits &limits)
    {
        auto job = std::make_shared<Job>();
        job->script = script;
        job->missionNumber = missionNumber;
        job->limits = limits;
        return job;
    }

    void enqueue(JobPointer job)
    {
        {
            const std::lock_guard lock(m_mutex);
            // Tested under the lock, so two callers cannot both start a thread. The new one waits
            // for the mutex until the job is in the queue.
            if (!m_thread.joinable())
                m_thread = std::thread([this] { serveJobs(); });
            m_jobs.push_back(std::move(job));
        }
        m_wake.notify_all();
    }

    // True means the worker will never see the job, so the caller must give the answer itself.
    bool dequeue(const JobPointer &job)
    {
        const std::lock_guard lock(m_mutex);
        const auto at = std::find(m_jobs.begin(), m_jobs.end(), job);
        if (at == m_jobs.end())
            return false;
        m_jobs.erase(at);
        return true;
    }

    void serveJobs()
    {
        for (;;) {
            JobPointer job;
            {
                std::unique_lock lock(m_mutex);
                m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
                // Stopping wins over waiting jobs: they are left in the queue and answered as
                // cancelled below.
                if (m_stopping)
                    break;
                job = std::move(m_jobs.front());
                m_jobs.pop_front();
            }
            if (job->prestart) {
                QString reason;
                // No script is known yet, so default limits serve; runJob sets the CPU budget for
                // its own job. A failure is dropped here because runJob tries again and reports
                // it.
                if (!m_process.started())
                    start(LuaLimits(), reason);
                continue;
            }
            job->result.set_value(runJob(*job));
        }
        m_process.kill();
        const std::lock_guard lock(m_mutex);
        // Each waiting caller gets an answer; a promise destroyed unset would make its future
        // throw instead.
        for (const JobPointer &job : m_jobs) {
            if (!job->prestart)
                job->result.set_value(failed(LuaError::Kind::Cancelled, LuaTexts::Cancelled));
        }
        m_jobs.clear();
    }

    bool start(const LuaLimits &limits, QString &reason)
    {
        const std::string program = checkerPath().path();
        int error = 0;
        if (m_process.start(program, {HelperAddressSpaceBytes, cpuBudget(limits)}, error))
            return true;
        reason = LuaTexts::Unavailable.arg(QDir::toNativeSeparators(QString::fromStdString(program)),
                                           systemReason(error));
        return false;
    }

    // Runs the job's script in the checker, started when none runs, and waits for its answer.
    MissionRun runJob(const Job &job)
    {
        // A script refused here neither starts nor disturbs the process.
        if (std::optional<LuaError> refused = refuseBeforeLoading(job.script, job.limits)) {
            MissionRun run;
            run.error = std::move(refused);
            return run;
        }
        // One that ended while idle (its ceiling, a kill from outside) is simply started again.
        if (m_process.started())
            m_process.hasEnded();
        QString reason;
        if (!m_process.started() && !start(job.limits, reason))
            return failed(LuaError::Kind::Unavailable, reason);
        // The process may have been started for another job's limits, so the budget is set anew
        // for each script.
        m_process.allowCpuTime(cpuBudget(job.limits));
        // Counted from here, after any start of the process, and shared by the write and the read.
        const auto deadline =
            Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(job.limits.seconds));
        const QByteArray request = CheckerProtocol::encodeRequest({job.script, job.missionNumber, job.limits});
        // Never negative: if encoding used up the whole limit, the write gets 0 ms.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (!m_process.write(request.constData(), size_t(request.size()), int(std::max<long long>(0, left)))) {
            // A failed write means either that the process is gone, and its ending tells why, or
            // that it did not take the request in time.
            if (m_process.hasEnded())
                return aborted(endingText(m_process.finish()));
            return killed(failed(LuaError::Kind::TimeLimit, LuaTexts::TimeLimit.arg(job.limits.seconds)));
        }
        std::string reply;
        const auto payloadSize = [](const char *header) {
            return CheckerProtocol::payloadSize(header, CheckerProtocol::MaxReplyBytes);
        };
        const auto abandoned = [this, &job] { return m_stopping || (job.cancel && job.cancel->load()); };
        switch (m_process.readMessage(reply, size_t(CheckerProtocol::HeaderBytes), payloadSize, deadline, abandoned)) {
        case HelperProcess::Reply::Whole:
            break;
        case HelperProcess::Reply::End:
            return aborted(endingText(m_process.finish()));
        case HelperProcess::Reply::Damaged:
            return killed(aborted(LuaTexts::BadReply));
        case HelperProcess::Reply::Timeout:
            return killed(failed(LuaError::Kind::TimeLimit, LuaTexts::TimeLimit.arg(job.limits.seconds)));
        case HelperProcess::Reply::Stopped:
            return killed(failed(LuaError::Kind::Cancelled, LuaTexts::Cancelled));
        }
        MissionRun run;
        // Borrows the bytes of reply after the header without copying, so reply must stay
        // unchanged while payload is in use.
        const QByteArray payload = QByteArray::fromRawData(reply.data() + CheckerProtocol::HeaderBytes,
                                                           qsizetype(reply.size()) - CheckerProtocol::HeaderBytes);
        if (!CheckerProtocol::decodeRun(payload, run))
            return killed(aborted(LuaTexts::BadReply));
        return run;
    }

    static MissionRun aborted(const QString &why)
    {
        return failed(LuaError::Kind::Aborted, LuaTexts::CheckAborted.arg(why));
    }

    // Used whenever the process may still be busy or out of step: left running, it could send a
    // late reply that the next job would take for its own.
    MissionRun killed(MissionRun run)
    {
        m_process.kill();
        return run;
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<JobPointer> m_jobs;
    std::thread m_thread;
    // Atomic because runJob polls it without the mutex while a script runs.
    std::atomic_bool m_stopping = false;
    HelperProcess m_process; // used by m_thread only
};

// Separate queues and processes keep a long batch from holding up an interactive request.
Checker &checker(CheckerRole role)
{
    static Checker interactive;
    static Checker batch;
    return role == CheckerRole::Interactive ? interactive : batch;
}

} // namespace

void setCheckerProgram(const QString &path)
{
    checkerPath().set(path.toStdString());
}

void prestartChecker(CheckerRole role)
{
    checker(role).prestart();
}

void stopCheckers()
{
    checker(CheckerRole::Interactive).stop();
    checker(CheckerRole::Batch).stop();
}

MissionRun runMissionScript(const QByteArray &script, int missionNumber, CheckerRole role, const LuaLimits &limits,
                            const std::atomic_bool *cancel)
{
    return checker(role).run(script, missionNumber, limits, cancel);
}

// The future comes from a promise, so dropping it neither waits for the run nor stops it.
std::future<MissionRun> startMissionScript(const QByteArray &script, int missionNumber, CheckerRole role,
                                           const LuaLimits &limits)
{
    return checker(role).submit(script, missionNumber, limits);
}
