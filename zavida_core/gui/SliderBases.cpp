/*
 * Binds juce sliders to parameters and feeds their attached labels. A mouse press picks a normal
 * or fine drag distance from the shift key, a drag can switch between the two on the way, and a
 * new value goes through valueChanged, which formats it with the parameter's own functions for the
 * label. The knob uses fixed distances; the fader derives its own from its height. An empty
 * parameter id leaves a plain slider with no attachment, value text or range.
 */
namespace zavida
{
    namespace detail
    {
        ParameterSlider::ParameterSlider (ParameterManager& manager, const juce::String& id, const juce::String& caption,
                                          juce::Slider::SliderStyle style)
            : juce::Slider (style, juce::Slider::NoTextBox),
              ControlAttachedLabelEmitter (caption),
              parameterManager (manager),
              paramId (id)
        {
            if (paramId.isNotEmpty())
            {
                // Created in the body, after the manager reference and the id are set, because a
                // value set while attaching leads to valueChanged, which reads both.
                attachment = std::make_unique<SliderAttachment> (parameterManager, paramId, *this);
                getProperties().set (ParameterManager::COMPONENT_PARAM_ID, paramId);
            }
        }

        ParameterSlider::~ParameterSlider()
        {
            attachment.reset();
        }

        void ParameterSlider::applyDragMode (bool fine)
        {
            fineDrag = fine;
            // The lower limit of 1 covers a fader with no height, whose distance is 0; the slider
            // needs a positive one.
            setMouseDragSensitivity (juce::jmax (1, getDragDistance (fine)));
        }

        void ParameterSlider::mouseDown (const juce::MouseEvent& e)
        {
            applyDragMode (e.mods.isShiftDown());
            juce::Slider::mouseDown (e);
        }

        void ParameterSlider::mouseDrag (const juce::MouseEvent& e)
        {
            // A knob measures a drag from its start point and start value, so a changed distance
            // alone would make the value jump: 125 pixels are half the range at 250 but only a
            // sixth at 750. The base class methods are called directly because this class's
            // mouseUp would reset the mode.
            if (e.mods.isShiftDown() != fineDrag)
            {
                // a new drag from here on, so the value carries on from where it is
                juce::Slider::mouseUp (e);
                applyDragMode (e.mods.isShiftDown());
                juce::Slider::mouseDown (e);
            }

            if (isEnabled())
                juce::Slider::mouseDrag (e);
        }

        void ParameterSlider::mouseUp (const juce::MouseEvent& e)
        {
            applyDragMode (false);
            juce::Slider::mouseUp (e);
        }

        void ParameterSlider::mouseEnter (const juce::MouseEvent& e)
        {
            if (! isEnabled())
                return;

            juce::Slider::mouseEnter (e);
            holdValueText();
        }

        void ParameterSlider::mouseExit (const juce::MouseEvent& e)
        {
            if (! isEnabled())
                return;

            juce::Slider::mouseExit (e);
            releaseValueText();
        }

        void ParameterSlider::paint (juce::Graphics& g)
        {
            if (isEnabled())
            {
                juce::Slider::paint (g);
                return;
            }

            // Fades the finished picture as one, so overlapping parts don't show through each
            // other.
            g.beginTransparencyLayer (0.5f);
            juce::Slider::paint (g);
            g.endTransparencyLayer();
        }

        // Slider calls this at once for a changed value, even when its listeners are told later. A
        // parameter without the formatting function its type needs sends an empty text.
        void ParameterSlider::valueChanged()
        {
            if (paramId.isEmpty())
                return;

            const auto& declaration = parameterManager.getParamData (paramId);
            const auto value = getValue();
            juce::String text;

            if (declaration.type == ParamType::Choice)
            {
                if (declaration.stringFromInt)
                    text = declaration.stringFromInt (static_cast<int> (value), 100);
            }
            else if (declaration.stringFromValue)
            {
                text = declaration.stringFromValue (static_cast<float> (value), 100);
            }

            setValueText (text);
        }

        void ParameterSlider::setValueFromText (const juce::String& text)
        {
            // The slider parses the text and fits the number to its range, so an entry beyond the
            // end lands on the end. valueChanged runs inside setValue, which puts the new text in
            // place before the hold.
            setValue (getValueFromText (text), juce::sendNotificationAsync);
            holdValueText();
        }

        std::optional<juce::NormalisableRange<float>> ParameterSlider::getParameterRange() const
        {
            // Without a range, editingTextFor falls back to whole numbers unless it has a
            // formatter.
            if (paramId.isEmpty())
                return {};

            return parameterManager.getParamData (paramId).range;
        }
    }

    //==============================================================================
    RotarySliderBase::RotarySliderBase (ParameterManager& manager, const juce::String& id, const juce::String& caption, Type t)
        : ParameterSlider (manager, id, caption, juce::Slider::RotaryHorizontalVerticalDrag),
          type (t)
    {
        setLookAndFeel (&lnf);
    }

    RotarySliderBase::~RotarySliderBase()
    {
        // lnf is destroyed before the Component base, which would otherwise still refer to it.
        setLookAndFeel (nullptr);
    }

    void RotarySliderBase::RotarySliderLnf::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                                              float position, float startAngle, float endAngle,
                                                              juce::Slider& slider)
    {
        // never shown in the product: a plain ring with a pointer
        const auto bounds = juce::Rectangle<int> (x, y, width, height).toFloat().reduced (1.0f);
        g.setColour (findColour (juce::Slider::rotarySliderOutlineColourId));
        g.drawEllipse (bounds, 1.0f);

        // position runs from 0 to 1: with angles 1 and 5, a position of 0.5 gives 1 + 0.5 * 4 = 3
        // radians.
        const auto angle = startAngle + position * (endAngle - startAngle);
        juce::Path pointer;
        // Built around the origin pointing up, then turned and moved to the centre; with bounds 40
        // high it reaches from 20 to 10 pixels off the centre.
        pointer.addRectangle (-0.5f, -bounds.getHeight() / 2.0f, 1.0f, bounds.getHeight() / 4.0f);
        g.setColour (slider.findColour (juce::Slider::rotarySliderFillColourId));
        g.fillPath (pointer, juce::AffineTransform::rotation (angle).translated (bounds.getCentre()));
    }

    juce::Slider::SliderLayout RotarySliderBase::RotarySliderLnf::getSliderLayout (juce::Slider& slider)
    {
        return juce::LookAndFeel_V4::getSliderLayout (slider);
    }

    //==============================================================================
    VerticalSliderBase::VerticalSliderBase (ParameterManager& manager, const juce::String& id, const juce::String& caption, Type t)
        : ParameterSlider (manager, id, caption, juce::Slider::LinearVertical),
          type (t)
    {
        setLookAndFeel (&lnf);
    }

    VerticalSliderBase::~VerticalSliderBase()
    {
        setLookAndFeel (nullptr);
    }

    void VerticalSliderBase::resized()
    {
        // the framework's thumb radius, whatever the skin draws
        const auto thumbRadius = lnf.getSliderThumbRadius (*this);
        // The slider's own look-and-feel reports a radius of 0, so the normal distance is the
        // height: 180 pixels give 180 and, for fine, 540.
        const auto normal = juce::jmax (0, getHeight() - 2 * (thumbRadius / 2));
        dragDistances[0] = static_cast<float> (normal);
        dragDistances[1] = static_cast<float> (3 * normal);
        juce::Slider::resized();
    }

    int VerticalSliderBase::getDragDistance (bool fine) const
    {
        return static_cast<int> (dragDistances[fine ? 1 : 0]);
    }

    void VerticalSliderBase::VerticalSliderLnf::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                                                  float sliderPos, float, float, juce::Slider::SliderStyle,
                                                                  juce::Slider& slider)
    {
        // never shown in the product: a line with a bar at the value
        const auto centreX = static_cast<float> (x) + static_cast<float> (width) / 2.0f;
        g.setColour (slider.findColour (juce::Slider::trackColourId));
        g.drawLine (centreX, static_cast<float> (y), centreX, static_cast<float> (y + height));
        g.setColour (slider.findColour (juce::Slider::thumbColourId));
        g.fillRect (juce::Rectangle<float> (static_cast<float> (x), sliderPos - 1.0f, static_cast<float> (width), 2.0f));
    }

    int VerticalSliderBase::VerticalSliderLnf::getSliderThumbRadius (juce::Slider&)
    {
        // Fits getSliderLayout below: no space is kept for a thumb, so the track spans the full
        // height.
        return 0;
    }

    juce::Slider::SliderLayout VerticalSliderBase::VerticalSliderLnf::getSliderLayout (juce::Slider& slider)
    {
        juce::Slider::SliderLayout layout;
        layout.sliderBounds = slider.getLocalBounds();
        return layout;
    }
}
