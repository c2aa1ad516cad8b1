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

        /** A user's input at a point of the window, through the display: it reaches the
            plug-in's own window as a real mouse and keyboard would. Each lets the
            message loop run after it. Throw a HostError when the display takes no
            such input. */
        void click (juce::Point<int> point);
        void drag (juce::Point<int> from, juce::Point<int> to);
        void type (const juce::String& text);

    private:
        void childBoundsChanged (juce::Component*) override;

        juce::AudioPluginInstance& instance;
        std::unique_ptr<juce::AudioProcessorEditor> editor;

        JUCE_DECLARE_NON_COPYABLE (EditorWindow)
    };

    /** Runs the message loop for about the given time, the display's events included
        (see dispatchDisplayEventsReadAlready). */
    void runMessagesFor (int milliseconds);
}
