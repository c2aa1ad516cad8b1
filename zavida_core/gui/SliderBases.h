/*
 * Declares a parameter slider base with its knob and fader forms. The base handles the mouse, the
 * value text and typed input, and asks the derived class through getDragDistance how many pixels a
 * full drag takes. That method is pure virtual, so the base must not call it while it is being
 * constructed or destroyed.
 */
#pragma once

namespace zavida
{
    namespace detail
    {
        /** What both parameter sliders share: they are sliders and the label source of
            their value label at once. */
        class ParameterSlider : public juce::Slider,
                                public ControlAttachedLabelEmitter
        {
        public:
            ParameterSlider (ParameterManager& manager, const juce::String& paramId, const juce::String& caption,
                             juce::Slider::SliderStyle style);
            ~ParameterSlider() override;

            void mouseDown (const juce::MouseEvent& e) override;
            void mouseDrag (const juce::MouseEvent& e) override;
            void mouseUp (const juce::MouseEvent& e) override;
            void mouseEnter (const juce::MouseEvent& e) override;
            void mouseExit (const juce::MouseEvent& e) override;
            void paint (juce::Graphics& g) override;
            void valueChanged() override;

            void setValueFromText (const juce::String& text) override;
            std::optional<juce::NormalisableRange<float>> getParameterRange() const override;

            const juce::String& getParamId() const noexcept { return paramId; }
            bool isFineDrag() const noexcept { return fineDrag; }

        protected:
            /** Pixels for a drag over the whole range, normal or fine. */
            virtual int getDragDistance (bool fine) const = 0;

            /* Held by reference, so the manager must outlive the slider. */
            ParameterManager& parameterManager;
            /* An empty id means no parameter; valueChanged and getParameterRange test for it
               before they ask the manager. */
            juce::String paramId;
            /* Stays null when paramId is empty. Declared after the members its creation relies on. */
            std::unique_ptr<SliderAttachment> attachment;
            /* The mode the current drag was started with; mouseDrag compares it with the shift key
               to notice a change. */
            bool fineDrag = false;

        private:
            /* Sets the flag and the slider's distance together; a distance that changes later
               counts only from the next call. */
            void applyDragMode (bool fine);

            JUCE_DECLARE_NON_COPYABLE (ParameterSlider)
        };
    }

    /** A knob bound to one parameter, with fine drag on shift. */
    class RotarySliderBase : public detail::ParameterSlider
    {
    public:
        /* Stored and handed out by getType; the knob's own drawing is the same for all three. */
        enum Type : int
        {
            fromStart = 0,
            fromCentre = 1,
            fromEnd = 2
        };

        class RotarySliderLnf : public ZavidaLookAndFeel
        {
        public:
            void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float position,
                                   float startAngle, float endAngle, juce::Slider&) override;
            juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;
        };

        /* A drag of 25 pixels covers a tenth of the range; the fine distance below needs 75 for
           the same step. */
        static constexpr int normalDragDistance = 250;
        static constexpr int fineDragDistance = 750;

        RotarySliderBase (ParameterManager& manager, const juce::String& paramId, const juce::String& caption, Type type);
        ~RotarySliderBase() override;

        Type getType() const noexcept { return type; }

    protected:
        int getDragDistance (bool fine) const override { return fine ? fineDragDistance : normalDragDistance; }

        Type type;

    private:
        RotarySliderLnf lnf;

        JUCE_DECLARE_NON_COPYABLE (RotarySliderBase)
    };

    /** A fader bound to one parameter; its drag distances follow its height. */
    class VerticalSliderBase : public detail::ParameterSlider
    {
    public:
        /* Has the same values as the knob's enum but is a separate type, so neither converts to
           the other without a cast. */
        enum Type : int
        {
            fromStart = 0,
            fromCentre = 1,
            fromEnd = 2
        };

        class VerticalSliderLnf : public ZavidaLookAndFeel
        {
        public:
            void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                                   float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
            int getSliderThumbRadius (juce::Slider&) override;
            juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;
        };

        VerticalSliderBase (ParameterManager& manager, const juce::String& paramId, const juce::String& caption, Type type);
        ~VerticalSliderBase() override;

        void resized() override;

        Type getType() const noexcept { return type; }
        /** Normal and fine pixels for the whole range. */
        std::pair<float, float> getDragDistances() const noexcept { return { dragDistances[0], dragDistances[1] }; }

    protected:
        /* The cast to int loses nothing, as resized stores whole pixels. */
        int getDragDistance (bool fine) const override;

        Type type;
        /* Index 0 is normal and 1 is fine. These start values hold until the first resized call
           replaces them. */
        float dragDistances[2] { 200.0f, 750.0f };

    private:
        VerticalSliderLnf lnf;

        JUCE_DECLARE_NON_COPYABLE (VerticalSliderBase)
    };
}
