#pragma once

#include <cstddef>

// The Windows calls behind writeFileBytes. Free of Qt, so the MinGW check compiles it without
// the toolkit.

// Replaces the file at path (a full path, "\" or "/" between its parts) with the bytes, whole or
// not at all: they go into a new file beside it and are flushed to the disk; only then does that
// file take the old one's place, with ReplaceFileW (the old one's attributes and access rights
// carry over) or, for a file that is not there yet, MoveFileExW. On any failure the old file is
// there, whole, under its name, and the new one is gone. Returns 0 or the system's error code.
unsigned long replaceFileWhole(const wchar_t *path, const char *data, std::size_t size);
