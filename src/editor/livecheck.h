#pragma once

// How long after typing stops a text is checked, in the editor and in the language server alike.
inline constexpr int LiveCheckDelayMs = 500;
