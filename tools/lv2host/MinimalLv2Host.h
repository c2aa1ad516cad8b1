/*
 * Loads a bundle through lilv and runs instances of a plug-in from it in two stages. One object
 * owns the lilv world, finds the plug-in and builds the feature list; a second kind, made from it,
 * instantiates, connects and activates. Audio then moves by filling the input buffers and calling
 * run, which leaves its results in the output buffers. Features and options are handed over by
 * address, so the host object has to outlive its instances. Callers test the plug-in pointer
 * before making an instance, and the instance pointer before running it.
 */
#pragma once

// The least an LV2 host does, on the system's lilv and nothing of JUCE: load one bundle,
// instantiate the plug-in with a URID map, options and a bounded block length, connect
// every port to storage of its own at its default value, and run it.
#include "KeepLibraryLoaded.h"
#include "UridTable.h"

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/options/options.h>
#include <lv2/urid/urid.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace dazeduv::lv2host
{
    /** The world with the one bundle, the plug-in and the features every instance gets. */
    struct Host
    {
        Host (std::string bundlePath, const char* pluginUri, double rate, uint32_t blockSize)
            : sampleRate (rate), maxBlock (static_cast<int32_t> (blockSize)), minBlock (static_cast<int32_t> (blockSize))
        {
            // lilv expects a bundle's URI to end in a slash, so "a.lv2" becomes "a.lv2/".
            if (! bundlePath.empty() && bundlePath.back() != '/')
                bundlePath += '/';

            auto* bundle = lilv_new_file_uri (world, nullptr, bundlePath.c_str());
            lilv_world_load_bundle (world, bundle);
            lilv_node_free (bundle);

            auto* uri = lilv_new_uri (world, pluginUri);
            // Null when the world holds no plug-in of that URI. Otherwise the world owns the
            // result, so only the lookup node is freed.
            plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uri);
            lilv_node_free (uri);
            keepLibraryLoaded (plugin);

            const auto intType = map.map (map.handle, LV2_ATOM__Int);
            // Both lengths are the same because run passes exactly one full block. The entries
            // point at the members themselves, and the one with key 0 and a null value ends the
            // array.
            options = { { LV2_OPTIONS_INSTANCE, 0, map.map (map.handle, LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), intType, &maxBlock },
                        { LV2_OPTIONS_INSTANCE, 0, map.map (map.handle, LV2_BUF_SIZE__minBlockLength), sizeof (int32_t), intType, &minBlock },
                        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr } };
            // Taken once the vector is filled, since growing it later could move the data.
            optionsFeature.data = options.data();
            features = { &mapFeature, &boundedFeature, &optionsFeature, nullptr };
        }

        ~Host() { lilv_world_free (world); }

        // A copy would point into the first object and free the same world twice.
        Host (const Host&) = delete;
        Host& operator= (const Host&) = delete;

        double sampleRate;
        LilvWorld* world = lilv_world_new();
        const LilvPlugin* plugin = nullptr;
        UridTable table;
        LV2_URID_Map map { &table, UridTable::map };
        int32_t maxBlock, minBlock;
        std::vector<LV2_Options_Option> options;
        LV2_Feature mapFeature { LV2_URID__map, &map };
        LV2_Feature boundedFeature { LV2_BUF_SIZE__boundedBlockLength, nullptr };
        LV2_Feature optionsFeature { LV2_OPTIONS__options, nullptr };
        std::vector<const LV2_Feature*> features;
    };

    /** One instance, activated, its ports connected to buffers of its own at their defaults. */
    struct Instance
    {
        explicit Instance (Host& host)
        {
            const auto numPorts = lilv_plugin_get_num_ports (host.plugin);
            const auto blockSize = static_cast<size_t> (host.maxBlock);
            // The plug-in keeps the addresses it is connected to, so neither this vector nor the
            // audio buffers may be resized after the port loop.
            values.assign (numPorts, 0.0f);
            std::vector<float> defaults (numPorts, 0.0f);
            lilv_plugin_get_port_ranges_float (host.plugin, nullptr, nullptr, defaults.data());
            instance = lilv_plugin_instantiate (host.plugin, host.sampleRate, host.features.data());

            if (instance == nullptr)
                return;

            audio.assign (numPorts, std::vector<float> (blockSize, 0.0f));
            auto* audioClass = lilv_new_uri (host.world, LV2_CORE__AudioPort);
            auto* controlClass = lilv_new_uri (host.world, LV2_CORE__ControlPort);
            auto* inputClass = lilv_new_uri (host.world, LV2_CORE__InputPort);

            for (uint32_t i = 0; i < numPorts; ++i)
            {
                const auto* port = lilv_plugin_get_port_by_index (host.plugin, i);

                if (lilv_port_is_a (host.plugin, port, audioClass))
                {
                    (lilv_port_is_a (host.plugin, port, inputClass) ? inputs : outputs).push_back (i);
                    lilv_instance_connect_port (instance, i, audio[i].data());
                }
                else if (lilv_port_is_a (host.plugin, port, controlClass))
                {
                    // lilv reports a missing default as NaN; such a port starts at 0.
                    values[i] = std::isnan (defaults[i]) ? 0.0f : defaults[i];
                    lilv_instance_connect_port (instance, i, &values[i]);
                }
            }

            lilv_node_free (audioClass);
            lilv_node_free (controlClass);
            lilv_node_free (inputClass);
            lilv_instance_activate (instance);
        }

        ~Instance()
        {
            if (instance != nullptr)
            {
                lilv_instance_deactivate (instance);
                lilv_instance_free (instance);
            }
        }

        Instance (const Instance&) = delete;
        Instance& operator= (const Instance&) = delete;

        /** Fills the inputs from the signal at an offset (each channel at another), or with silence. */
        void feed (const std::vector<float>& signal, size_t offset, bool playing)
        {
            for (size_t k = 0; k < inputs.size(); ++k)
            {
                auto& buffer = audio[inputs[k]];

                // The signal must be longer than a block, and the modulus keeps the copy inside
                // it. With 65536 samples and blocks of 256, offset 65000 on the second input gives
                // 72919 % 65280 = 7639 as the start.
                if (playing)
                    std::copy_n (signal.begin() + static_cast<long> ((offset + k * 7919) % (signal.size() - buffer.size())),
                                 buffer.size(), buffer.begin());
                else
                    std::fill (buffer.begin(), buffer.end(), 0.0f);
            }
        }

        void run() { lilv_instance_run (instance, static_cast<uint32_t> (audio.empty() ? 0 : audio.front().size())); }

        LilvInstance* instance = nullptr;
        std::vector<float> values;
        // Control ports get a buffer too, so a port's index selects its buffer directly.
        std::vector<std::vector<float>> audio;
        std::vector<uint32_t> inputs, outputs;
    };
}
