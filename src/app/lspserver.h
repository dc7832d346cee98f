#pragma once

// The language server of `grimwake-editor --lsp`: the campaign's checks, the fields' help, the
// next missions and the script's outline for any editor that speaks the Language Server
// Protocol, over standard input and output. Needs a QCoreApplication and no display. Runs until
// the client says exit, its input ends or the client process ends; the exit status.
int runLanguageServer();
