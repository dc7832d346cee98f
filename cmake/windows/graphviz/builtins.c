/* The plugins linked into this library, offered by gvContext() as Graphviz's static
   builds of dot offer theirs. */
#include "gvc.h"
#include "gvplugin.h"

extern gvplugin_library_t gvplugin_dot_layout_LTX_library;
extern gvplugin_library_t gvplugin_core_LTX_library;

static const lt_symlist_t builtins[] = {
    {"gvplugin_dot_layout_LTX_library", &gvplugin_dot_layout_LTX_library},
    {"gvplugin_core_LTX_library", &gvplugin_core_LTX_library},
    {0, 0},
};

GVC_t *gvContext(void)
{
    return gvContextPlugins(builtins, 0);
}
