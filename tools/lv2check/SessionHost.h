/*
 * Loads a bundle's single plug-in through lilv and runs instances of it offline, with port values,
 * audio and state held in plain vectors a check can compare. loadTheOnePlugin has to succeed
 * before an Instance is made, since the constructor reads the plugin and features it puts in Host.
 * The caller then sets or restores values, activates the instance itself, and only then calls
 * silence or render. Instances keep a reference to their Host, so it must outlive them.
 */
#pragma once

// A host on the system's lilv, nothing of JUCE, that keeps sessions as LV2 hosts do: one
// bundle, every port of an instance connected to storage of its own at its default, the
// plug-in's state saved (with the port values) and restored into new instances.
#include <KeepLibraryLoaded.h>
#include <UridTable.h>

#include <lilv/lilv.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace dazeduv::lv2check
{
    using dazeduv::lv2host::UridTable;

    constexpr double sampleRate = 48000.0;
    // Used three ways that must agree: the length of each audio buffer, the frames of each run,
    // and the maximum block length announced to the plug-in.
    constexpr int32_t blockSize = 256;

    // Its members point at one another (map at table, mapFeature at map, optionsFeature at the
    // options' storage), so a copied or moved Host would still point into the old one.
    struct Host
    {
        LilvWorld* world = lilv_world_new();
        const LilvPlugin* plugin = nullptr;
        UridTable table;
        LV2_URID_Map map { &table, UridTable::map };
        LV2_URID_Unmap unmap { &table, UridTable::unmap };
        int32_t maxBlock = blockSize;
        std::vector<LV2_Options_Option> options;
        LV2_Feature mapFeature { LV2_URID__map, &map };
        LV2_Feature unmapFeature { LV2_URID__unmap, &unmap };
        LV2_Feature boundedFeature { LV2_BUF_SIZE__boundedBlockLength, nullptr };
        LV2_Feature optionsFeature { LV2_OPTIONS__options, nullptr };
        std::vector<const LV2_Feature*> features;

        ~Host() { lilv_world_free (world); }
    };

    /** One instance with every port it has connected to storage of its own. */
    struct Instance
    {
        Instance (Host& hostIn) : host (hostIn)
        {
            const auto numPorts = lilv_plugin_get_num_ports (host.plugin);
            // Sized once and never resized: control ports are connected to the addresses of these
            // elements, and a reallocation would leave the plug-in with dangling pointers.
            values.assign (numPorts, 0.0f);
            std::vector<float> defaults (numPorts, 0.0f);
            lilv_plugin_get_port_ranges_float (host.plugin, nullptr, nullptr, defaults.data());

            instance = lilv_plugin_instantiate (host.plugin, sampleRate, host.features.data());

            // Leaves the symbols and port lists empty, so callers test instance before using the
            // object.
            if (instance == nullptr)
                return;

            audio.assign (numPorts, std::vector<float> (blockSize, 0.0f));
            auto* audioClass = lilv_new_uri (host.world, LV2_CORE__AudioPort);
            auto* controlClass = lilv_new_uri (host.world, LV2_CORE__ControlPort);
            auto* inputClass = lilv_new_uri (host.world, LV2_CORE__InputPort);

            for (uint32_t i = 0; i < numPorts; ++i)
            {
                const auto* port = lilv_plugin_get_port_by_index (host.plugin, i);
                const auto* symbol = lilv_node_as_string (lilv_port_get_symbol (host.plugin, port));

                if (lilv_port_is_a (host.plugin, port, audioClass))
                {
                    (lilv_port_is_a (host.plugin, port, inputClass) ? audioIn : audioOut).push_back (i);
                    lilv_instance_connect_port (instance, i, audio[i].data());
                }
                else if (lilv_port_is_a (host.plugin, port, controlClass))
                {
                    // lilv reports NaN for a port that declares no default; such a port starts at
                    // 0.
                    values[i] = std::isnan (defaults[i]) ? 0.0f : defaults[i];
                    symbols[symbol] = i;

                    // Control outputs also get storage and a symbol, but stay out of this list,
                    // which names the ports whose values a check compares.
                    if (lilv_port_is_a (host.plugin, port, inputClass))
                        controlInputs.push_back (i);

                    lilv_instance_connect_port (instance, i, &values[i]);
                }
                // atom ports are optional and stay unconnected
            }

            lilv_node_free (audioClass);
            lilv_node_free (controlClass);
            lilv_node_free (inputClass);
        }

        ~Instance()
        {
            if (instance != nullptr)
            {
                lilv_instance_deactivate (instance);
                lilv_instance_free (instance);
            }
        }

        // Only writes the connected storage, so the plug-in sees the value at its next run.
        // Returns false for a symbol that is not a control port.
        bool set (const char* symbol, float value)
        {
            const auto found = symbols.find (symbol);

            if (found == symbols.end())
                return false;

            values[found->second] = value;
            return true;
        }

        /** Runs blocks of silence. */
        void silence (int blocks)
        {
            // Whatever the plug-in puts out here is left in the buffers and overwritten by the
            // next run.
            for (int b = 0; b < blocks; ++b)
            {
                for (auto port : audioIn)
                    std::fill (audio[port].begin(), audio[port].end(), 0.0f);

                lilv_instance_run (instance, blockSize);
            }
        }

        /** Renders the same pseudo-random stereo signal every time. */
        std::vector<float> render (int blocks)
        {
            std::vector<float> out;
            // Restarts with each call, so two instances asked for the same number of blocks get
            // identical input and their outputs can be compared sample by sample.
            uint32_t seed = 12345;

            for (int b = 0; b < blocks; ++b)
            {
                for (auto port : audioIn)
                    for (auto& sample : audio[port])
                    {
                        // The product wraps modulo 2^32 by design. The top 24 bits, which a float
                        // holds exactly, become a value from -0.3 up to just under 0.3. The seed
                        // runs on from port to port, so the channels differ.
                        seed = seed * 1664525u + 1013904223u;
                        sample = (static_cast<float> (seed >> 8) / 16777216.0f * 2.0f - 1.0f) * 0.3f;
                    }

                lilv_instance_run (instance, blockSize);

                // Not interleaved: each block adds 256 samples for each output port in turn, so
                // 400 blocks of a stereo plug-in give 204800 samples.
                for (auto port : audioOut)
                    out.insert (out.end(), audio[port].begin(), audio[port].end());
            }

            return out;
        }

        // lilv calls this while saving, with the Instance as self; null means there is no value
        // for that symbol.
        static const void* portValue (const char* symbol, void* self, uint32_t* size, uint32_t* type)
        {
            auto& me = *static_cast<Instance*> (self);
            const auto found = me.symbols.find (symbol);

            if (found == me.symbols.end())
                return nullptr;

            *size = sizeof (float);
            *type = me.host.map.map (me.host.map.handle, "http://lv2plug.in/ns/ext/atom#Float");
            return &me.values[found->second];
        }

        // The counterpart for restoring. Unknown symbols and values that are not the size of a
        // float are skipped, leaving the port as it was.
        static void setPortValue (const char* symbol, void* self, const void* value, uint32_t size, uint32_t)
        {
            auto& me = *static_cast<Instance*> (self);
            const auto found = me.symbols.find (symbol);

            if (found != me.symbols.end() && size == sizeof (float))
                std::memcpy (&me.values[found->second], value, sizeof (float));
        }

        // The caller owns the result and frees it with lilv_state_free; null means that saving
        // failed.
        LilvState* save()
        {
            return lilv_state_new_from_instance (host.plugin, instance, &host.map, nullptr, nullptr, nullptr, nullptr,
                                                 portValue, this, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE,
                                                 host.features.data());
        }

        // Writes the saved port values over the current ones as well as restoring the plug-in's
        // own state, so a control that should differ from the session has to be set afterwards.
        void restore (const LilvState* state)
        {
            lilv_state_restore (state, instance, setPortValue, this, 0, host.features.data());
        }

        Host& host;
        LilvInstance* instance = nullptr;
        std::vector<float> values;
        std::vector<std::vector<float>> audio;
        std::vector<uint32_t> audioIn, audioOut, controlInputs;
        std::map<std::string, uint32_t> symbols;
    };

    /** The world with the one plug-in the bundle holds, and the features every instance
        gets; null plugin when the bundle does not hold exactly one. */
    inline bool loadTheOnePlugin (Host& host, std::string bundlePath)
    {
        // An LV2 bundle URI names a directory and must end in a slash, so "Echo.lv2" becomes
        // "Echo.lv2/".
        if (bundlePath.empty() || bundlePath.back() != '/')
            bundlePath += '/';

        auto* bundleUri = lilv_new_file_uri (host.world, nullptr, bundlePath.c_str());
        lilv_world_load_specifications (host.world);
        lilv_world_load_bundle (host.world, bundleUri);
        lilv_node_free (bundleUri);

        const auto* plugins = lilv_world_get_all_plugins (host.world);

        if (lilv_plugins_size (plugins) != 1)
        {
            std::fprintf (stderr, "expected one plug-in in %s, found %u\n", bundlePath.c_str(), lilv_plugins_size (plugins));
            return false;
        }

        host.plugin = lilv_plugins_get (plugins, lilv_plugins_begin (plugins));
        dazeduv::lv2host::keepLibraryLoaded (host.plugin);
        // The option holds a pointer to host.maxBlock, not its value, and the zeroed entry marks
        // the end of the list.
        host.options = { { LV2_OPTIONS_INSTANCE, 0, UridTable::map (&host.table, LV2_BUF_SIZE__maxBlockLength),
                           sizeof (int32_t), UridTable::map (&host.table, "http://lv2plug.in/ns/ext/atom#Int"), &host.maxBlock },
                         { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr } };
        // Taken only after options is filled, because the assignment above may move its storage.
        host.optionsFeature.data = host.options.data();
        // LV2 feature lists end with a null pointer.
        host.features = { &host.mapFeature, &host.unmapFeature, &host.boundedFeature, &host.optionsFeature, nullptr };
        return true;
    }
}
