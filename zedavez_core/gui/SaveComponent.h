/*
 * Holds the overlay's widgets by value and the processor by reference, so it owns its controls but
 * not the object it saves through. The accessors for the widgets return references into the
 * overlay, which are valid only while it lives.
 */
#pragma once

namespace zedavez
{
    /** The overlay that stores the current settings as a user preset under a typed
        name. It dims the whole window; the editor shows it, it hides itself. */
    class SaveComponent : public juce::Component,
                          public juce::TextEditor::Listener
    {
    public:
        /* Aliases of the shared widget ids, so the colours ZedavezLookAndFeel sets under those ids
           also apply here. */
        enum ColourIds : int
        {
            dimColourId = WidgetColourIds::saveDimColourId,
            panelColourId = WidgetColourIds::savePanelColourId,
            outlineColourId = WidgetColourIds::saveOutlineColourId
        };

        explicit SaveComponent (zavida::ZavidaPluginProcessor& processor);
        ~SaveComponent() override;

        void mouseDown (const juce::MouseEvent&) override;
        void visibilityChanged() override;
        void paint (juce::Graphics&) override;
        void resized() override;
        void textEditorReturnKeyPressed (juce::TextEditor&) override;

        juce::Rectangle<int> getPanelBounds() const noexcept { return panel; }
        juce::Label& getTitle() noexcept { return title; }
        TextEditor& getNameField() noexcept { return nameField; }
        TextButton& getCancelButton() noexcept { return cancelButton; }
        TextButton& getSaveButton() noexcept { return saveButton; }

    private:
        void clearName();

        /* Must outlive this component, since the save handler calls it. */
        zavida::ZavidaPluginProcessor& processor;
        /* In local coordinates; empty until resized() first runs. */
        juce::Rectangle<int> panel;
        juce::Label title { {}, "name your preset" };
        TextEditor nameField { false };
        TextButton cancelButton { "cancel" };
        TextButton saveButton { "save" };

        JUCE_DECLARE_NON_COPYABLE (SaveComponent)
    };
}
