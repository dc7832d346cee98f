#include "app/console.h"

QStringList commandLineArguments(int argc, char *argv[])
{
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

// A terminal shows the bytes as they come, in the user's encoding.
Utf8Console::Utf8Console() = default;
Utf8Console::~Utf8Console() = default;

void releaseOwnConsole() {}
