/*
 * Paints the preset header, the list rows and the browser panel, and builds the browser's lists.
 * PresetWindow creates a ListComponent for a data flag, that creates a ListWrapper, and the
 * wrapper creates one ListEntryComponent per preset handed to it. The same flag travels down this
 * chain and finally selects which piece of the preset a row prints. The window also hands its base
 * class the sort order and the pinned category.
 */
namespace zedavez
{
    namespace
    {
        // brightening and darkening by half, channel by channel and truncated, as the
        // selector's pressed and hovered looks are defined
        juce::Colour darkenedByHalf (juce::Colour c)
        {
            // Dividing by 1.5 keeps two thirds of the channel, and the cast drops the fraction:
            // 200 gives 133.3 and so 133. Alpha is passed through untouched.
            const auto channel = [] (juce::uint8 v) { return static_cast<juce::uint8> (static_cast<float> (v) / 1.5f); };
            return juce::Colour (channel (c.getRed()), channel (c.getGreen()), channel (c.getBlue()), c.getAlpha());
        }

        juce::Colour brightenedByHalf (juce::Colour c)
        {
            // Shrinks the distance to 255 by the same factor: for 200 the distance 55 becomes
            // 36.7, giving 218.3 and so 218. The result stays within 0 to 255, so the cast cannot
            // overflow, and white stays white.
            const auto channel = [] (juce::uint8 v) { return static_cast<juce::uint8> (255.0f - (255.0f - static_cast<float> (v)) / 1.5f); };
            return juce::Colour (channel (c.getRed()), channel (c.getGreen()), channel (c.getBlue()), c.getAlpha());
        }
    }

    void PresetCombo::paint (juce::Graphics& g)
    {
        const auto w = getWidth();
        const auto h = getHeight();

        g.setColour (findColour (lineColourId, true));
        g.fillRect (0, h - 1, w, 1);

        auto colour = findColour (textColourId, true);

        // Both effects can apply at once, and their order matters. A channel of 200 that is
        // pressed and hovered goes to 133 and then to 173; brightening first would give 218 and
        // then 145.
        if (isMouseButtonDown())
            colour = darkenedByHalf (colour);

        if (hovering)
            colour = brightenedByHalf (colour);

        g.setColour (colour);
        g.setFont (Fonts::ABeeZeeRegular.withPointHeight (11.0f));
        // The text keeps 50 pixels free on either side and sits 3 pixels above centre. The jmax
        // calls stop the width going negative when the combo is narrower than 100. Without a
        // preset the placeholder is drawn as it is, not lowercased.
        g.drawText (shownPreset.has_value() ? shownPreset->name.toLowerCase() : zavida::Preset::noPresetName,
                    juce::Rectangle<int> (50, -3, juce::jmax (0, w - 100), juce::jmax (0, h)), juce::Justification::centred, true);
    }

    //==============================================================================
    void ListEntryComponent::paint (juce::Graphics& g)
    {
        const auto w = getWidth();
        const auto h = getHeight();
        const auto hovered = isMouseOverOrDragging();
        // The cast picks the 8-bit overload of withAlpha; 191 of 255 is about 75 percent. It
        // replaces any alpha the colour had, and the selection outline below fades with the text.
        const auto colour = findColour (textColourId, true).withAlpha (static_cast<juce::uint8> (hovered ? 191 : 255));
        const auto value = preset.getDataForType (flag);

        g.setColour (colour);

        // The preset's data is a variant. If the flag yields something other than a string, get_if
        // returns null and the row prints no text, but can still show its outline.
        if (const auto* text = std::get_if<juce::String> (&value))
        {
            g.setFont (Fonts::ABeeZeeRegular.withPointHeight (10.0f));
            g.drawText (text->toLowerCase(), juce::Rectangle<int> (9, 1, juce::jmax (0, w - 18), juce::jmax (0, h - 2)),
                        juce::Justification::centredLeft, true);
        }

        if (selected)
            g.drawRoundedRectangle (juce::Rectangle<int> (2, 1, juce::jmax (0, w - 4), juce::jmax (0, h - 2)).toFloat(), 5.0f, 1.0f);
    }

    std::unique_ptr<zavida::ListEntryComponentBase> ListWrapper::createEntryForRow (zavida::Preset entry)
    {
        // The entry arrives by value and is moved on, so the row component gets its own preset
        // without another copy here.
        return std::make_unique<ListEntryComponent> (flag, presetManager, std::move (entry));
    }

    std::unique_ptr<zavida::ListWrapperBase> ListComponent::createListBase (zavida::PresetManager& manager, zavida::PresetDataFlags f)
    {
        return std::make_unique<ListWrapper> (manager, f);
    }

    //==============================================================================
    PresetWindow::PresetWindow (zavida::PresetManager& manager, juce::Rectangle<int> p, const std::vector<zavida::PresetDataFlags>& columns)
        : PresetWindowBase (manager, p, columns)
    {
        // These assignments run after the base constructor has finished, so nothing the base does
        // during construction can see them.
        pinnedEntries = { { zavida::PresetDataFlags::category, juce::String ("User") } };
        comparator = comesBefore;
    }

    bool PresetWindow::comesBefore (const zavida::Preset& a, const zavida::Preset& b)
    {
        const auto aDefault = a.name.equalsIgnoreCase (Constants::DEF_PRESET_NAME);
        const auto bDefault = b.name.equalsIgnoreCase (Constants::DEF_PRESET_NAME);

        // Exactly one of the two is the default, so it wins whatever its category. If both or
        // neither are, the category and then the name decide.
        if (aDefault != bDefault)
            return aDefault;

        if (a.category != b.category)
            return a.category.compare (b.category) < 0;

        // These comparisons are case-sensitive, unlike the default check. Equal presets give false
        // in both directions, as sorting requires of a strict ordering.
        return a.name.compare (b.name) < 0;
    }

    void PresetWindow::resized()
    {
        PresetWindowBase::resized();
    }

    void PresetWindow::paint (juce::Graphics& g)
    {
        g.setColour (findColour (backgroundColourId, true));
        g.fillRect (panel);

        const auto outline = findColour (outlineColourId, true);
        g.setColour (outline);
        g.drawRect (panel, 1);

        // One divider, a pixel wide, is centred on the column edge. With the panel at x = 10 and a
        // column width of 200 it spans 209.5 to 210.5.
        const auto c = static_cast<float> (getColumnWidth (0, 2));
        g.drawRect (juce::Rectangle<float> (static_cast<float> (panel.getX()) + c - 0.5f, static_cast<float> (panel.getY()),
                                            1.0f, static_cast<float> (panel.getHeight())), 1.0f);
    }

    std::unique_ptr<zavida::ListComponentBase> PresetWindow::createListComponent (zavida::PresetManager& manager, zavida::PresetDataFlags f)
    {
        auto list = std::make_unique<ListComponent> (manager, f);
        // Margins are assigned before resized() so that the layout runs with the new values. In
        // the same way each scroll bar setting is followed by its own updateScrollBar().
        list->topMargin = list->leftMargin = list->bottomMargin = list->rightMargin = 10;
        list->resized();
        list->viewport.barThickness = 2.0f;
        list->viewport.updateScrollBar();
        list->viewport.barOffset = 7.0f;
        list->viewport.updateScrollBar();
        return list;
    }
}
