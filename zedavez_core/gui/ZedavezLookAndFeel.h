#pragma once

namespace zedavez
{
    /** The product line's colours over the framework's. */
    class ZedavezLookAndFeel : public zavida::ZavidaLookAndFeel
    {
    public:
        /** The light grey of the line's controls and text. */
        static const juce::Colour lightGrey;
        /** The line's panel colour. */
        static const juce::Colour panel;

        ZedavezLookAndFeel();
        ~ZedavezLookAndFeel() override = default;

    private:
        JUCE_DECLARE_NON_COPYABLE (ZedavezLookAndFeel)
    };

    namespace Fonts
    {
        /** The one font of the line's editors; callers take sized copies. */
        extern const juce::Font ABeeZeeRegular;
    }
}
