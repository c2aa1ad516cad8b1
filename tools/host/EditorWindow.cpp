/*
 * Shows a hosted plug-in's editor in a desktop window, copies its pixels back from the screen, and
 * sends it pointer and keyboard input through the display. The editor leads on size: whatever
 * changes its bounds, childBoundsChanged makes the window follow. The display answers only while
 * messages are dispatched, so construction, resizing and each input step end in runMessagesFor,
 * which has to run on the message thread.
 */
#include "EditorWindow.h"

#include "DisplayEvents.h"
#include "HostError.h"
#include "ScreenAccess.h"

namespace dazeduv::host
{
    EditorWindow::EditorWindow (juce::AudioPluginInstance& instanceIn, const juce::String& title)
        : instance (instanceIn)
    {
        if (! instance.hasEditor())
            throw HostError ("the plug-in has no editor");

        if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
            throw HostError ("no display to show the editor on (set DISPLAY, or run under xvfb-run)");

        prepareTheDisplay();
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
        // The processor keeps a pointer to its active editor, so it must hear of the deletion
        // while the editor still exists.
        if (editor != nullptr)
            instance.editorBeingDeleted (editor.get());

        removeChildComponent (editor.get());
        editor.reset();
        removeFromDesktop();
    }

    void EditorWindow::resizeEditor (int width, int height)
    {
        // Only the editor is sized here. If its limits turn the request into another size, the
        // window takes that size through childBoundsChanged.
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

        // A grab that returns another number of pixels than the area holds gives a null image, so
        // callers must test the result before using it.
        if (pixels.size() != static_cast<size_t> (area.getWidth()) * static_cast<size_t> (area.getHeight()))
            return {};

        juce::Image image (juce::Image::ARGB, area.getWidth(), area.getHeight(), false);
        const juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
                bitmap.setPixelColour (x, y, juce::Colour (pixels[static_cast<size_t> (y * area.getWidth() + x)]));

        return image;
    }

    namespace
    {
        void orThrow (bool done)
        {
            if (! done)
                throw HostError ("the display takes no test input (XTEST)");
        }
    }

    void EditorWindow::click (juce::Point<int> point)
    {
        // The window's position is read anew for each click: a window at (40, 40) and a point (10,
        // 20) give the screen position (50, 60).
        const auto target = getScreenPosition() + point;
        orThrow (movePointerTo (target.x, target.y));
        runMessagesFor (30);
        orThrow (pressMouseButton (true));
        runMessagesFor (30);
        orThrow (pressMouseButton (false));
        runMessagesFor (60);
    }

    void EditorWindow::drag (juce::Point<int> from, juce::Point<int> to)
    {
        const auto start = getScreenPosition() + from;
        orThrow (movePointerTo (start.x, start.y));
        runMessagesFor (30);
        orThrow (pressMouseButton (true));
        runMessagesFor (30);

        constexpr int steps = 10;

        for (int step = 1; step <= steps; ++step)
        {
            // Multiplying before dividing keeps the whole-number rounding from adding up: over 25
            // pixels, step 3 lies at 75 / 10 = 7, and step 10 lands exactly on the end point.
            const auto p = start + (to - from) * step / steps;
            orThrow (movePointerTo (p.x, p.y));
            runMessagesFor (15);
        }

        orThrow (pressMouseButton (false));
        runMessagesFor (60);
    }

    void EditorWindow::type (const juce::String& text)
    {
        orThrow (typeText (text.toRawUTF8()));
        runMessagesFor (60);
    }

    void runMessagesFor (int milliseconds)
    {
        // in short slices, with the display's events read already dispatched between them
        // (time as the difference of two readings of the millisecond counter, which wraps)
        const auto wanted = static_cast<juce::uint32> (juce::jmax (0, milliseconds));
        const auto start = juce::Time::getMillisecondCounter();

        for (;;)
        {
            // This comes before the time test, so even a wait of 0 ms dispatches what was already
            // read.
            dispatchDisplayEventsReadAlready();
            const auto elapsed = juce::Time::getMillisecondCounter() - start;

            if (elapsed >= wanted)
                return;

            // The time left is capped at 10 ms, so a wait of 25 ms runs in slices of about 10, 10
            // and 5.
            juce::MessageManager::getInstance()->runDispatchLoopUntil (static_cast<int> (juce::jmin<juce::uint32> (wanted - elapsed, 10)));
        }
    }
}
