/*
 * Takes a typed preset name over a dimmed window and hands it to the processor. The save button
 * and the return key run the same handler, while cancel or a click outside the panel only hides
 * the overlay. Showing or hiding it empties the field, so each use starts blank. The panel
 * rectangle set in resized() is what paint() draws and mouseDown() tests.
 */
namespace zedavez
{
    SaveComponent::SaveComponent (zavida::ZavidaPluginProcessor& p) : processor (p)
    {
        title.setFont (Fonts::ABeeZeeRegular.withPointHeight (14.0f));
        title.setJustificationType (juce::Justification::centredLeft);
        nameField.setPlaceholder ("preset name here ...");
        nameField.addListener (this);

        addAndMakeVisible (title);
        addAndMakeVisible (nameField);
        addAndMakeVisible (cancelButton);
        addAndMakeVisible (saveButton);

        cancelButton.onClick = [this]
        {
            clearName();
            setVisible (false);
        };

        saveButton.onClick = [this]
        {
            // An empty name stores nothing and leaves the overlay open.
            if (nameField.isEmpty())
                return;

            // the name is stored exactly as typed; the processor makes the file name safe
            processor.savePreset (nameField.getText());
            // Hide only after the text has been read, because visibilityChanged() clears the
            // field.
            setVisible (false);
        };
    }

    SaveComponent::~SaveComponent()
    {
        nameField.removeListener (this);
    }

    void SaveComponent::clearName()
    {
        nameField.clear();
    }

    void SaveComponent::resized()
    {
        const auto cx = getWidth() / 2;
        const auto cy = getHeight() / 2;

        // At 600 by 400 the centre is 300, 200, so the panel starts at 135, 110 and the name field
        // at 167, 183.
        panel = { cx - 165, cy - 90, 330, 180 };
        title.setBounds (cx - 132, cy - 57, 265, 26);
        nameField.setBounds (panel.getX() + 32, panel.getY() + 73, 265, 29);
        cancelButton.setBounds (cx - 133, cy + 23, 131, 29);
        saveButton.setBounds (cx + 1, cy + 23, 131, 29);
    }

    void SaveComponent::paint (juce::Graphics& g)
    {
        g.fillAll (findColour (dimColourId, true));
        g.setColour (findColour (panelColourId, true));
        g.fillRect (panel);

        const auto outline = findColour (outlineColourId, true);
        g.setColour (outline);
        g.drawRect (panel, 1);
        title.setColour (juce::Label::textColourId, outline);
    }

    void SaveComponent::visibilityChanged()
    {
        clearName();
    }

    void SaveComponent::mouseDown (const juce::MouseEvent& e)
    {
        // Converted because panel is in this component's coordinates.
        const auto position = e.getEventRelativeTo (this).getPosition();

        if (! panel.contains (position))
            setVisible (false);
    }

    void SaveComponent::textEditorReturnKeyPressed (juce::TextEditor&)
    {
        // Calling an empty std::function would throw.
        if (saveButton.onClick)
            saveButton.onClick();
    }
}
