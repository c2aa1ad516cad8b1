#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The least a plug-in built on our framework can be: its input copied to its output, no
    parameters, no editor, no state. Benchmarks run it beside the product through the same
    hosts and formats, so that what a block of the product costs above it is the product's
    own. */
class PassThroughProcessor final : public juce::AudioProcessor
{
public:
    PassThroughProcessor();

    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // the host hands the input in the buffers it wants the output in: nothing to copy
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}

    const juce::String getName() const override { return JucePlugin_Name; }
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }

    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }

    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram (int) override {}
    const juce::String getProgramName (int) override { return "Default"; }
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock&) override {}
    void setStateInformation (const void*, int) override {}
};
