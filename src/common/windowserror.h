#pragma once

// Windows' error codes (GetLastError) as the error numbers the rest of the program reports in
// Polish. Free of Qt: the Windows parts that use it are compile-checked without the toolkit.

// The error number nearest to a Windows error code; EIO for one that has none.
int errnoOfWindowsError(unsigned long error);
