/*
 * Defines the layout check and the factory through which JUCE's wrapper obtains the processor.
 */
#include "PassThroughProcessor.h"

bool PassThroughProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    // Input and output must match because nothing here maps channels.
    return layouts.getMainInputChannelSet() == layouts.getMainOutputChannelSet()
           && ! layouts.getMainOutputChannelSet().isDisabled();
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new PassThroughProcessor();
}
