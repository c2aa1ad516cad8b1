// A small LV2 host on the system's lilv, nothing of JUCE: it plays the plug-in with
// some controls moved, saves its state as an LV2 host saves a session, restores that
// state (also after a trip through its Turtle text) into new instances, and checks
// that they hold the same control values and render bit for bit the same.
//   dazeduv-lv2-state-check BUNDLE.lv2/
// Exit code 0 when every check holds; each failure is printed.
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
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace
{
    using dazeduv::lv2host::UridTable;

    constexpr double sampleRate = 48000.0;
    constexpr int32_t blockSize = 256;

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
            values.assign (numPorts, 0.0f);
            std::vector<float> defaults (numPorts, 0.0f);
            lilv_plugin_get_port_ranges_float (host.plugin, nullptr, nullptr, defaults.data());

            instance = lilv_plugin_instantiate (host.plugin, sampleRate, host.features.data());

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
                    values[i] = std::isnan (defaults[i]) ? 0.0f : defaults[i];
                    symbols[symbol] = i;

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

        bool set (const char* symbol, float value)
        {
            const auto found = symbols.find (symbol);

            if (found == symbols.end())
                return false;

            values[found->second] = value;
            return true;
        }

        /** Renders the same pseudo-random stereo signal every time. */
        std::vector<float> render (int blocks)
        {
            std::vector<float> out;
            uint32_t seed = 12345;

            for (int b = 0; b < blocks; ++b)
            {
                for (auto port : audioIn)
                    for (auto& sample : audio[port])
                    {
                        seed = seed * 1664525u + 1013904223u;
                        sample = (static_cast<float> (seed >> 8) / 16777216.0f * 2.0f - 1.0f) * 0.3f;
                    }

                lilv_instance_run (instance, blockSize);

                for (auto port : audioOut)
                    out.insert (out.end(), audio[port].begin(), audio[port].end());
            }

            return out;
        }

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

        static void setPortValue (const char* symbol, void* self, const void* value, uint32_t size, uint32_t)
        {
            auto& me = *static_cast<Instance*> (self);
            const auto found = me.symbols.find (symbol);

            if (found != me.symbols.end() && size == sizeof (float))
                std::memcpy (&me.values[found->second], value, sizeof (float));
        }

        LilvState* save()
        {
            return lilv_state_new_from_instance (host.plugin, instance, &host.map, nullptr, nullptr, nullptr, nullptr,
                                                 portValue, this, LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE,
                                                 host.features.data());
        }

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

    int failures = 0;

    void check (bool condition, const std::string& what)
    {
        std::printf ("%s: %s\n", condition ? "ok  " : "FAIL", what.c_str());
        failures += condition ? 0 : 1;
    }

    std::string stateText (Host& host, const LilvState* state)
    {
        char* text = lilv_state_to_string (host.world, &host.map, &host.unmap, state, "urn:dazeduv:check", nullptr);
        std::string result = text != nullptr ? text : "";
        lilv_free (text);
        return result;
    }
}

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s BUNDLE.lv2/\n", argv[0]);
        return 2;
    }

    Host host;
    std::string bundlePath = argv[1];

    if (bundlePath.back() != '/')
        bundlePath += '/';

    auto* bundleUri = lilv_new_file_uri (host.world, nullptr, bundlePath.c_str());
    lilv_world_load_specifications (host.world);
    lilv_world_load_bundle (host.world, bundleUri);
    lilv_node_free (bundleUri);

    const auto* plugins = lilv_world_get_all_plugins (host.world);

    if (lilv_plugins_size (plugins) != 1)
    {
        std::fprintf (stderr, "expected one plug-in in %s, found %u\n", bundlePath.c_str(), lilv_plugins_size (plugins));
        return 2;
    }

    host.plugin = lilv_plugins_get (plugins, lilv_plugins_begin (plugins));
    dazeduv::lv2host::keepLibraryLoaded (host.plugin);
    host.options = { { LV2_OPTIONS_INSTANCE, 0, UridTable::map (&host.table, LV2_BUF_SIZE__maxBlockLength),
                       sizeof (int32_t), UridTable::map (&host.table, "http://lv2plug.in/ns/ext/atom#Int"), &host.maxBlock },
                     { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr } };
    host.optionsFeature.data = host.options.data();
    host.features = { &host.mapFeature, &host.unmapFeature, &host.boundedFeature, &host.optionsFeature, nullptr };

    const std::pair<const char*, float> moved[] { { "control_drive", 90.0f }, { "control_drive_type", 0.0f },
                                                  { "flavour_reverb_tail", 1.0f }, { "input_gain", 4.5f },
                                                  { "mix", 70.0f }, { "thicken_power", 0.0f }, { "flavour_delay_blend", 60.0f } };

    Instance original (host);
    check (original.instance != nullptr, "the plug-in instantiates");

    if (original.instance == nullptr)
        return 1;

    for (const auto& [symbol, value] : moved)
        check (original.set (symbol, value), std::string ("it has a control port \"") + symbol + "\"");

    lilv_instance_activate (original.instance);
    original.render (40);

    auto* saved = original.save();
    check (saved != nullptr, "its state saves");

    if (saved == nullptr)
        return 1;

    const auto savedText = stateText (host, saved);
    check (savedText.find ("StateString") != std::string::npos, "the saved state holds the plug-in's own state");

    Instance restored (host);
    restored.restore (saved);
    lilv_instance_activate (restored.instance);

    auto* reread = lilv_state_new_from_string (host.world, &host.map, savedText.c_str());
    check (reread != nullptr, "the saved Turtle text reads back");
    Instance fromText (host);

    if (reread != nullptr)
        fromText.restore (reread);

    lilv_instance_activate (fromText.instance);

    for (auto port : original.controlInputs)
    {
        const auto* symbol = lilv_node_as_string (lilv_port_get_symbol (host.plugin, lilv_plugin_get_port_by_index (host.plugin, port)));
        check (restored.values[port] == original.values[port] && fromText.values[port] == original.values[port],
               std::string ("control \"") + symbol + "\" restored as " + std::to_string (original.values[port]));
    }

    // the restored instances hold the same state as the one that saved it
    auto* savedAgain = restored.save();
    check (savedAgain != nullptr && stateText (host, savedAgain) == savedText, "the restored instance saves the same state again");

    const auto first = restored.render (400);
    const auto second = fromText.render (400);
    check (first == second, "both restored instances render bit for bit the same (" + std::to_string (first.size()) + " samples)");

    // and the sound is the moved settings', not the defaults'
    Instance fresh (host);
    lilv_instance_activate (fresh.instance);
    check (fresh.render (400) != first, "a fresh instance at the defaults sounds different");

    lilv_state_free (savedAgain);
    lilv_state_free (reread);
    lilv_state_free (saved);
    std::printf ("%d failure(s)\n", failures);
    return failures == 0 ? 0 : 1;
}
