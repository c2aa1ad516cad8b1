#pragma once

#include "TestPaths.h"

#include <HostState.h>
#include <ParameterIds.h>
#include <PluginLoader.h>
#include <PluginProcessor.h>

#include <gtest/gtest.h>

namespace hostedtest
{
    /** An instance of the bundle this build made, loaded as a host loads it. */
    inline std::unique_ptr<juce::AudioPluginInstance> load()
    {
        juce::String error;
        auto plugin = dazeduv::host::loadPlugin (TestPaths::builtBundle(), error);
        EXPECT_NE (plugin, nullptr) << error;
        return plugin;
    }

    /** JUCE's VST3 host passes a plug-in's restart request (a changed latency, which the
        plug-in sends from its own message thread) through the host's message loop, and
        one still waiting there when the instance is deleted reaches the deleted instance.
        Whoever deletes an instance whose delay may have changed runs the loop a moment
        first. */
    inline void deliverPendingHostMessages()
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (150);
    }

    /** An instance that hears the plug-in's last news before it goes. */
    struct Hosted
    {
        std::unique_ptr<juce::AudioPluginInstance> plugin;

        ~Hosted()
        {
            deliverPendingHostMessages();
            plugin.reset();
        }

        juce::AudioPluginInstance& operator*() const { return *plugin; }
        juce::AudioPluginInstance* operator->() const { return plugin.get(); }
    };

    /** The built bundle with some parameters set as their texts read; throws when the bundle
        cannot be loaded, so a render helper needs no null check. */
    inline std::unique_ptr<juce::AudioPluginInstance> loadWith (std::initializer_list<std::pair<const char*, const char*>> settings)
    {
        juce::String error;
        auto plugin = dazeduv::host::loadPlugin (TestPaths::builtBundle(), error);

        if (plugin == nullptr)
            throw std::runtime_error (error.toStdString());

        for (const auto& [id, text] : settings)
            dazeduv::host::setParameterFromText (*plugin, id, text);

        return plugin;
    }

    /** Metadata and state tree at the start of the plug-in's own chunk; what follows
        them is the VST3 wrapper's trailer. */
    struct Chunk
    {
        explicit Chunk (const juce::MemoryBlock& chunk)
        {
            size_t first = 0, second = 0;
            metadata = zavida::CompleteTreeReader::read (chunk.getData(), chunk.getSize(), first);
            state = zavida::CompleteTreeReader::read (static_cast<const char*> (chunk.getData()) + first, chunk.getSize() - first, second);
            trailer = juce::MemoryBlock (static_cast<const char*> (chunk.getData()) + first + second, chunk.getSize() - first - second);
        }

        juce::MemoryBlock withoutTrailer() const
        {
            juce::MemoryOutputStream out;
            metadata.writeToStream (out);
            state.writeToStream (out);
            return out.getMemoryBlock();
        }

        juce::ValueTree metadata, state;
        juce::MemoryBlock trailer;
    };

    inline juce::MemoryBlock hostStateOf (juce::AudioPluginInstance& plugin)
    {
        juce::MemoryBlock state;
        plugin.getStateInformation (state);
        return state;
    }

    inline void restore (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& hostState)
    {
        plugin.setStateInformation (hostState.getData(), static_cast<int> (hostState.getSize()));
    }

    /** The plug-in's own chunk of a hosted instance's state. */
    inline Chunk chunkOf (juce::AudioPluginInstance& plugin)
    {
        return Chunk (dazeduv::host::componentChunkOf (hostStateOf (plugin)));
    }
}
