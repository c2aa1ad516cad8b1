#pragma once

namespace zavida
{
    /** Binds a slider to a parameter in both directions, with the parameter's range,
        snapping and texts; a drag becomes one host change gesture. */
    class SliderAttachment : public juce::Slider::Listener
    {
    public:
        SliderAttachment (ParameterManager& manager, const juce::String& id, juce::Slider& slider);
        ~SliderAttachment() override;

        void sliderValueChanged (juce::Slider*) override;
        void sliderDragStarted (juce::Slider*) override;
        void sliderDragEnded (juce::Slider*) override;

    private:
        ParameterManager& parameterManager;
        juce::Slider& slider;
        ParameterManagerAttachment attachment;
        bool updatingFromParameter = false;

        JUCE_DECLARE_NON_COPYABLE (SliderAttachment)
    };

    /** Binds a toggling button to a parameter in both directions; each click is one
        complete host gesture. */
    class ButtonAttachment : public juce::Button::Listener
    {
    public:
        ButtonAttachment (ParameterManager& manager, const juce::String& id, juce::Button& button);
        ~ButtonAttachment() override;

        void buttonClicked (juce::Button*) override;

    private:
        ParameterManager& parameterManager;
        juce::Button& button;
        ParameterManagerAttachment attachment;
        bool updatingFromParameter = false;

        JUCE_DECLARE_NON_COPYABLE (ButtonAttachment)
    };
}
