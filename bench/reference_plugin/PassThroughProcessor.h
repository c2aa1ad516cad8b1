#pragma once

#include "../../tests/BareProcessor.h"

/** The least a plug-in built on our framework can be: its input copied to its output (the
    wrapper hands the input in the buffers it wants the output in, so the block itself does
    nothing), stereo in and out, no parameters, no editor, no state. Benchmarks run it
    beside the product through the same hosts and formats, so that what a block of the
    product costs above it is the product's own. */
class PassThroughProcessor final : public BareProcessor
{
public:
    const juce::String getName() const override { return JucePlugin_Name; }
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    // hosts reject an unnamed program
    const juce::String getProgramName (int) override { return "Default"; }
};
