#include "lua/scriptchecker.h"

#include "common/textfile.h"
#include "lua/checkerprocess.h"
#include "lua/checkerprotocol.h"
#include "lua/helpersandbox.h"
#include "lua/luatexts.h"
#include "lua/sandbox.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <csignal>
#include <deque>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// How often a wait for the checker looks at cancellation.
constexpr int kSliceMs = 20;

std::mutex programMutex;

QString &programPath()
{
    static QString path;
    return path;
}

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

QString endingText(const CheckerEnding &ending)
{
    struct Signal
    {
        int number;
        const char *name;
    };
    static const Signal kSignals[] = {
        {SIGSEGV, "naruszenie ochrony pamięci"}, {SIGABRT, "przerwanie programu"},
        {SIGFPE, "błąd arytmetyczny"},           {SIGILL, "niedozwolona instrukcja"},
#ifdef SIGKILL
        {SIGKILL, "zabity"},                     {SIGBUS, "błąd magistrali"},
#endif
    };
#ifdef SIGXCPU
    if (ending.signal == SIGXCPU)
        return LuaTexts::CpuCeiling;
#endif
    if (ending.signal > 0) {
        for (const Signal &signal : kSignals) {
            if (signal.number == ending.signal)
                return LuaTexts::EndedBySignal.arg(ending.signal).arg(QString::fromUtf8(signal.name));
        }
        return LuaTexts::EndedBySignal.arg(ending.signal).arg(QStringLiteral("?"));
    }
    if (ending.exitCode == HelperUnconfinedExitCode)
        return LuaTexts::Unconfined;
    return LuaTexts::EndedWithCode.arg(ending.exitCode);
}

// Requests written to the checker before the one it runs has answered, so it goes
// from one script to the next without waiting for this side; few and small, so
// they always fit in the channel and a write never waits on a running script.
#ifdef _WIN32
// Its pipe's writes block until the checker reads them: nothing is written ahead there.
constexpr size_t kRequestsAhead = 1;
#else
constexpr size_t kRequestsAhead = 8;
#endif
constexpr qsizetype kBytesAhead = 64 * 1024;
// Written in groups: the queue is topped up once the checker is down to this many, so each
// write and each of the checker's reads carries several requests.
constexpr size_t kTopUpAt = kRequestsAhead / 2;

struct Job
{
    QByteArray script;
    int missionNumber = 0;
    LuaLimits limits;
    const std::atomic_bool *cancel = nullptr;
    bool prestart = false;
    bool alone = false; // runs with no other request in its checker: one of several a checker broke under
    std::promise<MissionRun> result;
    Clock::time_point deadline; // from when the checker starts on it
};

// One checker process and the thread that owns it. The process is started by
// that long-lived thread only: the system ends a child when the thread that
// started it ends, and a pool's threads come and go.
class Checker
{
public:
    ~Checker() { stop(); }

    std::future<MissionRun> submit(const QByteArray &script, int missionNumber, const LuaLimits &limits)
    {
        auto job = makeJob(script, missionNumber, limits);
        std::future<MissionRun> result = job->result.get_future();
        enqueue(std::move(job));
        return result;
    }

    MissionRun run(const QByteArray &script, int missionNumber, const LuaLimits &limits, const std::atomic_bool *cancel)
    {
        auto job = makeJob(script, missionNumber, limits);
        job->cancel = cancel;
        std::future<MissionRun> result = job->result.get_future();
        enqueue(job);
        // A request given up while it waits behind another never reaches the checker.
        while (cancel && result.wait_for(std::chrono::milliseconds(kSliceMs)) != std::future_status::ready) {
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
            m_stopping = true;
        }
        m_wake.notify_all();
        m_thread.join();
        const std::lock_guard lock(m_mutex);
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
            if (!m_thread.joinable())
                m_thread = std::thread([this] { serveJobs(); });
            m_jobs.push_back(std::move(job));
        }
        m_wake.notify_all();
    }

    bool dequeue(const JobPointer &job)
    {
        const std::lock_guard lock(m_mutex);
        const auto at = std::find(m_jobs.begin(), m_jobs.end(), job);
        if (at == m_jobs.end())
            return false;
        m_jobs.erase(at);
        return true;
    }

    // Whether the next job may be written behind those the checker has not answered yet. One
    // that can be given up goes alone: giving it up kills the checker.
    bool mayFollow(const Job &next) const
    {
        if (m_sent.empty() || next.prestart)
            return true;
        if (m_stalled || next.cancel || next.alone || m_sent.front()->cancel || m_sent.front()->alone
            || m_sent.size() >= kRequestsAhead)
            return false;
        if (m_outgoing.isEmpty() && m_sent.size() > kTopUpAt)
            return false;
        qsizetype ahead = next.script.size();
        for (size_t i = 1; i < m_sent.size(); ++i)
            ahead += m_sent[i]->script.size();
        return ahead <= kBytesAhead;
    }

    void serveJobs()
    {
        for (;;) {
            JobPointer job;
            {
                std::unique_lock lock(m_mutex);
                if (m_sent.empty())
                    m_wake.wait(lock, [this] { return m_stopping || !m_jobs.empty(); });
                if (m_stopping)
                    break;
                if (!m_jobs.empty() && mayFollow(*m_jobs.front())) {
                    job = std::move(m_jobs.front());
                    m_jobs.pop_front();
                }
            }
            if (!job && !m_outgoing.isEmpty()) {
                writeOutgoing();
                continue;
            }
            if (!job) {
                receive();
                continue;
            }
            if (job->prestart) {
                QString reason;
                if (!m_process.started())
                    start(LuaLimits(), reason);
                continue;
            }
            send(std::move(job));
        }
        m_process.kill();
        for (const JobPointer &job : m_sent)
            job->result.set_value(failed(LuaError::Kind::Cancelled, LuaTexts::Cancelled));
        m_sent.clear();
        m_outgoing.clear();
        const std::lock_guard lock(m_mutex);
        for (const JobPointer &job : m_jobs) {
            if (!job->prestart)
                job->result.set_value(failed(LuaError::Kind::Cancelled, LuaTexts::Cancelled));
        }
        m_jobs.clear();
    }

    bool start(const LuaLimits &limits, QString &reason)
    {
        QString program;
        {
            const std::lock_guard lock(programMutex);
            program = programPath();
        }
        m_received.clear();
        m_stalled = false;
        m_endedInScript = false;
        int error = 0;
        if (m_process.start(QFile::encodeName(program).toStdString(), {HelperAddressSpaceBytes, cpuBudget(limits)}, error))
            return true;
        reason = LuaTexts::Unavailable.arg(QDir::toNativeSeparators(program), systemReason(error));
        return false;
    }

    bool abandoned(const Job &job) const
    {
        return m_stopping || (job.cancel && job.cancel->load());
    }

    // The checker starts on the first job it has not answered: its time counts from now.
    void startTurn(Job &job)
    {
        m_process.allowCpuTime(cpuBudget(job.limits));
        job.deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                          std::chrono::duration<double>(job.limits.seconds));
    }

    int msLeft(const Job &job) const
    {
        return int(std::chrono::duration_cast<std::chrono::milliseconds>(job.deadline - Clock::now()).count());
    }

    // Writes the job's request to the checker, started when none runs. A job refused before
    // it is written is answered at once.
    void send(JobPointer job)
    {
        if (std::optional<LuaError> refused = refuseBeforeLoading(job->script, job->limits)) {
            MissionRun run;
            run.error = std::move(refused);
            job->result.set_value(std::move(run));
            return;
        }
        if (m_sent.empty()) {
            // One that ended while idle (its ceiling, a kill from outside) is simply started again.
            if (m_process.started())
                m_process.hasEnded();
            QString reason;
            if (!m_process.started() && !start(job->limits, reason)) {
                job->result.set_value(failed(LuaError::Kind::Unavailable, reason));
                return;
            }
            startTurn(*job);
        }
        if (m_outgoing.isEmpty())
            m_written = m_sent.size();
        m_outgoing += CheckerProtocol::encodeRequest({job->script, job->missionNumber, job->limits});
        m_sent.push_back(std::move(job));
    }

    // Writes the requests gathered since the last write, in one piece.
    void writeOutgoing()
    {
        const bool written =
            m_process.write(m_outgoing.constData(), size_t(m_outgoing.size()), std::max(0, msLeft(*m_sent.front())));
        m_outgoing.clear();
        if (written)
            return;
        // Behind others the answers before them come first, then how the checker ended.
        if (m_written > 0)
            m_stalled = true;
        else if (m_process.hasEnded())
            endTurn(failed(LuaError::Kind::Aborted, LuaTexts::CheckAborted.arg(endingText(m_process.finish()))));
        else
            endTurnKilled(failed(LuaError::Kind::TimeLimit, LuaTexts::TimeLimit.arg(m_sent.front()->limits.seconds)));
    }

    // Waits a slice for the checker's answers and hands them out in order.
    void receive()
    {
        Job &head = *m_sent.front();
        if (abandoned(head))
            return endTurnKilled(failed(LuaError::Kind::Cancelled, LuaTexts::Cancelled));
        const int left = msLeft(head);
        if (left <= 0)
            return endTurnKilled(failed(LuaError::Kind::TimeLimit, LuaTexts::TimeLimit.arg(head.limits.seconds)));
        char buffer[64 * 1024];
        size_t got = 0;
        const CheckerProcess::Read read = m_process.read(buffer, sizeof buffer, std::min(left, kSliceMs), got);
        if (read == CheckerProcess::Read::Timeout)
            return;
        if (read == CheckerProcess::Read::End)
            return checkerBroke(failed(LuaError::Kind::Aborted, LuaTexts::CheckAborted.arg(endingText(m_process.finish()))));
        m_received.append(buffer, qsizetype(got));
        qsizetype taken = 0;
        while (!m_sent.empty() && m_received.size() - taken >= CheckerProtocol::HeaderBytes) {
            if (std::memcmp(m_received.constData() + taken, CheckerProtocol::EndedInScript, CheckerProtocol::HeaderBytes) == 0) {
                m_endedInScript = true;
                taken += CheckerProtocol::HeaderBytes;
                continue;
            }
            const qint64 expected =
                CheckerProtocol::payloadSize(m_received.constData() + taken, CheckerProtocol::MaxReplyBytes);
            MissionRun run;
            if (expected < 0)
                return checkerBroke(failed(LuaError::Kind::Aborted, LuaTexts::CheckAborted.arg(LuaTexts::BadReply)));
            if (m_received.size() - taken < CheckerProtocol::HeaderBytes + expected)
                break;
            const QByteArray payload =
                QByteArray::fromRawData(m_received.constData() + taken + CheckerProtocol::HeaderBytes, expected);
            taken += CheckerProtocol::HeaderBytes + expected;
            if (!CheckerProtocol::decodeRun(payload, run))
                return checkerBroke(failed(LuaError::Kind::Aborted, LuaTexts::CheckAborted.arg(LuaTexts::BadReply)));
            m_sent.front()->result.set_value(std::move(run));
            m_sent.pop_front();
            if (!m_sent.empty())
                startTurn(*m_sent.front());
        }
        m_received.remove(0, taken);
    }

    // The job the checker ran gets this; those written behind it go back to the queue's head
    // and run again in the next checker.
    void endTurn(MissionRun run)
    {
        JobPointer head = std::move(m_sent.front());
        m_sent.pop_front();
        requeueSent();
        head->result.set_value(std::move(run));
    }

    void requeueSent()
    {
        m_received.clear();
        m_outgoing.clear();
        m_stalled = false;
        {
            const std::lock_guard lock(m_mutex);
            m_jobs.insert(m_jobs.begin(), std::make_move_iterator(m_sent.begin()),
                          std::make_move_iterator(m_sent.end()));
        }
        m_sent.clear();
    }

    // The checker ended or wrote what is no answer while it held scripts it had not answered.
    // Any of them may have caused it, and a crash can take the answers it held with it or
    // damage them. The first is the cause when it is the only one, or when the checker said
    // it ended in a script after the answers before it; otherwise none is blamed yet: each
    // runs again alone in a new checker, and the one that breaks that one is the cause.
    void checkerBroke(MissionRun run)
    {
        m_process.kill();
        if (m_sent.size() == 1 || m_endedInScript)
            return endTurn(std::move(run));
        for (const JobPointer &job : m_sent)
            job->alone = true;
        requeueSent();
    }

    void endTurnKilled(MissionRun run)
    {
        m_process.kill();
        endTurn(std::move(run));
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<JobPointer> m_jobs;
    std::thread m_thread;
    std::atomic_bool m_stopping = false;
    // Used by m_thread only: the process, the jobs written to it in order, and its answers' bytes
    // not yet handed out.
    CheckerProcess m_process;
    std::deque<JobPointer> m_sent;
    QByteArray m_outgoing;   // requests of the jobs in m_sent from m_written on, not yet written
    size_t m_written = 0;
    QByteArray m_received;
    bool m_stalled = false; // a request behind others could not be written: none follows it
    bool m_endedInScript = false;
};

Checker &checker(CheckerRole role)
{
    static Checker interactive;
    static Checker batch;
    return role == CheckerRole::Interactive ? interactive : batch;
}

} // namespace

void setCheckerProgram(const QString &path)
{
    const std::lock_guard lock(programMutex);
    programPath() = path;
}

QString checkerProgram()
{
    const std::lock_guard lock(programMutex);
    return programPath();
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

std::future<MissionRun> startMissionScript(const QByteArray &script, int missionNumber, CheckerRole role,
                                           const LuaLimits &limits)
{
    return checker(role).submit(script, missionNumber, limits);
}
