/* Preloaded into the checker by the crash test. Lua reads a string's number with
 * strtod, so a script that asks tonumber("checker: killed") ends its checker at
 * once by SIGKILL, as the system's memory killer does, with whatever answers it
 * held; tonumber("checker: garbage") first writes bytes that are no answer to its
 * channel, as a checker whose memory a script damaged. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static double (*real_strtod)(const char *, char **);

__attribute__((constructor)) static void prepare(void)
{
    real_strtod = (double (*)(const char *, char **))dlsym(RTLD_NEXT, "strtod");
}

double strtod(const char *text, char **end)
{
    if (strcmp(text, "checker: garbage") == 0) {
        static const char garbage[] = "GWK3\0\0\0\4\xde\xad\xbe\xef";
        if (write(1, garbage, sizeof garbage - 1) < 0)
            _exit(1);
    }
    if (strcmp(text, "checker: killed") == 0 || strcmp(text, "checker: garbage") == 0)
        kill(getpid(), SIGKILL);
    return real_strtod(text, end);
}
