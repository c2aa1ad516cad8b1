#include "PluginLoader.h"

#include "HostError.h"

namespace dazeduv::host
{
    std::unique_ptr<juce::AudioPluginInstance> loadPlugin (const juce::File& bundle, juce::String& error)
    {
        JUCE_ASSERT_MESSAGE_THREAD

        const auto path = bundle.getFullPathName();

        if (! bundle.exists())
        {
            error = "plug-in bundle not found: " + path;
            return nullptr;
        }

        if (! bundle.hasFileExtension (".vst3"))
        {
            error = "not a VST3 bundle (no .vst3 extension): " + path;
            return nullptr;
        }

        juce::VST3PluginFormat format;
        juce::OwnedArray<juce::PluginDescription> descriptions;
        format.findAllTypesForFile (descriptions, path);

        if (descriptions.isEmpty())
        {
            error = "no VST3 plug-in could be loaded from " + path;
            return nullptr;
        }

        if (descriptions.size() > 1)
        {
            error = path + " holds " + juce::String (descriptions.size()) + " plug-ins; expected exactly one";
            return nullptr;
        }

        // The rate and block size only seed the instance; every render prepares it again.
        juce::String formatError;
        auto instance = format.createInstanceFromDescription (*descriptions.getFirst(), 48000.0, 512, formatError);

        if (instance == nullptr)
        {
            error = "could not create the plug-in in " + path + (formatError.isEmpty() ? juce::String() : ": " + formatError);
            return nullptr;
        }

        error.clear();
        return instance;
    }

    std::unique_ptr<juce::AudioPluginInstance> loadPluginOrThrow (const juce::File& bundle)
    {
        juce::String error;
        auto instance = loadPlugin (bundle, error);

        if (instance == nullptr)
            throw HostError (error.toStdString());

        return instance;
    }
}
