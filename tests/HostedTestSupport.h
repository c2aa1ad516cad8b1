#pragma once

#include "TestPaths.h"

#include <HostState.h>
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
