/* Preloaded into the fault tests: makes write(), fsync() or fdatasync() fail
 * for files under a folder, as a failing disk would, or the syncs slow, as a
 * slow disk would. Inert until the test sets GRIMWAKE_FAULT_DIR (the folder)
 * and either GRIMWAKE_FAULT_CALL ("write" or "fsync", which also covers
 * fdatasync) with GRIMWAKE_FAULT_ERRNO, or GRIMWAKE_FAULT_DELAY_MS. With
 * GRIMWAKE_FAULT_AFTER (a number of bytes) a failing write() lets each file have
 * its first bytes up to that many, as a disk that fills up part-way through: the
 * write that reaches the limit is cut short there, and the next one fails. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

int grimwake_fault_shim_loaded = 1;

static int under_fault_dir(int fd)
{
    const char *dir = getenv("GRIMWAKE_FAULT_DIR");
    if (!dir)
        return 0;
    char link[64];
    char path[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, path, sizeof path - 1);
    if (n <= 0)
        return 0;
    path[n] = '\0';
    return strncmp(path, dir, strlen(dir)) == 0;
}

static int failing(const char *call, int fd)
{
    const char *which = getenv("GRIMWAKE_FAULT_CALL");
    if (!which || strcmp(which, call) != 0 || !under_fault_dir(fd))
        return 0;
    const char *code = getenv("GRIMWAKE_FAULT_ERRNO");
    errno = code ? atoi(code) : EIO;
    return 1;
}

static void slowed(int fd)
{
    const char *delay = getenv("GRIMWAKE_FAULT_DELAY_MS");
    if (!delay || !under_fault_dir(fd))
        return;
    const long ms = atol(delay);
    struct timespec wait = {ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
}

ssize_t write(int fd, const void *buf, size_t count)
{
    static ssize_t (*real)(int, const void *, size_t);
    if (!real)
        real = (ssize_t(*)(int, const void *, size_t))dlsym(RTLD_NEXT, "write");
    if (failing("write", fd)) {
        const char *after = getenv("GRIMWAKE_FAULT_AFTER");
        const int code = errno;
        const off_t at = after ? lseek(fd, 0, SEEK_CUR) : -1;
        const long limit = after ? atol(after) : 0;
        if (at < 0 || at >= limit) {
            errno = code;
            return -1;
        }
        const size_t room = (size_t)(limit - at);
        return real(fd, buf, count < room ? count : room);
    }
    return real(fd, buf, count);
}

int fsync(int fd)
{
    static int (*real)(int);
    if (!real)
        real = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
    if (failing("fsync", fd))
        return -1;
    slowed(fd);
    return real(fd);
}

int fdatasync(int fd)
{
    static int (*real)(int);
    if (!real)
        real = (int (*)(int))dlsym(RTLD_NEXT, "fdatasync");
    if (failing("fsync", fd))
        return -1;
    slowed(fd);
    return real(fd);
}
