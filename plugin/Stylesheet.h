#pragma once

#include <juce_graphics/juce_graphics.h>

namespace Stylesheet::Colours
{
    // internal linkage on purpose: each file that draws with them has its own copies,
    // ready before any editor exists
    static const juce::Colour ProcessorEditorBackground = juce::Colour::fromString ("#FF282828");
    static const juce::Colour EditorBackground = juce::Colour::fromString ("#FF282828");
    static const juce::Colour ControlMain = juce::Colour::fromString ("#FFCD8D7A");
    static const juce::Colour ControlLines = juce::Colour::fromString ("#FF684338");
    static const juce::Colour ThickenMain = juce::Colour::fromString ("#FFDBCC95");
    static const juce::Colour ThickenLines = juce::Colour::fromString ("#FF867D59");
    static const juce::Colour FlavourMain = juce::Colour::fromString ("#FFC3E2C2");
    static const juce::Colour FlavourLines = juce::Colour::fromString ("#FF627961");
    static const juce::Colour OutputMain = juce::Colour::fromString ("#FF7A82CD");
}
