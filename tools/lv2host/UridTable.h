/*
 * Numbers URIs by their place in a list, plus one: the first gets 1, a repeated one gets its
 * earlier number back, and 0 is never handed out because LV2 reserves it.
 */
#pragma once

#include <lv2/urid/urid.h>

#include <string>
#include <vector>

namespace dazeduv::lv2host
{
    /** The URID map and unmap a host hands its plug-ins: every URI gets the next number. */
    struct UridTable
    {
        std::vector<std::string> uris;

        static LV2_URID map (LV2_URID_Map_Handle handle, const char* uri)
        {
            auto& table = *static_cast<UridTable*> (handle);

            for (size_t i = 0; i < table.uris.size(); ++i)
                if (table.uris[i] == uri)
                    return static_cast<LV2_URID> (i + 1);

            table.uris.emplace_back (uri);
            return static_cast<LV2_URID> (table.uris.size());
        }

        static const char* unmap (LV2_URID_Unmap_Handle handle, LV2_URID urid)
        {
            auto& table = *static_cast<UridTable*> (handle);
            /* The range test comes first, so 0 or a number not yet given out yields null. */
            return urid >= 1 && urid <= table.uris.size() ? table.uris[urid - 1].c_str() : nullptr;
        }
    };
}
