#pragma once

#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

// A property of a reader that does not hold ends the run, so libFuzzer keeps the input.
#define FUZZ_CHECK(condition) ((condition) ? void() : fuzzPropertyFailed(#condition, __FILE__, __LINE__))

[[noreturn]] inline void fuzzPropertyFailed(const char *what, const char *file, int line)
{
    std::fprintf(stderr, "%s:%d: does not hold: %s\n", file, line, what);
    std::abort();
}

inline QByteArray fuzzBytes(const std::uint8_t *data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char *>(data), qsizetype(size));
}
