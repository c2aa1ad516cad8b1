#pragma once

namespace zavida
{
    /** The framework's look-and-feel: the V4 drawing with the colour table of the
        framework widgets. */
    class ZavidaLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        /** The framework's accent, the default of every framework widget colour. */
        static const juce::Colour accent;

        ZavidaLookAndFeel();
        ~ZavidaLookAndFeel() override = default;

    private:
        JUCE_DECLARE_NON_COPYABLE (ZavidaLookAndFeel)
    };
}
