#pragma once

#include <cstddef>

// The language server's standard streams and its client's life, as the operating system
// gives them. Kept free of Qt so the same interface builds for both platforms the game runs on.

// From here on the standard output carries the protocol alone: anything else that writes to it
// (a library's notice) goes to standard error instead. Standard input and the protocol's output
// become raw bytes. False when the output cannot be kept apart.
bool takeProtocolStreams();

// Writes every byte to the protocol's output; false when the client no longer reads it.
bool writeProtocolOutput(const char *data, std::size_t size);

// Waits for what standard input has and reads it, up to size bytes; 0 at its end (or on an
// error that ends it). Blocks the calling thread.
std::size_t readStandardInput(char *buffer, std::size_t size);

// Whether a process of this id runs now, as far as this process can tell.
bool processRuns(long long pid);

// Blocks the calling thread until the process ends (where the system cannot wait for a
// process as such, it looks once a second).
void waitForProcessEnd(long long pid);
