#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace dazeduv::host
{
    /** A hosted instance's editor in a top-level window of its own, as a host shows
        it: the window follows the size the plug-in asks for, and resizing the
        editor goes through the plug-in's own size limits. */
    class EditorWindow : private juce::Component
    {
    public:
        /** Throws a HostError when the plug-in has no editor or there is no display. */
        EditorWindow (juce::AudioPluginInstance& instance, const juce::String& title);
        ~EditorWindow() override;

        juce::AudioProcessorEditor& getEditor() noexcept { return *editor; }

        /** Asks for a new size the way a host's window frame does. */
        void resizeEditor (int width, int height);

        /** The window's area on the screen, in pixels. */
        juce::Rectangle<int> getScreenArea() const;

        /** What the display shows of the window now. */
        juce::Image capture() const;

    private:
        void childBoundsChanged (juce::Component*) override;

        juce::AudioPluginInstance& instance;
        std::unique_ptr<juce::AudioProcessorEditor> editor;

        JUCE_DECLARE_NON_COPYABLE (EditorWindow)
    };

    /** Runs the message loop for about the given time. */
    void runMessagesFor (int milliseconds);
}
