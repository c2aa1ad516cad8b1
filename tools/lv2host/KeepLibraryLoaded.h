#pragma once

#include <lilv/lilv.h>

#include <dlfcn.h>

namespace dazeduv::lv2host
{
    /** Keeps the plug-in's library, and the libraries it brought in, loaded until the
        process ends, as hosts keep a plug-in they have scanned. Memory those libraries
        hold for the life of the process (FFTW's planner, say) then still belongs to them
        when the leak checker looks at exit, instead of being orphaned by an unload. */
    inline void keepLibraryLoaded (const LilvPlugin* plugin)
    {
        if (plugin == nullptr)
            return;

        if (auto* path = lilv_file_uri_parse (lilv_node_as_uri (lilv_plugin_get_library_uri (plugin)), nullptr))
        {
            dlopen (path, RTLD_NOW | RTLD_NODELETE);
            lilv_free (path);
        }
    }
}
