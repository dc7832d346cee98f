#pragma once

// The helper processes run outside code (mission scripts, Graphviz on a campaign's
// graph). Once one has loaded all it needs and before it reads its first request, it
// gives up every right but computing and talking on the descriptors it already holds,
// so code that takes it over can open no file, socket or program. Free of Qt: the
// same interface is built for both platforms the game runs on.

// What a helper ends with when the system would not confine it: it serves nothing.
constexpr int HelperUnconfinedExitCode = 125;

// Confines the calling process for the rest of its life; false when the system refused.
// A call refused afterwards fails with an error, as a call the system does not allow.
bool confineHelperProcess();
