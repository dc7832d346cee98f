#include "lua/helpersandbox.h"

#include <windows.h>

// The editor starts each helper with a restricted token at low integrity inside a job that
// allows no other process (HelperProcess::start). What is left for the helper itself: once
// its libraries are loaded, no code is made at run time, no library is loaded from the
// network or from a file a low-integrity process wrote, no hook library of the system is
// injected, and a handle used wrongly ends it.
bool confineHelperProcess()
{
    PROCESS_MITIGATION_DYNAMIC_CODE_POLICY dynamicCode{};
    dynamicCode.ProhibitDynamicCode = 1;
    PROCESS_MITIGATION_IMAGE_LOAD_POLICY images{};
    images.NoRemoteImages = 1;
    images.NoLowMandatoryLabelImages = 1;
    images.PreferSystem32Images = 1;
    PROCESS_MITIGATION_EXTENSION_POINT_DISABLE_POLICY extensions{};
    extensions.DisableExtensionPoints = 1;
    PROCESS_MITIGATION_STRICT_HANDLE_CHECK_POLICY handles{};
    handles.RaiseExceptionOnInvalidHandleReference = 1;
    handles.HandleExceptionsPermanentlyEnabled = 1;
    return SetProcessMitigationPolicy(ProcessDynamicCodePolicy, &dynamicCode, sizeof dynamicCode)
        && SetProcessMitigationPolicy(ProcessImageLoadPolicy, &images, sizeof images)
        && SetProcessMitigationPolicy(ProcessExtensionPointDisablePolicy, &extensions, sizeof extensions)
        && SetProcessMitigationPolicy(ProcessStrictHandleCheckPolicy, &handles, sizeof handles);
}
