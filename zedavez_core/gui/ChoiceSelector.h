#pragma once

namespace zedavez
{
    /** A three-position selector that also feeds a value label, as a knob does: the label
        shows the caption, and the chosen entry's name while the pointer is over the
        selector and shortly after; a name typed into the label selects that entry. */
    class ChoiceSelector : public ThreeStateButton,
                           public zavida::ControlAttachedLabelEmitter
    {
    public:
        ChoiceSelector (zavida::ParameterManager& manager, const juce::String& parameterId, const juce::String& caption);

        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void handleAsyncUpdate() override;
        void setValueFromText (const juce::String& text) override;

    private:
        void showChoice();

        zavida::ParameterManager& parameters;
        const juce::String id;

        JUCE_DECLARE_NON_COPYABLE (ChoiceSelector)
    };
}
