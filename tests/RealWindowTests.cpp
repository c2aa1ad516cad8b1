// One test of the window as a user meets it: the host tool shows the built plug-in's
// editor on the display, and a separate program (xdotool) moves the pointer, drags
// a knob and clicks a switch. The host then reports the values and a picture.
#include "TestPaths.h"
#include "gui/GuiTestSupport.h"

#include <ScreenAccess.h>
#include <Stylesheet.h>

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace real_window_tests
{
namespace
{
    /** Reads the child's output up to and including a line that starts with prefix. */
    juce::String readUntilLineStarting (juce::ChildProcess& child, const juce::String& prefix, juce::String& everything)
    {
        // a byte at a time: the pipe is read through a buffered stream that would
        // otherwise wait for more than the child has written
        std::string line;
        char c = 0;

        while (child.readProcessOutput (&c, 1) == 1)
        {
            everything += juce::String::charToString (static_cast<juce::juce_wchar> (static_cast<unsigned char> (c)));

            if (c != '\n')
            {
                line += c;
                continue;
            }

            if (juce::String (line).startsWith (prefix))
                return juce::String (line);

            line.clear();
        }

        return {};
    }

    bool xdotool (const juce::String& arguments)
    {
        juce::ChildProcess tool;
        return tool.start ("xdotool " + arguments, 0) && tool.waitForProcessToFinish (10000) && tool.getExitCode() == 0;
    }

    /** How far apart two colours are, the largest difference of a channel. */
    int distance (juce::Colour a, juce::Colour b)
    {
        return juce::jmax (std::abs (a.getRed() - b.getRed()), std::abs (a.getGreen() - b.getGreen()),
                           std::abs (a.getBlue() - b.getBlue()));
    }

    /** The colour in an area closest to the wanted one, and how close it is. */
    int closestTo (const juce::Image& image, juce::Rectangle<int> area, juce::Colour wanted)
    {
        int best = 255;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                best = juce::jmin (best, distance (image.getPixelAt (x, y), wanted));

        return best;
    }
}

TEST (RealWindow, DraggingAKnobAndClickingASwitchReachTheHost)
{
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs a display; scripts/run-tests.sh runs one";

    ASSERT_TRUE (xdotool ("version")) << "xdotool is missing (scripts/setup.sh installs it)";

    const juce::TemporaryFile picture (".png");
    const juce::TemporaryFile done (".done");

    juce::ChildProcess host;
    ASSERT_TRUE (host.start (juce::StringArray { TestPaths::hostTool().getFullPathName(),
                                                 "--plugin", TestPaths::builtBundle().getFullPathName(),
                                                 "--screenshot", picture.getFile().getFullPathName(),
                                                 "--until", done.getFile().getFullPathName(),
                                                 "--seconds", "0.5" }));

    juce::String output;
    auto where = juce::StringArray::fromTokens (readUntilLineStarting (host, "window at:", output)
                                                    .fromFirstOccurrenceOf (":", false, false), true);
    where.removeEmptyStrings();
    ASSERT_EQ (where.size(), 4) << output;
    const auto x = where[0].getIntValue();
    const auto y = where[1].getIntValue();
    ASSERT_EQ (where[2].getIntValue(), 832) << output;

    // drag "drive" up by 50 pixels, a fifth of the 250 a full turn takes, then switch Thicken off
    const auto drive = juce::Point<int> (x + 139, y + 282);
    EXPECT_TRUE (xdotool ("mousemove " + juce::String (drive.x) + " " + juce::String (drive.y) + " sleep 0.2 mousedown 1 sleep 0.1"
                          + " mousemove " + juce::String (drive.x) + " " + juce::String (drive.y - 10) + " sleep 0.1"
                          + " mousemove " + juce::String (drive.x) + " " + juce::String (drive.y - 30) + " sleep 0.1"
                          + " mousemove " + juce::String (drive.x) + " " + juce::String (drive.y - 50) + " sleep 0.2 mouseup 1"));
    EXPECT_TRUE (xdotool ("mousemove " + juce::String (x + 322) + " " + juce::String (y + 135) + " sleep 0.2 click 1 sleep 0.5"));

    ASSERT_TRUE (done.getFile().create());
    ASSERT_TRUE (host.waitForProcessToFinish (60000));
    output += host.readAllProcessOutput();
    EXPECT_EQ (host.getExitCode(), 0u) << output;

    // what the host reads back through the plug-in's parameters
    EXPECT_TRUE (output.contains ("thicken_power = Off")) << output;
    const auto driveLine = juce::StringArray::fromLines (output).joinIntoString ("\n").fromFirstOccurrenceOf ("control_drive = ", false, false)
                                                                                    .upToFirstOccurrenceOf ("\n", false, false);
    EXPECT_NEAR (driveLine.getFloatValue(), 50.0f + 20.0f, 6.0f) << output; // from its default of 50 %

    // the picture: the powered module titles in their colours, Thicken's dimmed
    const auto image = juce::ImageFileFormat::loadFrom (picture.getFile());
    ASSERT_TRUE (image.isValid());
    EXPECT_LE (closestTo (image, { 130, 120, 76, 26 }, Stylesheet::Colours::ControlMain), 8);
    EXPECT_LE (closestTo (image, { 620, 120, 76, 26 }, Stylesheet::Colours::FlavourMain), 8);
    EXPECT_GT (closestTo (image, { 376, 120, 76, 26 }, Stylesheet::Colours::ThickenMain), 40);
}

TEST (RealWindow, TheHostsMessageLoopTakesDisplayEventsThatAWaitForAReplyHasReadAlready)
{
    // Another program resizes a window of ours, and before the loop runs a call that waits
    // for the display's reply reads that event off the socket into the display library's
    // queue: the loop must still take it (it left an embedded editor's frame at 1 x 1).
    if (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isEmpty())
        GTEST_SKIP() << "needs a display; scripts/run-tests.sh runs one";

    dazeduv::host::prepareTheDisplay();
    juce::Component window;
    window.setOpaque (true);
    window.setSize (200, 100);
    window.addToDesktop (juce::ComponentPeer::windowIsResizable); // (a window manager would hold a fixed size)
    window.setVisible (true);
    dazeduv::host::runMessagesFor (200);
    ASSERT_NE (window.getPeer(), nullptr);

    const auto id = juce::String (static_cast<juce::uint64> (reinterpret_cast<juce::pointer_sized_uint> (window.getPeer()->getNativeHandle())));
    ASSERT_TRUE (xdotool ("windowsize " + id + " 300 150"));
    juce::Thread::sleep (100); // (no messages meanwhile: the event waits on the socket)
    juce::Desktop::getMousePosition(); // a call that waits for the display's reply

    guitest::pumpUntil ([&] { return window.getWidth() == 300; }, 10000);
    EXPECT_EQ (window.getBounds().withZeroOrigin(), juce::Rectangle<int> (300, 150));
}
} // namespace real_window_tests
