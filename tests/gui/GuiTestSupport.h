#pragma once

#include "../TestDeclarations.h"
#include "../BareProcessor.h"

#include <EditorWindow.h>
#include <LookAndFeel.h>
#include <Stylesheet.h>
#include <gtest/gtest.h>

#include <deque>

namespace guitest
{
    using zavida::ParamData;
    using zavida::ParamType;
    using zavida::ParameterManager;

    /** A parameter manager over a few declarations of our own, kept alive as long as
        the manager because their text functions read them. */
    struct Parameters
    {
        Parameters()
        {
            auto& gain = declare (ParamType::Float, "gain", { -24.0f, 24.0f, 0.1f }, 0.0f);
            gain.label = "dB";
            declare (ParamType::Float, "fine", { 0.0f, 1.0f, 0.01f }, 0.5f);
            auto& mode = declare (ParamType::Choice, "mode", {}, 0.0f);
            mode.choices = { "Soft", "Hard", "Fold" };
            declare (ParamType::Bool, "switch", {}, 0.0f);
            auto& freq = declare (ParamType::Float, "freq", { 20.0f, 20000.0f, 1.0f }, 1000.0f);
            freq.stringFromValue = [] (float v, int) { return v >= 1000.0f ? juce::String (v / 1000.0f, 1) + "kHz"
                                                                            : juce::String (juce::roundToInt (v)) + "Hz"; };

            juce::Array<ParamData> list;

            for (auto& d : declarations)
                list.add (d);

            manager.initialise (processor, list, "Gui_state");
        }

        ParamData& declare (ParamType type, const juce::String& id, juce::NormalisableRange<float> range, float defaultValue)
        {
            return declareTestParameter (declarations, type, id, range, defaultValue);
        }

        std::deque<ParamData> declarations;
        BareProcessor processor;
        ParameterManager manager;
    };

    /** What the host hears of one parameter: gestures and normalised values, in order. */
    struct HostRecorder : juce::AudioProcessorParameter::Listener
    {
        explicit HostRecorder (juce::RangedAudioParameter& p) : parameter (p) { parameter.addListener (this); }
        ~HostRecorder() override { parameter.removeListener (this); }

        void parameterValueChanged (int, float value) override { events.push_back ("value " + juce::String (parameter.convertFrom0to1 (value), 2)); ++values; }
        void parameterGestureChanged (int, bool starting) override { events.push_back (starting ? "begin" : "end"); }

        int count (const juce::String& event) const { return static_cast<int> (std::count (events.begin(), events.end(), event)); }

        juce::RangedAudioParameter& parameter;
        std::vector<juce::String> events;
        int values = 0;
    };

    inline void pumpMessages (int milliseconds = 20)
    {
        dazeduv::host::runMessagesFor (milliseconds);
    }

    /** Runs the message loop until the condition holds, for at most the given time: a
        generous limit, which only a failing test reaches, since a window, its timers and
        its drawing may come very late on a busy machine (a sanitizer build beside
        another build). */
    template <typename Condition>
    bool pumpUntil (Condition condition, int timeoutMilliseconds = 30000)
    {
        // (the difference of two readings of the millisecond counter, which wraps)
        const auto start = juce::Time::getMillisecondCounter();

        while (! condition() && juce::Time::getMillisecondCounter() - start < static_cast<juce::uint32> (timeoutMilliseconds))
            pumpMessages (10);

        return condition();
    }

    inline juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> position, juce::Point<float> downPosition,
                                     juce::ModifierKeys mods = juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier),
                                     int clicks = 1)
    {
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, mods,
                                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                                 &c, &c, now, downPosition, now, clicks, position != downPosition);
    }

    inline juce::ModifierKeys leftButton (bool shift = false)
    {
        return juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | (shift ? juce::ModifierKeys::shiftModifier : 0));
    }

    inline juce::Image snapshot (juce::Component& c)
    {
        return c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
    }

    /** A component that carries the product's look-and-feel, as the editor window does. */
    struct Window : juce::Component
    {
        Window() { setLookAndFeel (&lookAndFeel); setSize (200, 400); }
        ~Window() override { setLookAndFeel (nullptr); }

        PluginLookAndFeel lookAndFeel;
    };
}
