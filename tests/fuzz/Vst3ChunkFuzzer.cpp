// The component chunk a VST3 host hands back, through the built bundle as a host loads
// it: the bytes are the chunk's payload, which the bundle's own reader takes first.
#include "../TestPaths.h"

#include <PluginLoader.h>

#include <cmath>

namespace
{
    // Aborting is what makes the fuzzer keep the input; the line on stderr names the rule that
    // broke.
    [[noreturn]] void fail (const char* what)
    {
        std::fprintf (stderr, "fuzz check failed: %s\n", what);
        std::abort();
    }

    struct HostedBundle
    {
        HostedBundle()
        {
            home = juce::File::createTempFile ("dazeduv-fuzz-home");
            home.createDirectory();
            ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
            // Loading waits until HOME is set, so a home folder looked up by the bundle is already
            // the temporary one.
            plugin = dazeduv::host::loadPluginOrThrow (TestPaths::builtBundle());
            plugin->prepareToPlay (48000.0, 256);
        }

        ~HostedBundle()
        {
            // The plugin goes before its home folder, so nothing it does while closing finds the
            // folder gone.
            plugin.reset();
            home.deleteRecursively();
        }

        // Members are destroyed in reverse order, so JUCE stays initialised until the plugin is
        // gone.
        juce::ScopedJuceInitialiser_GUI framework;
        juce::File home;
        std::unique_ptr<juce::AudioPluginInstance> plugin;
        juce::AudioBuffer<float> buffer { 2, 256 };
    };
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    // Built at the first input and kept for the whole run, so each input meets the state the
    // earlier ones left.
    static HostedBundle hosted;
    auto& plugin = *hosted.plugin;

    // JUCE's VST3 hosting reads its own XML wrapper, with the component state as base64 under
    // IComponent. Wrapping the raw bytes takes them through that layer to the bundle.
    juce::XmlElement state ("VST3PluginState");
    state.createNewChildElement ("IComponent")->addTextElement (juce::MemoryBlock (data, size).toBase64Encoding());
    juce::MemoryBlock chunk;
    juce::AudioProcessor::copyXmlToBinary (state, chunk);
    plugin.setStateInformation (chunk.getData(), static_cast<int> (chunk.getSize()));

    for (auto* parameter : plugin.getParameters())
    {
        const auto value = parameter->getValue();

        if (! (std::isfinite (value) && value >= 0.0f && value <= 1.0f))
            fail ("every parameter is inside its range");
    }

    // A single full-scale impulse on channel 0, with silence elsewhere, drives the restored state
    // for one block.
    juce::MidiBuffer midi;
    hosted.buffer.clear();
    hosted.buffer.setSample (0, 0, 1.0f);
    plugin.processBlock (hosted.buffer, midi);

    for (int channel = 0; channel < hosted.buffer.getNumChannels(); ++channel)
        for (int i = 0; i < hosted.buffer.getNumSamples(); ++i)
            if (! std::isfinite (hosted.buffer.getSample (channel, i)))
                fail ("the audio is finite");

    return 0;
}
