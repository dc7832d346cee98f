/* Graphviz reads the size of SVG images placed in nodes with POSIX regular expressions,
   which MinGW lacks. The editor's graphs have no images: here no pattern compiles, so such
   an image would get no size, and nothing else changes. */
#ifndef GRIMWAKE_GRAPHVIZ_REGEX_H
#define GRIMWAKE_GRAPHVIZ_REGEX_H

#include <stddef.h>

typedef struct {
    size_t re_nsub;
} regex_t;
typedef long regoff_t;
typedef struct {
    regoff_t rm_so;
    regoff_t rm_eo;
} regmatch_t;

#define REG_EXTENDED 1
#define REG_NOSUB 4
#define REG_NOMATCH 1

static inline int regcomp(regex_t *re, const char *pattern, int flags)
{
    (void)pattern;
    (void)flags;
    re->re_nsub = 0;
    return REG_NOMATCH;
}

static inline int regexec(const regex_t *re, const char *text, size_t count, regmatch_t *matches, int flags)
{
    (void)re;
    (void)text;
    (void)count;
    (void)matches;
    (void)flags;
    return REG_NOMATCH;
}

static inline void regfree(regex_t *re)
{
    (void)re;
}

#endif
