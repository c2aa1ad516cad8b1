// A small LV2 host on the system's lilv, nothing of JUCE: it plays the plug-in with
// some controls moved, saves its state as an LV2 host saves a session, restores that
// state (also after a trip through its Turtle text) into new instances, and checks
// that they hold the same control values and render bit for bit the same.
//   dazeduv-lv2-state-check BUNDLE.lv2/
// Exit code 0 when every check holds; each failure is printed.
#include "SessionHost.h"

namespace
{
    using namespace dazeduv::lv2check;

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

    if (! loadTheOnePlugin (host, argv[1]))
        return 2;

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
