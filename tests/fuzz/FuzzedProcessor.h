#pragma once

#include <PluginProcessor.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

/** One processor for a whole fuzzing run, in a home folder of its own, with the checks
    that must hold after any input: a valid state tree, every parameter at a finite value
    inside its range, and finite audio out of the next blocks. A broken rule ends the
    process, which the fuzzer reports with the input that broke it. */
class FuzzedProcessor
{
public:
    static FuzzedProcessor& get()
    {
        static FuzzedProcessor instance;
        return instance;
    }

    zavida::ZavidaAudioProcessor& processor() { return *instance; }

    static void require (bool condition, const char* what)
    {
        if (! condition)
        {
            std::fprintf (stderr, "fuzz check failed: %s\n", what);
            std::abort();
        }
    }

    void requireSaneState()
    {
        require (instance->getParameterManager().getState().isValid(), "the state tree is valid");

        for (auto* parameter : instance->getParameters())
        {
            const auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
            require (ranged != nullptr, "every parameter is ranged");
            const auto value = instance->getParameterManager().getValue (ranged->getParameterID());
            const auto& range = ranged->getNormalisableRange();
            require (std::isfinite (value) && value >= range.start && value <= range.end, "every parameter is inside its range");
        }
    }

    void requireFiniteAudio()
    {
        juce::MidiBuffer midi;

        for (int block = 0; block < 3; ++block)
        {
            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    buffer.setSample (channel, i, 0.25f * (random.nextFloat() * 2.0f - 1.0f));

            instance->processBlock (buffer, midi);

            for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
                for (int i = 0; i < buffer.getNumSamples(); ++i)
                    require (std::isfinite (buffer.getSample (channel, i)), "the audio is finite");
        }
    }

    /** The state saved now restores to the very same state tree. (The preset record in
        front of it may differ: a blob saved with no current preset reads back as a fresh
        "No Preset" with an id of its own.) */
    void requireStableState()
    {
        juce::MemoryBlock saved, again;
        instance->getStateInformation (saved);
        instance->setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
        instance->getStateInformation (again);
        require (stateTreeOf (saved) == stateTreeOf (again), "a saved state restores to itself");
    }

    void requireAllHold()
    {
        requireSaneState();
        requireFiniteAudio();
        requireStableState();
    }

private:
    static juce::MemoryBlock stateTreeOf (const juce::MemoryBlock& blob)
    {
        juce::MemoryInputStream input (blob, false);
        zavida::PresetManager::getPresetFromStream (&input);
        const auto start = static_cast<size_t> (input.getPosition());
        return { static_cast<const char*> (blob.getData()) + start, blob.getSize() - start };
    }

    FuzzedProcessor()
    {
        home = juce::File::createTempFile ("dazeduv-fuzz-home");
        home.createDirectory();
        ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        instance = std::make_unique<zavida::ZavidaAudioProcessor>();
        instance->setRateAndBufferSizeDetails (48000.0, blockSize);
        instance->prepareToPlay (48000.0, blockSize);
    }

    ~FuzzedProcessor()
    {
        instance.reset();
        home.deleteRecursively();
    }

    static constexpr int blockSize = 256;
    juce::ScopedJuceInitialiser_GUI framework;
    juce::File home;
    std::unique_ptr<zavida::ZavidaAudioProcessor> instance;
    juce::AudioBuffer<float> buffer { 2, blockSize };
    juce::Random random { 1 };
};
