#include "EditorWindow.h"

#include "HostError.h"
#include "ScreenGrab.h"

namespace dazeduv::host
{
    EditorWindow::EditorWindow (juce::AudioPluginInstance& instanceIn, const juce::String& title)
        : instance (instanceIn)
    {
        if (! instance.hasEditor())
            throw HostError ("the plug-in has no editor");

        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
            throw HostError ("no display to show the editor on (set DISPLAY, or run under xvfb-run)");

        letXErrorsPass();
        editor.reset (instance.createEditorIfNeeded());

        if (editor == nullptr)
            throw HostError ("the plug-in did not create its editor");

        setName (title);
        setOpaque (true);
        addAndMakeVisible (*editor);
        setSize (editor->getWidth(), editor->getHeight());
        setTopLeftPosition (40, 40);
        addToDesktop (juce::ComponentPeer::windowHasTitleBar | juce::ComponentPeer::windowAppearsOnTaskbar);
        setVisible (true);
        runMessagesFor (200);
    }

    EditorWindow::~EditorWindow()
    {
        if (editor != nullptr)
            instance.editorBeingDeleted (editor.get());

        removeChildComponent (editor.get());
        editor.reset();
        removeFromDesktop();
    }

    void EditorWindow::resizeEditor (int width, int height)
    {
        editor->setSize (width, height);
        runMessagesFor (50);
    }

    void EditorWindow::childBoundsChanged (juce::Component* child)
    {
        if (child == editor.get())
            setSize (editor->getWidth(), editor->getHeight());
    }

    juce::Rectangle<int> EditorWindow::getScreenArea() const
    {
        return getScreenBounds();
    }

    juce::Image EditorWindow::capture() const
    {
        const auto area = getScreenArea();
        const auto pixels = grabScreenArea (area.getX(), area.getY(), area.getWidth(), area.getHeight());

        if (pixels.size() != static_cast<size_t> (area.getWidth()) * static_cast<size_t> (area.getHeight()))
            return {};

        juce::Image image (juce::Image::ARGB, area.getWidth(), area.getHeight(), false);
        const juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
                bitmap.setPixelColour (x, y, juce::Colour (pixels[static_cast<size_t> (y * area.getWidth() + x)]));

        return image;
    }

    void runMessagesFor (int milliseconds)
    {
        juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
    }
}
