#pragma once

#include <QStringList>

// The program's side of the console it was started from.

// The arguments after the program's name, as the user typed them, also where the system's
// narrow code page cannot hold them (Polish letters in a folder's name).
QStringList commandLineArguments(int argc, char *argv[]);

// While it lives, the console shows the UTF-8 the command line prints; the console is left as it
// was found afterwards.
class Utf8Console
{
public:
    Utf8Console();
    ~Utf8Console();
    Utf8Console(const Utf8Console &) = delete;
    Utf8Console &operator=(const Utf8Console &) = delete;

private:
    unsigned m_previousCodePage = 0;
};

// For the window: a console the system opened only for this program (started from the file
// manager) goes, so no empty console stands beside the window.
void releaseOwnConsole();
