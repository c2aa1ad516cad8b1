/*
 * Draws the product line's knobs, faders, buttons, text field and meters, and handles the mouse
 * for the three-position button. Parameter binding of the sliders and toggles sits in their base
 * classes; ThreeStateButton does its own, listening to the parameter and moving changes to the
 * message thread before it repaints. Sliders and the text field paint through a look-and-feel
 * object that they attach on construction and detach on destruction. Skin colours are looked up
 * while painting and searched for up through the parents, so colours set on a window reach the
 * controls inside it.
 */
namespace zedavez
{
    namespace
    {
        void drawTintedIcon (juce::Graphics& g, const juce::Drawable* icon, juce::Colour colour,
                             juce::Rectangle<int> bounds, const int (&size)[2])
        {
            if (icon == nullptr)
                return;

            // replaceColour alters the drawable itself, so a copy is tinted: once the original had
            // lost its white, a later call could not give it another colour. Parts of the icon
            // that are not pure white keep their own colour.
            auto copy = icon->createCopy();
            copy->replaceColour (juce::Colours::white, colour);

            // Centres the icon using only the width and height of the bounds, so callers pass
            // local bounds that start at the origin. A 12 by 12 icon in a 30 by 24 button lands at
            // (9, 6).
            const auto area = juce::Rectangle<int> ((bounds.getWidth() - size[0]) / 2, (bounds.getHeight() - size[1]) / 2,
                                                    size[0], size[1]).toFloat();
            copy->drawWithin (g, area, juce::RectanglePlacement::centred, 1.0f);
        }

        /** The drawing alpha of a control that dims while it, or a parent, is disabled. */
        float enabledAlpha (const juce::Component& c)
        {
            return c.isEnabled() ? 1.0f : 0.5f;
        }
    }

    //==============================================================================
    RotarySlider::RotarySlider (zavida::ParameterManager& manager, const juce::String& id, const juce::String& caption,
                                RotarySliderBase::Type t, Size s, float)
        : RotarySliderBase (manager, id, caption, t), skinType (t), size (s)
    {
        // JUCE measures these angles clockwise from twelve o'clock, so the knob sweeps 270 degrees
        // from lower left to lower right, with its middle at exactly two pi, straight up. The
        // drawing of centred knobs relies on that middle.
        setRotaryParameters (1.25f * juce::MathConstants<float>::pi, 2.75f * juce::MathConstants<float>::pi, true);
        setScrollWheelEnabled (false);
        setSliderSnapsToMousePosition (false);
        setLookAndFeel (&lnf);
    }

    RotarySlider::~RotarySlider()
    {
        // The look-and-feel must be detached while it still exists, because the base class
        // destructors run after this class's own members are gone.
        setLookAndFeel (nullptr);
    }

    void RotarySlider::RotarySliderLnf::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                                          float position, float startAngle, float endAngle,
                                                          juce::Slider& slider)
    {
        // A slider of another class is still drawn, as a small knob that fills from its start.
        auto* knob = dynamic_cast<RotarySlider*> (&slider);
        const auto large = knob != nullptr && knob->getSize() == RotarySlider::large;
        const auto type = knob != nullptr ? knob->getType() : RotarySliderBase::fromStart;
        const auto k = large ? 1.0f : 0.0f;

        // The inset is half the stroke thickness, 2 for large knobs and 1 for small ones, so the
        // outer ring touches the bounds without being clipped.
        const auto ex = static_cast<float> (x) + 1.0f + k;
        const auto ey = static_cast<float> (y) + 1.0f + k;
        const auto ew = juce::jmax (0.0f, static_cast<float> (width) - 2.0f - 2.0f * k);
        const auto eh = juce::jmax (0.0f, static_cast<float> (height) - 2.0f - 2.0f * k);
        const auto thickness = large ? 4.0f : 2.0f;

        g.setColour (slider.findColour (arcColourId, true));
        g.drawEllipse (ex, ey, ew, eh, thickness);

        const auto gap = large ? 14.0f : 3.0f;
        // The value arc sits inside the ring by the gap. A large knob 60 wide has a ring width of
        // 56 and a radius of 14; a small one 30 wide has 28 and 11. The arc itself is stroked one
        // pixel further in.
        const auto radius = juce::jmax (0.0f, ew - 2.0f * gap) / 2.0f;
        const auto centreX = ex + gap + radius;
        const auto centreY = ey + gap + juce::jmax (0.0f, eh - 2.0f * gap) / 2.0f;

        float arcStart, arcEnd;

        // Both branches put arcEnd at the same angle for a given position, and only the fixed end
        // of the arc differs. At position 0.5 the first gives 2.75 pi - 1.5 pi * 0.5 = 2 pi, and
        // the second 1.25 pi + 0.5 * 1.5 pi = 2 pi.
        if (type == RotarySliderBase::fromEnd)
        {
            arcStart = endAngle;
            arcEnd = endAngle - (endAngle - startAngle) * (1.0f - position);
        }
        else
        {
            arcStart = type == RotarySliderBase::fromCentre ? juce::MathConstants<float>::twoPi : startAngle;
            arcEnd = startAngle + position * (endAngle - startAngle);
        }

        juce::Path arc;
        arc.addCentredArc (centreX, centreY, radius - 1.0f, radius - 1.0f, 0.0f, arcStart, arcEnd, true);
        g.strokePath (arc, juce::PathStrokeType (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));

        // The pointer is built around the origin at twelve o'clock, then turned and moved to the
        // ring's centre. Rotation has to come first, or it would swing the pointer around the
        // component's corner.
        juce::Path pointer;
        pointer.addRectangle (-1.0f, -ew / 2.0f, thickness, large ? 17.0f : 5.0f);
        g.fillPath (pointer, juce::AffineTransform::rotation (arcEnd).translated (ex + ew / 2.0f, ey + eh / 2.0f));
    }

    juce::Slider::SliderLayout RotarySlider::RotarySliderLnf::getSliderLayout (juce::Slider& slider)
    {
        return juce::LookAndFeel_V4::getSliderLayout (slider);
    }

    //==============================================================================
    VerticalSlider::VerticalSlider (zavida::ParameterManager& manager, const juce::String& id, const juce::String& caption,
                                    VerticalSliderBase::Type, float)
        : VerticalSliderBase (manager, id, caption, VerticalSliderBase::fromCentre)
    {
        // The type passed in is ignored: the base always gets fromCentre, which matches the value
        // line that is drawn from the middle of the track.
        setScrollWheelEnabled (false);
        setSliderSnapsToMousePosition (false);
        setLookAndFeel (&lnf);
    }

    VerticalSlider::~VerticalSlider()
    {
        setLookAndFeel (nullptr);
    }

    void VerticalSlider::VerticalSliderLnf::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height,
                                                              float sliderPos, float, float, juce::Slider::SliderStyle,
                                                              juce::Slider& slider)
    {
        auto* fader = dynamic_cast<VerticalSlider*> (&slider);
        const auto n = static_cast<float> (fader != nullptr ? fader->getInset() : 0);
        const auto fx = static_cast<float> (x);
        const auto fy = static_cast<float> (y);
        const auto fw = static_cast<float> (width);
        const auto fh = static_cast<float> (height);

        const auto centreX = fx + n + juce::jmax (0.0f, fw - 2.0f * n) / 2.0f;
        const auto top = fy + n;
        const auto bottom = top + juce::jmax (0.0f, fh - 2.0f * n);

        g.setColour (slider.findColour (trackColourId, true));
        g.drawLine (centreX, top, centreX, bottom, 1.0f);

        // Maps the slider position from the full height onto the inset track. With y 0, height 100
        // and inset 10, position 25 becomes 25 * 80 / 100 + 10 = 30. A height of zero would divide
        // by zero, so it falls back to the top.
        const auto valueY = fh > 0.0f ? (sliderPos - fy) * (fh - 2.0f * n) / fh + top : top;

        g.setColour (slider.findColour (valueColourId, true));
        g.drawLine (centreX, top + (bottom - top) / 2.0f, centreX, valueY, 1.0f);
        g.fillRect (juce::Rectangle<float> (centreX - 2.5f, valueY - static_cast<float> (thumbRadius) / 2.0f,
                                            5.0f, static_cast<float> (thumbRadius)));
    }

    juce::Slider::SliderLayout VerticalSlider::VerticalSliderLnf::getSliderLayout (juce::Slider& slider)
    {
        juce::Slider::SliderLayout layout;
        // The thumb reaches half of thumbRadius beyond the value position, so this margin at both
        // ends keeps it inside the component at the extreme values.
        const auto margin = thumbRadius / 2;
        layout.sliderBounds = { 0, margin, slider.getWidth(), juce::jmax (0, slider.getHeight() - 2 * margin) };
        return layout;
    }

    //==============================================================================
    BypassToggleButton::BypassToggleButton (zavida::ParameterManager& manager, const juce::String& id)
        : ToggleBase (manager, id)
    {
    }

    void BypassToggleButton::paintButton (juce::Graphics& g, bool, bool)
    {
        const auto bounds = juce::Rectangle<int> (inset, inset, juce::jmax (0, getWidth() - 2 * inset),
                                                  juce::jmax (0, getHeight() - 2 * inset)).toFloat();
        const auto colour = findColour (getToggleState() ? onColourId : offColourId, true);
        g.setColour (colour.withMultipliedAlpha (enabledAlpha (*this)));
        g.fillEllipse (bounds);
    }

    //==============================================================================
    IconToggle::IconToggle (zavida::ParameterManager& manager, const juce::String& id,
                            std::unique_ptr<juce::Drawable> d, int iconWidth, int iconHeight)
        : ToggleBase (manager, id), icon (std::move (d)), iconSize { iconWidth, iconHeight }
    {
    }

    void IconToggle::paintButton (juce::Graphics& g, bool, bool)
    {
        auto colour = findColour (iconColourId, true);

        // withAlpha replaces the alpha instead of scaling it, so an icon that is off is drawn at
        // half opacity whatever transparency the skin colour has.
        if (! getToggleState())
            colour = colour.withAlpha (0.5f);

        drawTintedIcon (g, icon.get(), colour, getLocalBounds(), iconSize);
    }

    //==============================================================================
    ImageToggle::ImageToggle (zavida::ParameterManager& manager, const juce::String& id,
                              juce::Image i, int imageWidth, int imageHeight)
        : ToggleBase (manager, id), image (std::move (i)), imageSize { imageWidth, imageHeight }
    {
    }

    void ImageToggle::paintButton (juce::Graphics& g, bool, bool)
    {
        // An invalid image has no width or height, so this check also keeps the scale below from
        // dividing by zero.
        if (! image.isValid())
            return;

        const auto iw = static_cast<float> (image.getWidth());
        const auto ih = static_cast<float> (image.getHeight());
        // The larger ratio makes the image cover the whole button and keep its proportions; what
        // sticks out is clipped. A 100 by 50 image in a 40 by 40 button gets scale 0.8, becomes 80
        // by 40 and starts at x = -20.
        const auto scale = juce::jmax (static_cast<float> (getWidth()) / iw, static_cast<float> (getHeight()) / ih);
        const auto offsetX = (static_cast<float> (getWidth()) - iw * scale) / 2.0f;
        const auto offsetY = (static_cast<float> (getHeight()) - ih * scale) / 2.0f;

        g.drawImageTransformed (image, juce::AffineTransform::scale (scale).translated (offsetX, offsetY));
    }

    //==============================================================================
    IconButton::IconButton (std::unique_ptr<juce::Drawable> d, int iconWidth, int iconHeight)
        : icon (std::move (d)), iconSize { iconWidth, iconHeight }
    {
    }

    void IconButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
    {
        auto colour = findColour (iconColourId, true);

        // Pressed wins over highlighted, so a button held under the pointer is brightened and not
        // faded.
        if (down)
            colour = colour.brighter (0.5f);
        else if (highlighted)
            colour = colour.withAlpha (0.5f);

        drawTintedIcon (g, icon.get(), colour, getLocalBounds(), iconSize);
    }

    //==============================================================================
    void TextButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
    {
        auto outline = findColour (outlineColourId, true);

        if (down)
            outline = outline.darker (0.5f);

        // Unlike in IconButton the two states add up: a button pressed under the pointer is first
        // darkened and then brightened.
        if (highlighted)
            outline = outline.brighter (0.5f);

        g.setColour (outline);
        g.drawRoundedRectangle (getLocalBounds().toFloat(), 5.0f, 1.0f);

        g.setColour (findColour (textColourId, true));
        g.setFont (Fonts::ABeeZeeRegular.withPointHeight (12.0f));
        g.drawText (text, getLocalBounds(), juce::Justification::centred, true);
    }

    //==============================================================================
    ThreeStateButton::ThreeStateButton (zavida::ParameterManager& manager, const juce::String& id)
        : parameterManager (manager), paramId (id)
    {
        state = static_cast<int> (parameterManager.getValue (paramId));
        parameterManager.addParameterListener (paramId, this);
    }

    ThreeStateButton::~ThreeStateButton()
    {
        // Unregistering comes before cancelling, since a parameter change that arrived after the
        // cancel could queue another update for an object being destroyed.
        parameterManager.removeParameterListener (paramId, this);
        cancelPendingUpdate();
    }

    juce::Rectangle<float> ThreeStateButton::getHitArea (int position) const
    {
        // The position is clamped because state is taken from the parameter unchecked; a state of
        // 5 would use the last area instead of reading past the array.
        return hitAreas[juce::jlimit (0, 2, position)];
    }

    void ThreeStateButton::resized()
    {
        const auto w = static_cast<float> (getWidth());
        const auto h = static_cast<float> (getHeight());
        // Stacks three squares as wide as the button: top, middle and bottom. At 20 by 80 they
        // start at y = 0, 30 and 60. They stay apart only while the height is at least three times
        // the width.
        const auto s = juce::jmin (w, h);
        const auto s2 = juce::jmin (h - s, w);

        hitAreas[0] = { 0.0f, 0.0f, w, s };
        hitAreas[1] = { 0.0f, s + (h - s - s2 - w) / 2.0f, w, w };
        hitAreas[2] = { 0.0f, h - s2, w, s2 };
    }

    void ThreeStateButton::paint (juce::Graphics& g)
    {
        const auto d = static_cast<float> (dotInset);

        g.setColour (findColour (trackColourId, true));
        g.fillRect (juce::Rectangle<float> (static_cast<float> (getWidth() / 2), d, 1.0f,
                                            juce::jmax (0.0f, static_cast<float> (getHeight()) - 2.0f * d)));

        // All three dots are painted in the track colour first, and the current one is then
        // painted over in the dot colour. Only that last dot dims when the button is disabled.
        for (const auto& area : hitAreas)
            g.fillEllipse (area.reduced (d));

        g.setColour (findColour (dotColourId, true).withMultipliedAlpha (enabledAlpha (*this)));
        g.fillEllipse (getHitArea (state).reduced (d));
    }

    void ThreeStateButton::mouseDown (const juce::MouseEvent& e)
    {
        if (! isEnabled())
            return;

        // Areas are tested from the top, so where two overlap the upper one wins. A click between
        // them changes nothing.
        for (int position = 0; position < 3; ++position)
        {
            if (hitAreas[position].contains (e.position))
            {
                // The state is set here and not left to the parameter's notification, because
                // ChoiceSelector reads it for its label as soon as this method returns.
                state = position;
                parameterManager.setValue (paramId, static_cast<float> (position));
                repaint();
                return;
            }
        }
    }

    void ThreeStateButton::parameterChanged (const juce::String&, float)
    {
        // On the message thread the change is shown at once, and an update still queued is dropped
        // because this one covers it. Other threads may not touch the component, so they only
        // queue an update. Both paths call the virtual handleAsyncUpdate, so a subclass's override
        // runs too.
        if (juce::MessageManager::existsAndIsCurrentThread())
        {
            cancelPendingUpdate();
            handleAsyncUpdate();
        }
        else
        {
            triggerAsyncUpdate();
        }
    }

    void ThreeStateButton::handleAsyncUpdate()
    {
        // The value is read afresh instead of being carried over from the notification, so several
        // changes merged into one update end on the latest. The cast drops any fraction.
        state = static_cast<int> (parameterManager.getValue (paramId));
        repaint();
    }

    //==============================================================================
    TextEditor::TextEditor (bool)
    {
        setLookAndFeel (&lnf);
        setIndents (9, 0);
        // JUCE applies this font to text added from now on, so it is set before the field gets
        // content.
        setFont (Fonts::ABeeZeeRegular.withPointHeight (12.0f));
        setJustification (juce::Justification::centredLeft);
    }

    TextEditor::~TextEditor()
    {
        setLookAndFeel (nullptr);
    }

    void TextEditor::resized()
    {
        TextEditorBase::resized();
    }

    void TextEditor::paintOverChildren (juce::Graphics& g)
    {
        // The placeholder shows only in an empty field without focus and disappears as soon as the
        // user clicks in, before anything is typed.
        if (! hasKeyboardFocus (true) && isEmpty())
        {
            g.setColour (findColour (textColourId, true).withAlpha (0.5f));
            g.setFont (Fonts::ABeeZeeRegular.withPointHeight (12.0f));
            g.drawText (placeholder, juce::Rectangle<int> (9, 9, juce::jmax (0, getWidth() - 18), juce::jmax (0, getHeight() - 18)),
                        juce::Justification::centredLeft, true);
        }

        // The outline comes last, on top of the child components that hold the text. The call ends
        // up in drawTextEditorOutline of the look-and-feel attached in the constructor.
        getLookAndFeel().drawTextEditorOutline (g, getWidth(), getHeight(), *this);
    }

    void TextEditor::mouseDown (const juce::MouseEvent& e)
    {
        // no context menu on this field
        if (e.mods.isRightButtonDown())
            return;

        TextEditorBase::mouseDown (e);
    }

    void TextEditor::TextEditorLnf::fillTextEditorBackground (juce::Graphics&, int, int, juce::TextEditor& editor)
    {
        // The field stays transparent; its colours come from the window it sits in,
        // because this look-and-feel carries only the framework's table.
        auto* parent = editor.getParentComponent();

        // Without a parent there is nowhere to look the colours up, so the table keeps the values
        // it had.
        if (parent == nullptr)
            return;

        // Translates the skin's identifiers into the ones JUCE's editor and caret ask for. Doing
        // it on every background paint lets a changed skin colour reach the table at the next
        // repaint.
        setColour (juce::TextEditor::textColourId, parent->findColour (TextEditor::textColourId, true));
        setColour (juce::TextEditor::highlightedTextColourId, parent->findColour (TextEditor::highlightedTextColourId, true));
        setColour (juce::TextEditor::highlightColourId, parent->findColour (TextEditor::highlightColourId, true));
        setColour (juce::CaretComponent::caretColourId, parent->findColour (TextEditor::caretColourId, true));
    }

    void TextEditor::TextEditorLnf::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
    {
        auto* parent = editor.getParentComponent();
        g.setColour (parent != nullptr ? parent->findColour (TextEditor::outlineColourId, true)
                                       : findColour (TextEditor::outlineColourId));
        // The half-pixel offset puts the one-pixel line on whole pixels inside the bounds: at
        // width 100 it runs from 0.5 to 99.5 and covers 0 to 100.
        g.drawRoundedRectangle (0.5f, 0.5f, static_cast<float> (juce::jmax (0, width - 1)),
                                static_cast<float> (juce::jmax (0, height - 1)), 5.0f, 1.0f);
    }

    //==============================================================================
    MonoMeter::MonoMeter (zavida::ZavidaPluginProcessor& p, int i)
        : MonoMeterBase (p, i)
    {
    }

    void MonoMeter::resized()
    {
        layOut (6.0f, 3.0f);
    }

    void MonoMeter::paint (juce::Graphics& g)
    {
        drawMeter (g, updateLevel());
    }

    //==============================================================================
    GainReductionMeter::GainReductionMeter (zavida::ZavidaPluginProcessor& p, int i)
        : GainReductionMeterBase (p, i)
    {
    }

    void GainReductionMeter::resized()
    {
        const auto radiusX = static_cast<float> (getWidth()) / 2.0f;
        const auto radiusY = static_cast<float> (getHeight()) / 2.0f;
        // Clearing before the size check means an empty component keeps no strips from its earlier
        // size, and fillDot then draws nothing.
        rows.clear();

        if (radiusX <= 0.0f || radiusY <= 0.0f)
            return;

        // Builds the ellipse from strips one pixel high, each as wide as the ellipse at the middle
        // of its row. At 10 by 10, row 0 has dy = -0.9 and a half width of about 2.18, so its
        // strip starts near 2.82 and is about 4.36 wide.
        for (int row = 0; row < getHeight(); ++row)
        {
            const auto dy = (static_cast<float> (row) + 0.5f - radiusY) / radiusY;
            const auto halfWidth = radiusX * std::sqrt (juce::jmax (0.0f, 1.0f - dy * dy));
            rows.emplace_back (radiusX - halfWidth, static_cast<float> (row), 2.0f * halfWidth, 1.0f);
        }
    }

    void GainReductionMeter::fillDot (juce::Graphics& g) const
    {
        for (const auto& row : rows)
            g.fillRect (row);
    }

    void GainReductionMeter::paint (juce::Graphics& g)
    {
        amount = updateAmount();

        g.setColour (findColour (backgroundColourId, true));
        fillDot (g);

        // The indicator covers the same strips as the background, so the amount shows purely as
        // opacity and not as a change in size.
        g.setColour (findColour (indicatorColourId, true).withAlpha (alphaFor (amount)));
        fillDot (g);
    }
}
