#include "lua/helpersandbox.h"

#include <seccomp.h>

#include <cerrno>
#include <initializer_list>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {

// What a serving helper does, as tracing both through the hostile scripts and layouts
// showed, and no more: reading and writing the descriptors it holds, memory, time, the
// checker's ceiling, a crash ending it by its own signal, threads of its own (Graphviz's
// font library starts some), and ending.
constexpr int kAllowed[] = {
    SCMP_SYS(read),          SCMP_SYS(write),        SCMP_SYS(writev),        SCMP_SYS(poll),
    SCMP_SYS(brk),           SCMP_SYS(mmap),         SCMP_SYS(munmap),        SCMP_SYS(mremap),
    SCMP_SYS(madvise),       SCMP_SYS(mprotect),     SCMP_SYS(futex),         SCMP_SYS(clock_gettime),
    SCMP_SYS(gettimeofday),  SCMP_SYS(time),         SCMP_SYS(getrusage),     SCMP_SYS(rt_sigreturn),
    SCMP_SYS(rt_sigprocmask), SCMP_SYS(restart_syscall),
    SCMP_SYS(getpid),        SCMP_SYS(gettid),       SCMP_SYS(set_robust_list), SCMP_SYS(rseq),
    // A new thread under the sanitizers asks for its processors and sets its signal stack.
    SCMP_SYS(sched_getaffinity), SCMP_SYS(sigaltstack),
    SCMP_SYS(sysinfo),       // the C library's qsort asks the memory's size
    SCMP_SYS(exit),          SCMP_SYS(exit_group),
};

class Filter
{
public:
    Filter() : m_context(seccomp_init(SCMP_ACT_ERRNO(EPERM))) {}
    ~Filter()
    {
        if (m_context)
            seccomp_release(m_context);
    }
    Filter(const Filter &) = delete;
    Filter &operator=(const Filter &) = delete;

    bool ok() const { return m_context && m_ok; }

    template<typename... Comparisons>
    void rule(uint32_t action, int call, Comparisons... comparisons)
    {
        if (ok() && seccomp_rule_add(m_context, action, call, sizeof...(comparisons), comparisons...) != 0)
            m_ok = false;
    }

    void allow(int call) { rule(SCMP_ACT_ALLOW, call); }
    template<typename... Comparisons>
    void allowWhen(int call, Comparisons... comparisons)
    {
        rule(SCMP_ACT_ALLOW, call, comparisons...);
    }

    // Threads of its own, whatever other threads the process already has, get the same filter.
    bool load()
    {
        return ok() && seccomp_attr_set(m_context, SCMP_FLTATR_CTL_TSYNC, 1) == 0 && seccomp_load(m_context) == 0;
    }

private:
    scmp_filter_ctx m_context;
    bool m_ok = true;
};

} // namespace

bool confineHelperProcess()
{
    // Without it an unprivileged process may not install a filter; it also keeps any
    // program it could still start from gaining rights.
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return false;
    const scmp_datum_t self = scmp_datum_t(getpid());
    Filter filter;
    for (const int call : kAllowed)
        filter.allow(call);

    // Signals to itself only: raise() and a crash's handler end the process by its own signal.
    filter.allowWhen(SCMP_SYS(kill), SCMP_A0(SCMP_CMP_EQ, self));
    filter.allowWhen(SCMP_SYS(tgkill), SCMP_A0(SCMP_CMP_EQ, self));
    // Its own limits: any may be read, only the CPU time one moved (the checker moves it
    // before each script); the address-space ceiling stays where the editor put it.
    for (const scmp_datum_t who : {scmp_datum_t(0), self}) {
        filter.allowWhen(SCMP_SYS(prlimit64), SCMP_A0(SCMP_CMP_EQ, who), SCMP_A2(SCMP_CMP_EQ, 0));
        filter.allowWhen(SCMP_SYS(prlimit64), SCMP_A0(SCMP_CMP_EQ, who), SCMP_A1(SCMP_CMP_EQ, RLIMIT_CPU));
        filter.allowWhen(SCMP_SYS(getpriority), SCMP_A0(SCMP_CMP_EQ, PRIO_PROCESS), SCMP_A1(SCMP_CMP_EQ, who));
        filter.allowWhen(SCMP_SYS(setpriority), SCMP_A0(SCMP_CMP_EQ, PRIO_PROCESS), SCMP_A1(SCMP_CMP_EQ, who));
    }
    // Threads, never processes. clone3 keeps its flags behind a pointer a filter cannot
    // read: "not there" makes the C library fall back to clone, whose flags it can.
    filter.allowWhen(SCMP_SYS(clone), SCMP_A0(SCMP_CMP_MASKED_EQ, CLONE_THREAD, CLONE_THREAD));
    filter.rule(SCMP_ACT_ERRNO(ENOSYS), SCMP_SYS(clone3));
    return filter.load();
}
