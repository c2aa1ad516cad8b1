/*
 * Declares the widgets of the product line on top of the zavida base classes. The sliders and the
 * text field carry their own look-and-feel as a member, so drawing is handed to that object, while
 * the buttons, the selector and the meters paint themselves. Parameter widgets take a
 * ParameterManager and a parameter id, and the meters take the processor and an index. Colour ids
 * are aliases of WidgetColourIds values, looked up when painting, so a widget can be recoloured
 * without touching its class.
 */
#pragma once

namespace zedavez
{
    /** The line's knob: ring, value arc and pointer in one colour. */
    class RotarySlider : public zavida::RotarySliderBase
    {
    public:
        enum ColourIds : int
        {
            // An alias and not a new number: setColour and findColour reach the same entry through
            // either name, and ids of different widgets stay distinct as long as WidgetColourIds
            // keeps them distinct.
            arcColourId = WidgetColourIds::rotaryArcColourId
        };

        enum Size : int
        {
            regular = 0,
            large = 1
        };

        class RotarySliderLnf : public ZedavezLookAndFeel
        {
        public:
            // JUCE passes position as a proportion from 0 to 1 of the way from startAngle to
            // endAngle, so the pointer angle is startAngle + position * (endAngle - startAngle).
            // With angles 1 and 5, position 0.25 gives 2 radians, measured clockwise from the top.
            void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float position,
                                   float startAngle, float endAngle, juce::Slider&) override;
            juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;
        };

        RotarySlider (zavida::ParameterManager& manager, const juce::String& paramId, const juce::String& caption,
                      RotarySliderBase::Type type = RotarySliderBase::fromStart, Size size = regular, float unused = 0.0f);
        // The member lnf is destroyed before the base class parts of the slider. If the slider has
        // been told to use lnf, that link must be cleared here, while lnf still exists.
        ~RotarySlider() override;

        Size getSize() const noexcept { return size; }

    private:
        // This has no default value, unlike the field of the same name in VerticalSlider, so the
        // constructor has to set it before the first paint.
        RotarySliderBase::Type skinType;
        Size size;
        RotarySliderLnf lnf;

        JUCE_DECLARE_NON_COPYABLE (RotarySlider)
    };

    /** The line's fader: a thin track, a bar from the centre to the value and a thumb. */
    class VerticalSlider : public zavida::VerticalSliderBase
    {
    public:
        enum ColourIds : int
        {
            trackColourId = WidgetColourIds::faderTrackColourId,
            valueColourId = WidgetColourIds::faderValueColourId
        };

        class VerticalSliderLnf : public ZedavezLookAndFeel
        {
        public:
            // Shared by the drawing code and getSliderThumbRadius, so the thumb that is drawn and
            // the radius reported to JUCE cannot drift apart. A radius of 16 means a thumb 32
            // pixels across.
            static constexpr int thumbRadius = 16;

            // Here sliderPos is a pixel coordinate within the component, unlike the 0 to 1
            // proportion that drawRotarySlider receives. For a vertical style it is a y value, so
            // it shrinks as the slider's value rises.
            void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos,
                                   float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
            int getSliderThumbRadius (juce::Slider&) override { return thumbRadius; }
            juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;
        };

        VerticalSlider (zavida::ParameterManager& manager, const juce::String& paramId, const juce::String& caption,
                        VerticalSliderBase::Type type = VerticalSliderBase::fromCentre, float unused = 0.0f);
        ~VerticalSlider() override;

        // The inset only affects drawing, so a repaint is requested and no new layout. Being a
        // Component call, it belongs on the message thread.
        void setInset (int pixels) { inset = pixels; repaint(); }
        int getInset() const noexcept { return inset; }

    private:
        VerticalSliderBase::Type skinType = VerticalSliderBase::fromCentre;
        int inset = 0;
        VerticalSliderLnf lnf;

        JUCE_DECLARE_NON_COPYABLE (VerticalSlider)
    };

    /** A round power switch. */
    class BypassToggleButton : public zavida::ToggleBase
    {
    public:
        enum ColourIds : int
        {
            offColourId = WidgetColourIds::bypassToggleOffColourId,
            onColourId = WidgetColourIds::bypassToggleOnColourId
        };

        BypassToggleButton (zavida::ParameterManager& manager, const juce::String& paramId);

        void setInset (int pixels) { inset = pixels; repaint(); }

    protected:
        void paintButton (juce::Graphics&, bool highlighted, bool down) override;

    private:
        int inset = 0;
    };

    /** A switch drawn as a tinted icon, dimmed while off. */
    class IconToggle : public zavida::ToggleBase
    {
    public:
        enum ColourIds : int
        {
            iconColourId = WidgetColourIds::iconToggleColourId
        };

        // The button takes over the icon; the caller's pointer is empty after the move.
        IconToggle (zavida::ParameterManager& manager, const juce::String& paramId,
                    std::unique_ptr<juce::Drawable> icon, int iconWidth, int iconHeight);

    protected:
        void paintButton (juce::Graphics&, bool highlighted, bool down) override;

    private:
        std::unique_ptr<juce::Drawable> icon;
        // The array has no default values, so the constructor must fill both elements before the
        // first paint reads them.
        int iconSize[2];
    };

    /** A switch drawn as an image that fills it, whatever its state. */
    class ImageToggle : public zavida::ToggleBase
    {
    public:
        // A juce::Image is a reference-counted handle, so passing it by value shares the pixels
        // instead of copying them. Drawing into the caller's image later would also show up here.
        ImageToggle (zavida::ParameterManager& manager, const juce::String& paramId,
                     juce::Image image, int imageWidth, int imageHeight);

    protected:
        void paintButton (juce::Graphics&, bool highlighted, bool down) override;

    private:
        juce::Image image;
        int imageSize[2];
    };

    /** A momentary button drawn as a tinted icon. */
    class IconButton : public zavida::ButtonBase
    {
    public:
        enum ColourIds : int
        {
            iconColourId = WidgetColourIds::iconButtonColourId
        };

        // Takes no ParameterManager, unlike the toggles: a press is an event for the owner to
        // handle and has no stored on or off value.
        IconButton (std::unique_ptr<juce::Drawable> icon, int iconWidth, int iconHeight);

    protected:
        void paintButton (juce::Graphics&, bool highlighted, bool down) override;

    private:
        std::unique_ptr<juce::Drawable> icon;
        int iconSize[2];
    };

    /** A momentary button with a rounded outline and a caption. */
    class TextButton : public zavida::TextButtonBase
    {
    public:
        enum ColourIds : int
        {
            outlineColourId = WidgetColourIds::textButtonOutlineColourId,
            textColourId = WidgetColourIds::textButtonTextColourId
        };

        using TextButtonBase::TextButtonBase;

    protected:
        void paintButton (juce::Graphics&, bool highlighted, bool down) override;
    };

    /** A three-position selector: three squares stacked on a track, the chosen one
        carrying a dot. */
    class ThreeStateButton : public juce::Component,
                             public zavida::ParameterManager::Listener,
                             public juce::AsyncUpdater
    {
    public:
        // Two colours serve all three positions; there is no separate id per position.
        enum ColourIds : int
        {
            trackColourId = WidgetColourIds::threeStateTrackColourId,
            dotColourId = WidgetColourIds::threeStateDotColourId
        };

        ThreeStateButton (zavida::ParameterManager& manager, const juce::String& paramId);
        // A pending asynchronous update has to be cancelled before the AsyncUpdater base goes
        // away, and the parameter manager must not keep a listener pointer to this object after
        // destruction.
        ~ThreeStateButton() override;

        void setDotInset (int pixels) { dotInset = pixels; repaint(); }
        int getState() const noexcept { return state; }
        // Valid positions are 0 to 2, the indices of hitAreas.
        juce::Rectangle<float> getHitArea (int position) const;

        void resized() override;
        void paint (juce::Graphics&) override;
        void mouseDown (const juce::MouseEvent&) override;
        // May be followed by a deferred step: AsyncUpdater merges several triggers into one
        // handleAsyncUpdate call on the message thread, which is where component work such as
        // repainting belongs.
        void parameterChanged (const juce::String& id, float value) override;
        void handleAsyncUpdate() override;

    private:
        // Held by reference, so the manager must outlive the button.
        zavida::ParameterManager& parameterManager;
        juce::String paramId;
        int state = 0;
        // One rectangle per position, in the component's own coordinates. They depend on its size,
        // so they are only meaningful once it has been laid out.
        juce::Rectangle<float> hitAreas[3];
        int dotInset = 0;

        JUCE_DECLARE_NON_COPYABLE (ThreeStateButton)
    };

    /** The line's single-line text field: transparent, with a rounded outline and a
        dimmed placeholder while empty and unfocused. */
    class TextEditor : public zavida::TextEditorBase
    {
    public:
        enum ColourIds : int
        {
            outlineColourId = WidgetColourIds::textEditorOutlineColourId,
            textColourId = WidgetColourIds::textEditorTextColourId,
            highlightColourId = WidgetColourIds::textEditorHighlightColourId,
            highlightedTextColourId = WidgetColourIds::textEditorHighlightedTextColourId,
            caretColourId = WidgetColourIds::textEditorCaretColourId
        };

        // The callbacks name juce::TextEditor in full because plain TextEditor would mean the
        // enclosing class here.
        class TextEditorLnf : public zavida::ZavidaLookAndFeel
        {
        public:
            void fillTextEditorBackground (juce::Graphics&, int width, int height, juce::TextEditor&) override;
            void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;
        };

        explicit TextEditor (bool withExtras = false);
        ~TextEditor() override;

        // JUCE calls this after the child components have been painted, so whatever is drawn here
        // lies on top of them.
        void paintOverChildren (juce::Graphics&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void resized() override;

    private:
        TextEditorLnf lnf;

        JUCE_DECLARE_NON_COPYABLE (TextEditor)
    };

    /** The line's level meter: a 6-pixel clip light above the bar. */
    class MonoMeter : public zavida::MonoMeterBase
    {
    public:
        MonoMeter (zavida::ZavidaPluginProcessor& processor, int index);

        void paint (juce::Graphics&) override;
        void resized() override;
    };

    /** A dot whose colour grows opaque with the gain reduction, full at 30 dB. */
    class GainReductionMeter : public zavida::GainReductionMeterBase
    {
    public:
        enum ColourIds : int
        {
            backgroundColourId = WidgetColourIds::gainReductionBackgroundColourId,
            indicatorColourId = WidgetColourIds::gainReductionIndicatorColourId
        };

        GainReductionMeter (zavida::ZavidaPluginProcessor& processor, int index);

        void paint (juce::Graphics&) override;
        void resized() override;
        float getAmount() const noexcept { return amount; }

    private:
        // Being const, it cannot build the spans itself: rows has to be filled before a paint gets
        // here.
        void fillDot (juce::Graphics&) const;

        // Starts at zero, so no reduction is shown before the first level arrives.
        float amount = 0.0f;
        // the dot as one span per pixel row: filling paths makes the renderer allocate,
        // filling rectangles does not
        std::vector<juce::Rectangle<float>> rows;
    };
}
