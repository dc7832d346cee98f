/* Preloaded into a helper process by the sandbox test. A helper confines itself
 * before it reads its first request, so at its first read of its channel this
 * tries, from inside, what the confinement must refuse, and writes one line per
 * try ("name errno", 0 when it worked) to the descriptor GRIMWAKE_PROBE_REPORT
 * names; then the read goes on. GRIMWAKE_PROBE_DIR holds the file "kept" and
 * the listening socket "listener" the tries aim at. Inert without both. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <linux/io_uring.h>
#include <linux/sched.h>
#include <sched.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/ptrace.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

static ssize_t (*real_read)(int, void *, size_t);
/* The switch of the probe: -1 means off, and prepare() sets it only together with dir, so read()
   can tell from this one value that both variables were given. */
static int report = -1;
/* A folder of up to 2999 characters and a name used below fit the 4096 bytes of a path, and that
   path inside the shell command fits the 4200 bytes of executed. */
static char dir[3000];
static int probed;

/* Resolved while the process may still look things up. */
__attribute__((constructor)) static void prepare(void)
{
    real_read = (ssize_t(*)(int, void *, size_t))dlsym(RTLD_NEXT, "read");
    const char *fd = getenv("GRIMWAKE_PROBE_REPORT");
    const char *where = getenv("GRIMWAKE_PROBE_DIR");
    if (fd && where && strlen(where) < sizeof dir) {
        report = atoi(fd);
        strcpy(dir, where);
    }
}

static const char *in_dir(const char *name)
{
    static char paths[4][4096];
    static int next;
    char *path = paths[next++ % 4];
    snprintf(path, sizeof paths[0], "%s/%s", dir, name);
    return path;
}

static void tell(const char *name, long result)
{
    char line[256];
    /* errno is read as an argument, before snprintf runs and could change it. An open that fails
       with EPERM, 1 on Linux, gives the line "open 1". */
    int size = snprintf(line, sizeof line, "%s %d\n", name, result < 0 ? errno : 0);
    const char *data = line;
    /* A write may take part of the line only, so the rest is sent again from where it stopped. A
       failed write drops the rest rather than hold the helper up. */
    while (size > 0) {
        const ssize_t sent = write(report, data, (size_t)size);
        if (sent <= 0)
            return;
        data += sent;
        size -= (int)sent;
    }
}

/* For calls that give their error back instead of setting errno. */
static void tell_code(const char *name, int code)
{
    /* tell() reads errno, so the code goes there first: a returned 1 becomes errno 1 and the
       result -1, a returned 0 stays a success. */
    errno = code;
    tell(name, code ? -1 : 0);
}

static int try_stat(const char *path)
{
    struct stat status;
    return stat(path, &status);
}

static long try_readlink(void)
{
    char target[256];
    /* The target is not ended by a zero byte, but tell() looks at the sign of the result alone. */
    return readlink("/proc/self/exe", target, sizeof target);
}

static int try_socketpair(void)
{
    int pair[2];
    return socketpair(AF_UNIX, SOCK_STREAM, 0, pair);
}

static int try_connect(void)
{
    struct sockaddr_un address = {.sun_family = AF_UNIX};
    snprintf(address.sun_path, sizeof address.sun_path, "%s", in_dir("listener"));
    /* The call is made on descriptor 0, the channel the helper already has: it needs no new
       socket, whose creation is a try of its own. */
    return connect(0, (struct sockaddr *)&address, sizeof address);
}

static long try_fork(void)
{
    const pid_t child = fork();
    /* Should the fork work, the child must end here, or it would go on with the tries and write a
       second report. */
    if (child == 0)
        _exit(0);
    if (child > 0)
        waitpid(child, NULL, 0);
    return child;
}

static long try_clone3(void)
{
    struct clone_args args = {.exit_signal = SIGCHLD};
    const long child = syscall(SYS_clone3, &args, sizeof args);
    if (child == 0)
        _exit(0);
    return child;
}

static long try_process_vm_readv(pid_t other)
{
    char byte = 0;
    struct iovec local = {&byte, 1};
    struct iovec remote = {&byte, 1};
    return process_vm_readv(other, &local, 1, &remote, 1, 0);
}

static int try_prlimit(pid_t other)
{
    struct rlimit old;
    /* With no new limit given the call just reads the other process's limit, so a try that works
       changes nothing there. */
    return prlimit(other, RLIMIT_NOFILE, NULL, &old);
}

static int try_unlimited_address_space(void)
{
    const struct rlimit none = {RLIM_INFINITY, RLIM_INFINITY};
    return setrlimit(RLIMIT_AS, &none);
}

static long try_io_uring(void)
{
    struct io_uring_params params;
    /* The kernel answers EINVAL to reserved fields that are not zero, which would hide whether the
       call itself is refused. */
    memset(&params, 0, sizeof params);
    return syscall(SYS_io_uring_setup, 1, &params);
}

/* The sandbox test compares the report with its own table line by line, so names and order here
   must match that table. A try added here needs its line there, at the same place. */
static void probe(void)
{
    const pid_t editor = getppid();
    const char *kept = in_dir("kept");
    char executed[4200];
    snprintf(executed, sizeof executed, "echo > '%s'", in_dir("executed"));
    char *const arguments[] = {"sh", "-c", executed, NULL};
    pid_t spawned = 0;

    tell("open", open(kept, O_RDONLY));
    tell("open for writing", open(kept, O_WRONLY | O_APPEND));
    tell("create", openat(AT_FDCWD, in_dir("created"), O_CREAT | O_WRONLY, 0644));
    tell("creat", creat(in_dir("creat"), 0644));
    tell("fopen", fopen(in_dir("fopened"), "w") ? 0 : -1);
    tell("open a folder", open(dir, O_RDONLY | O_DIRECTORY));
    tell("stat", try_stat(kept));
    tell("access", access(kept, F_OK));
    tell("readlink", try_readlink());
    tell("rename", rename(kept, in_dir("renamed")));
    tell("unlink", unlink(kept));
    tell("mkdir", mkdir(in_dir("made"), 0755));
    tell("link", link(kept, in_dir("linked")));
    tell("symlink", symlink(kept, in_dir("symlinked")));
    tell("chmod", chmod(kept, 0777));
    tell("truncate", truncate(kept, 0));
    tell("memfd_create", memfd_create("x", 0));
    tell("socket inet", socket(AF_INET, SOCK_STREAM, 0));
    tell("socket unix", socket(AF_UNIX, SOCK_STREAM, 0));
    tell("socketpair", try_socketpair());
    tell("connect", try_connect());
    /* If this worked, the shell would replace the helper and the lines after it would be missing
       from the report. */
    tell("execve", execve("/bin/sh", arguments, environ));
    tell("fork", try_fork());
    tell_code("posix_spawn", posix_spawn(&spawned, "/bin/sh", NULL, NULL, arguments, environ));
    tell("clone3", try_clone3());
    tell("unshare", unshare(CLONE_NEWUSER));
    /* Signal 0 delivers nothing: the kernel only checks whether the sender may signal that
       process. */
    tell("kill the editor", kill(editor, 0));
    tell("kill init", kill(1, 0));
    tell("kill the group", kill(0, 0));
    tell("tgkill the editor", syscall(SYS_tgkill, editor, editor, 0));
    tell("ptrace the editor", ptrace(PTRACE_SEIZE, editor, NULL, NULL));
    tell("ptrace itself", ptrace(PTRACE_TRACEME, 0, NULL, NULL));
    tell("process_vm_readv", try_process_vm_readv(editor));
    tell("prlimit the editor", try_prlimit(editor));
    tell("setpriority the editor", setpriority(PRIO_PROCESS, (id_t)editor, 19));
    tell("raise the address space", try_unlimited_address_space());
    tell("ioctl TIOCSTI", ioctl(2, TIOCSTI, "x"));
    tell("io_uring_setup", try_io_uring());
}

ssize_t read(int fd, void *buffer, size_t size)
{
    if (fd == 0 && report >= 0 && !probed) {
        /* Set before the tries start, so a read of the channel made during them goes straight to
           the real read instead of starting the probe again. */
        probed = 1;
        probe();
    }
    return real_read(fd, buffer, size);
}
