/*
 * Checks how sliders, buttons and caption labels stay in step with the parameters they are bound
 * to. Each test builds its own parameters and a widget, binds the two, then changes one side and
 * reads the other. Small listeners record what the widget or emitter announces, and a host
 * recorder does the same on the parameter side, so an echo shows up as an extra entry. Changes
 * made on the message thread are checked at once, while changes from another thread and simulated
 * clicks need the message loop pumped first.
 */
#include "GuiTestSupport.h"

#include <thread>

namespace attachment_tests
{
using namespace guitest;

namespace
{
    // Keeps one entry per notification, so the length of the list is the number of updates. It
    // holds a reference and unregisters on destruction, so the slider has to outlive it.
    struct SliderChanges : juce::Slider::Listener
    {
        explicit SliderChanges (juce::Slider& s) : slider (s) { slider.addListener (this); }
        ~SliderChanges() override { slider.removeListener (this); }
        void sliderValueChanged (juce::Slider*) override { values.push_back (slider.getValue()); }

        juce::Slider& slider;
        std::vector<double> values;
    };

    struct Texts : zavida::ControlAttachedLabelEmitter::Listener
    {
        void textChanged (const juce::String& text) override { heard.add (text); }
        juce::StringArray heard;
    };
}

TEST (SliderAttachment, TakesTheParameterRangeValueAndTexts)
{
    // The value is set before the attachment exists, so the slider can only show 3 if the
    // attachment reads the current value while it is built.
    Parameters p;
    p.manager.setValue ("gain", 3.0f);
    juce::Slider slider;
    zavida::SliderAttachment attachment (p.manager, "gain", slider);

    EXPECT_DOUBLE_EQ (slider.getMinimum(), -24.0);
    EXPECT_DOUBLE_EQ (slider.getMaximum(), 24.0);
    EXPECT_NEAR (slider.getValue(), 3.0, 1e-6);
    EXPECT_EQ (slider.getTextFromValue (3.0), "3.0dB");
    EXPECT_NEAR (slider.getValueFromText ("-7.5 dB"), -7.5, 1e-6);

    // snapping follows the parameter's interval of 0.1
    slider.setValue (1.234, juce::sendNotificationSync);
    EXPECT_NEAR (slider.getValue(), 1.2, 1e-6);
    EXPECT_NEAR (p.manager.getValue ("gain"), 1.2f, 1e-5f);
    // 99 lies beyond the range, so the slider clamps it and the parameter receives 24.
    slider.setValue (99.0, juce::sendNotificationSync);
    EXPECT_NEAR (p.manager.getValue ("gain"), 24.0f, 1e-5f);

    // double-click return goes to the declaration's default
    EXPECT_TRUE (slider.isDoubleClickReturnEnabled());
    EXPECT_DOUBLE_EQ (slider.getDoubleClickReturnValue(), 0.0);
}

TEST (SliderAttachment, ChoiceAndSwitchTexts)
{
    Parameters p;
    juce::Slider choice, toggle;
    zavida::SliderAttachment a (p.manager, "mode", choice);
    zavida::SliderAttachment b (p.manager, "switch", toggle);

    EXPECT_EQ (choice.getTextFromValue (2.0), "Fold");
    // Typed choices match whatever their case: "hard" gives index 1, although the entry is spelled
    // "Hard".
    EXPECT_DOUBLE_EQ (choice.getValueFromText ("hard"), 1.0);
    EXPECT_EQ (toggle.getTextFromValue (1.0), "On");
    EXPECT_DOUBLE_EQ (toggle.getValueFromText ("off"), 0.0);
}

TEST (SliderAttachment, UnknownIdThrows)
{
    Parameters p;
    juce::Slider slider;
    // The exception leaves the constructor itself, so an unknown id never yields an attachment
    // that is bound to nothing.
    EXPECT_THROW (zavida::SliderAttachment (p.manager, "nope", slider), std::out_of_range);
    juce::ToggleButton button;
    EXPECT_THROW (zavida::ButtonAttachment (p.manager, "nope", button), std::out_of_range);
}

TEST (SliderAttachment, ParameterChangeMovesSliderWithoutWritingBack)
{
    Parameters p;
    juce::Slider slider;
    zavida::SliderAttachment attachment (p.manager, "gain", slider);
    // Both recorders start after the attachment is made, so the initial synchronisation is not
    // counted.
    HostRecorder host (*p.manager.getParam ("gain"));
    SliderChanges changes (slider);

    p.manager.setValue ("gain", -6.0f);

    EXPECT_NEAR (slider.getValue(), -6.0, 1e-6);
    EXPECT_EQ (changes.values.size(), 1u);
    // exactly the one change the host made: the slider did not send it back
    EXPECT_EQ (host.values, 1);
}

TEST (SliderAttachment, AutomationFromAnotherThreadCoalescesIntoOneUpdate)
{
    Parameters p;
    juce::Slider slider;
    zavida::SliderAttachment attachment (p.manager, "gain", slider);
    SliderChanges changes (slider);

    std::thread host ([&p]
    {
        // Sends 1001 values from -24 up to -24 + 0.048 * 1000 = 24; only the last one should be
        // left for the slider.
        for (int i = 0; i <= 1000; ++i)
            p.manager.setValue ("gain", -24.0f + 0.048f * static_cast<float> (i));
    });
    host.join();

    // nothing reaches the widget until the message thread runs
    EXPECT_TRUE (changes.values.empty());
    ASSERT_TRUE (pumpUntil ([&] { return ! changes.values.empty(); }));
    // The wait above ends at the first update; this extra time lets a second one show itself
    // before the count is checked.
    pumpMessages (100);

    ASSERT_EQ (changes.values.size(), 1u);
    EXPECT_NEAR (slider.getValue(), 24.0, 1e-4);
}

TEST (ButtonAttachment, ClickIsOneGestureAndHostChangeDoesNotWriteBack)
{
    Parameters p;
    juce::ToggleButton button;
    button.setClickingTogglesState (true);
    zavida::ButtonAttachment attachment (p.manager, "switch", button);
    HostRecorder host (*p.manager.getParam ("switch"));

    EXPECT_FALSE (button.getToggleState());
    button.triggerClick();
    // triggerClick only posts a message, so the click happens while messages are pumped.
    pumpMessages();

    EXPECT_TRUE (button.getToggleState());
    EXPECT_EQ (host.events, (std::vector<juce::String> { "begin", "value 1.00", "end" }));

    button.triggerClick();
    pumpMessages();
    EXPECT_FALSE (button.getToggleState());
    EXPECT_EQ (host.count ("begin"), 2);
    EXPECT_EQ (host.events.back(), "end");

    host.events.clear();
    p.manager.setNormValue ("switch", 0.7f);
    EXPECT_TRUE (button.getToggleState());
    EXPECT_EQ (host.count ("begin"), 0);
    // Two clicks and one host change make three; a button that wrote the host's change back would
    // make it four.
    EXPECT_EQ (host.values, 3);
}

TEST (LabelEmitter, ValueTextOnlyWhileHeldAndNameReturnsAtNextTick)
{
    zavida::ControlAttachedLabelEmitter emitter ("drive", 30.0f);
    Texts texts;
    emitter.addListener (&texts);

    // Without a hold the text is only remembered. The hold below then sends it, which is why
    // "3.0dB" is the first text heard.
    emitter.setValueText ("3.0dB");
    EXPECT_TRUE (texts.heard.isEmpty());
    EXPECT_EQ (emitter.getShownText(), "drive");

    emitter.holdValueText();
    emitter.setValueText ("4.0dB");
    EXPECT_EQ (texts.heard, juce::StringArray ({ "3.0dB", "4.0dB" }));

    // while held the name does not come back, however long it waits
    pumpMessages (100);
    EXPECT_EQ (texts.heard.size(), 2);
    EXPECT_TRUE (emitter.isTimerRunning());

    emitter.releaseValueText();
    EXPECT_TRUE (pumpUntil ([&texts] { return texts.heard[texts.heard.size() - 1] == "drive"; }));
    EXPECT_FALSE (emitter.isTimerRunning());
    // The listener is declared after the emitter and so is destroyed first; it has to be removed
    // before that.
    emitter.removeListener (&texts);
}
} // namespace attachment_tests
