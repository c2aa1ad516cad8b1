/*
 * Ties a slider or a button to a parameter of the ParameterManager, so that a change on either
 * side reaches the other. A parameter change arrives in the lambda given to the inner attachment,
 * which sets the control while updatingFromParameter is true. The control's listener callbacks
 * write to the manager unless that flag is set, which keeps a change from echoing back. The
 * constructors bring the control up to date before they start listening to it, and the control
 * must outlive its attachment, whose destructor still calls it.
 */
namespace zavida
{
    namespace
    {
        /** The declaration's range with the slider's start and end put in, so the slider
            maps, skews and snaps exactly as the parameter does. */
        juce::NormalisableRange<float> withEnds (juce::NormalisableRange<float> range, double start, double end)
        {
            range.start = static_cast<float> (start);
            range.end = static_cast<float> (end);
            return range;
        }

        juce::NormalisableRange<double> sliderRangeFor (const juce::NormalisableRange<float>& range)
        {
            // The functions must stay in this order: from 0..1, to 0..1, snap. Their signatures
            // are the same, so swapped ones would still compile. The range is captured by value,
            // so the slider does not depend on the declaration staying alive.
            return { static_cast<double> (range.start), static_cast<double> (range.end),
                     [range] (double start, double end, double proportion)
                     {
                         return static_cast<double> (withEnds (range, start, end).convertFrom0to1 (static_cast<float> (proportion)));
                     },
                     [range] (double start, double end, double value)
                     {
                         return static_cast<double> (withEnds (range, start, end).convertTo0to1 (static_cast<float> (value)));
                     },
                     [range] (double start, double end, double value)
                     {
                         return static_cast<double> (withEnds (range, start, end).snapToLegalValue (static_cast<float> (value)));
                     } };
        }

        // Installs just the conversions the declaration provides; where one is missing, the slider
        // keeps the function it had. The functions are copied into the lambdas.
        void installTextConversion (const ParamData& d, juce::Slider& slider)
        {
            switch (d.type)
            {
                case ParamType::Bool:
                    if (d.boolFromString)
                        slider.valueFromTextFunction = [f = d.boolFromString] (const juce::String& text) { return f (text) ? 1.0 : 0.0; };
                    if (d.stringFromBool)
                        slider.textFromValueFunction = [f = d.stringFromBool] (double value) { return f (value != 0.0, 0); };
                    break;

                case ParamType::Float:
                    if (d.valueFromString)
                        slider.valueFromTextFunction = [f = d.valueFromString] (const juce::String& text) { return static_cast<double> (f (text)); };
                    if (d.stringFromValue)
                        slider.textFromValueFunction = [f = d.stringFromValue] (double value) { return f (static_cast<float> (value), 0); };
                    break;

                case ParamType::Choice:
                    if (d.intFromString)
                        slider.valueFromTextFunction = [f = d.intFromString] (const juce::String& text) { return static_cast<double> (f (text)); };
                    // The cast cuts off the fraction, so the choice must arrive as a whole number:
                    // 2.0 gives 2, but 1.99 would give 1.
                    if (d.stringFromInt)
                        slider.textFromValueFunction = [f = d.stringFromInt] (double value) { return f (static_cast<int> (value), 0); };
                    break;

                case ParamType::Int:
                    break;
            }
        }
    }

    SliderAttachment::SliderAttachment (ParameterManager& manager, const juce::String& id, juce::Slider& s)
        : parameterManager (manager),
          slider (s),
          attachment (manager, id, [this] (float value)
                      {
                          // The earlier flag value is put back, not plain false. If one update
                          // sets off another, the inner one restores true and the outer one stays
                          // guarded until it ends.
                          const auto previous = std::exchange (updatingFromParameter, true);
                          // The notification must be synchronous: an asynchronous one would arrive
                          // after the flag is reset and be written back as if the user had moved
                          // the slider.
                          slider.setValue (static_cast<double> (value), juce::sendNotificationSync);
                          updatingFromParameter = previous;
                      })
    {
        const auto& declaration = parameterManager.getParamData (id);

        installTextConversion (declaration, slider);
        slider.setDoubleClickReturnValue (true, static_cast<double> (declaration.defaultValue));
        // Must come before the first value is set. A new juce::Slider runs from 0 to 10, so a
        // value of 75 would be clamped to 10.
        slider.setNormalisableRange (sliderRangeFor (declaration.range));

        attachment.parameterChanged (id, attachment.getLatestValue());
        // setValue() says nothing when the value does not change, so this call makes sure a slider
        // subclass that overrides valueChanged() sees the starting value.
        slider.valueChanged();
        // Added last, so that setting up the slider does not come back through sliderValueChanged
        // as an edit.
        slider.addListener (this);
    }

    SliderAttachment::~SliderAttachment()
    {
        slider.removeListener (this);
    }

    void SliderAttachment::sliderValueChanged (juce::Slider*)
    {
        if (updatingFromParameter)
            return;

        // The slider runs over the parameter's own range, so its value is passed on without
        // normalising.
        parameterManager.setValue (attachment.getParameterId(), static_cast<float> (slider.getValue()));
    }

    void SliderAttachment::sliderDragStarted (juce::Slider*)
    {
        // Opens the gesture that sliderDragEnded closes, so the values set during a drag belong to
        // one continuous change.
        parameterManager.beginChangeGesture (attachment.getParameterId());
    }

    void SliderAttachment::sliderDragEnded (juce::Slider*)
    {
        parameterManager.endChangeGesture (attachment.getParameterId());
    }

    ButtonAttachment::ButtonAttachment (ParameterManager& manager, const juce::String& id, juce::Button& b)
        : parameterManager (manager),
          button (b),
          attachment (manager, id, [this] (float value)
                      {
                          const auto previous = std::exchange (updatingFromParameter, true);
                          // Only values above 0.5 switch the button on; 0.5 itself is off.
                          button.setToggleState (value > 0.5f, juce::sendNotificationSync);
                          updatingFromParameter = previous;
                      })
    {
        attachment.parameterChanged (id, attachment.getLatestValue());
        button.addListener (this);
    }

    ButtonAttachment::~ButtonAttachment()
    {
        button.removeListener (this);
    }

    void ButtonAttachment::buttonClicked (juce::Button*)
    {
        // setToggleState() with a synchronous notification also calls the click listeners, so
        // without this check a parameter change would be written back as a click.
        if (updatingFromParameter)
            return;

        const auto& id = attachment.getParameterId();
        // A click has no drag around it, so the gesture is opened and closed here around the
        // single write.
        parameterManager.beginChangeGesture (id);
        parameterManager.setValue (id, button.getToggleState() ? 1.0f : 0.0f);
        parameterManager.endChangeGesture (id);
    }
}
