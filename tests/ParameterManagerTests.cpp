/*
 * Builds a ParameterManager over a small declaration list and a bare processor, and checks how a
 * value set by a caller reaches its two kinds of receiver. Listeners are called inside the setter,
 * on the setter's thread, while a parameter's callback waits in a queue until
 * processPendingChanges runs, usually on a short-lived thread that plays the audio thread.
 * Callbacks append to one shared vector, and the first block runs the callback of each declared
 * parameter. Tests that count later dispatches therefore run one block and clear the vector before
 * making their own changes. The remaining tests cover the state tree with its hidden values,
 * preset loading, host ranges and unknown ids.
 */
#include "BareProcessor.h"
#include "TestDeclarations.h"

#include <PluginProcessor.h>
#include <gtest/gtest.h>

#include <thread>

namespace parameter_manager_tests
{
using zavida::ParameterManager;
using zavida::ParamData;
using zavida::ParamType;

namespace
{
    struct Call
    {
        juce::String id;
        float value;
    };

    // Records without a lock, so it suits notifications that arrive on the thread that later reads
    // them. Only the thread of the latest call is kept.
    struct RecordingListener : ParameterManager::Listener
    {
        void parameterChanged (const juce::String& id, float value) override
        {
            heard.push_back ({ id, value });
            thread = std::this_thread::get_id();
        }

        std::vector<Call> heard;
        std::thread::id thread;
    };

    /** A manager over a small declaration list of our own, hidden parameters included.
        Blocks run on a separate thread, as a host's audio thread would. */
    class ParameterManagerTest : public ::testing::Test
    {
    protected:
        // Declaration order is relied on by index later: gain is 0, mode 1, switch 2, hidden_b 3,
        // hidden_a 4, kept 5 and t0 to t3 are 6 to 9. Inserting an entry in front shifts the
        // positions the first test checks.
        ParameterManagerTest()
        {
            declare (ParamType::Float, "gain", { -24.0f, 24.0f, 0.1f }, 0.0f);
            declare (ParamType::Choice, "mode", {}, 1.0f).choices = { "A", "B", "C" };
            declare (ParamType::Bool, "switch", {}, 1.0f);
            // Declared ahead of hidden_a, so registration order and id order differ and the state
            // tree test can tell which one is used.
            declare (ParamType::Float, "hidden_b", { 0.0f, 1.0f }, 0.25f).isHostParameter = false;
            declare (ParamType::Float, "hidden_a", { 0.0f, 10.0f }, 2.0f).isHostParameter = false;
            declare (ParamType::Float, "kept", { 0.0f, 1.0f }, 0.5f).restoredByPresets = false;

            for (int i = 0; i < 4; ++i)
                declare (ParamType::Float, "t" + juce::String (i), { 0.0f, 1.0f }, 0.0f);

            // Set before the list is copied below, so the manager's copy of gain starts out with
            // this label too.
            declarations.front().label = "dB";

            juce::Array<ParamData> list;

            for (auto& d : declarations)
                list.add (d);

            // The name passed here becomes the type of the state tree, and the replacement tree in
            // a later test carries the same one.
            manager.initialise (processor, list, "Test_state");

            // callbacks run on the audio thread, where recording them must not allocate
            callbacks.reserve (1 << 16);
        }

        // Returns a reference to the declaration, so the constructor can go on to change choices,
        // isHostParameter or restoredByPresets before the list is copied.
        ParamData& declare (ParamType type, const juce::String& id, juce::NormalisableRange<float> range, float defaultValue)
        {
            auto& d = declareTestParameter (declarations, type, id, range, defaultValue);
            // The id is captured by value because the argument is often a temporary made from a
            // literal, gone long before the callback runs.
            d.callback = [this, id] (float value) { callbacks.push_back ({ id, value }); };
            return d;
        }

        // Joining before returning orders the callback thread's writes before the test's next
        // reads, so the callbacks vector needs no lock.
        void runBlock()
        {
            std::thread audio ([this] { manager.processPendingChanges(); });
            audio.join();
        }

        // Keeps dispatch order, so back() of the result is the last value the callback received.
        std::vector<float> callbackValuesFor (const juce::String& id) const
        {
            std::vector<float> values;

            for (const auto& call : callbacks)
                if (call.id == id)
                    values.push_back (call.value);

            return values;
        }

        std::deque<ParamData> declarations; // outlive the manager: copied text functions read them
        std::vector<Call> callbacks;
        // Declared before the manager and so destroyed after it, as members are destroyed in
        // reverse order.
        BareProcessor processor;
        ParameterManager manager;
    };
}

TEST_F (ParameterManagerTest, FirstBlockRunsEveryCallbackOnceInRegistrationOrderWithCurrentValues)
{
    manager.setValue ("gain", 6.0f);
    manager.setValue ("gain", 7.5f);

    runBlock();

    // Fatal on a mismatch, because the loop below indexes callbacks by the declarations' count.
    ASSERT_EQ (callbacks.size(), declarations.size());

    for (size_t i = 0; i < declarations.size(); ++i)
        EXPECT_EQ (callbacks[i].id, declarations[i].id);

    EXPECT_FLOAT_EQ (callbacks[0].value, 7.5f);
    EXPECT_FLOAT_EQ (callbacks[1].value, 1.0f);
    EXPECT_FLOAT_EQ (callbacks[3].value, 0.25f);

    // With nothing set in between, a second block has nothing to dispatch.
    callbacks.clear();
    runBlock();
    EXPECT_TRUE (callbacks.empty());
}

// The listener is added twice but hears each change once, and a single removal silences it, so a
// repeated registration does not stack.
TEST_F (ParameterManagerTest, ListenersHearChangesAtOnceOnTheCallingThread)
{
    RecordingListener listener;
    manager.addParameterListener ("gain", &listener);
    manager.addParameterListener ("gain", &listener);

    manager.setValue ("gain", 3.0f);
    ASSERT_EQ (listener.heard.size(), 1u);
    EXPECT_FLOAT_EQ (listener.heard[0].value, 3.0f);
    EXPECT_EQ (listener.thread, std::this_thread::get_id());

    // Listeners receive the plain value, not the normalised one: 1.0 on the range -24 to 24
    // arrives as 24.
    manager.setNormValue ("gain", 1.0f);
    ASSERT_EQ (listener.heard.size(), 2u);
    EXPECT_FLOAT_EQ (listener.heard[1].value, 24.0f);

    manager.removeParameterListener ("gain", &listener);
    manager.setValue ("gain", -3.0f);
    EXPECT_EQ (listener.heard.size(), 2u);
}

// Changes to one id merge when the block runs: after 1, 2, up to 10 the callback sees just 10. The
// total of one call also shows that no other parameter was dispatched.
TEST_F (ParameterManagerTest, TenChangesBetweenTwoBlocksRunTheCallbackOnceWithTheLastValue)
{
    runBlock();
    callbacks.clear();

    for (int i = 1; i <= 10; ++i)
        manager.setValue ("gain", static_cast<float> (i));

    runBlock();

    EXPECT_EQ (callbackValuesFor ("gain"), std::vector<float> { 10.0f });
    EXPECT_EQ (callbacks.size(), 1u);
}

TEST_F (ParameterManagerTest, ChangesMadeOnTheAudioThreadAreDispatchedThere)
{
    std::thread audio ([this]
    {
        // The first pass uses up the initial dispatch of all parameters. Set and second pass then
        // share one thread, so the change must be picked up without any other thread's help.
        manager.processPendingChanges();
        callbacks.clear();
        manager.setValue ("mode", 2.0f);
        manager.processPendingChanges();
    });
    audio.join();

    EXPECT_EQ (callbackValuesFor ("mode"), std::vector<float> { 2.0f });
    EXPECT_FLOAT_EQ (manager.getParamData ("mode").lastValue, 2.0f);
}

// Each writer owns one id, so the last value per id is known: 400 / 400 = 1.0. How many
// intermediate values the callback sees depends on timing, so only the last is compared.
TEST_F (ParameterManagerTest, WritersOnSeveralThreadsLoseNoFinalValue)
{
    runBlock();
    callbacks.clear();

    std::atomic<bool> writing { true };
    std::thread audio ([&]
    {
        while (writing)
            manager.processPendingChanges();
    });

    std::vector<std::thread> writers;

    for (int w = 0; w < 4; ++w)
        writers.emplace_back ([this, w]
        {
            const auto id = "t" + juce::String (w);

            for (int i = 1; i <= 400; ++i)
                manager.setValue (id, static_cast<float> (i) / 400.0f);
        });

    for (auto& writer : writers)
        writer.join();

    writing = false;
    audio.join();
    // Changes queued after the audio loop's last pass would still be pending here, so one more
    // block collects them. The loop has been joined by now, which keeps the dispatching to one
    // thread at a time.
    runBlock();

    for (int w = 0; w < 4; ++w)
    {
        const auto values = callbackValuesFor ("t" + juce::String (w));
        ASSERT_FALSE (values.empty());
        EXPECT_FLOAT_EQ (values.back(), 1.0f);
    }
}

// The queue takes 2047 entries out of 2048 offered, then refuses the next. Each set uses a slot of
// its own even when the id is already pending, as merging happens at dispatch; that is how 2047
// sets of gain fill the queue and still give one callback.
TEST_F (ParameterManagerTest, AFullQueueDropsTheNewIdAndKeepsTheRest)
{
    zavida::UpdateFifo fifo;
    std::vector<juce::String> ids (2048, "x");
    EXPECT_EQ (fifo.addToFIFO (ids.data(), 2048), 2047);
    EXPECT_EQ (fifo.addToFIFO (ids.data(), 1), 0);

    runBlock();
    callbacks.clear();

    for (int i = 0; i < 2047; ++i)
        manager.setValue ("gain", static_cast<float> (i % 2));

    manager.setValue ("mode", 0.0f); // the 2048th pending id: no room left
    runBlock();

    EXPECT_EQ (callbackValuesFor ("gain").size(), 1u);
    EXPECT_TRUE (callbackValuesFor ("mode").empty());
    // Losing the queue entry costs the callback, not the value: the parameter itself already reads
    // 0.
    EXPECT_FLOAT_EQ (manager.getValue ("mode"), 0.0f);
}

// Hidden parameters are absent from the host's list, so 10 declarations give 8 processor
// parameters. A plain value beyond the range 0 to 10 is stored as it is, while its normalised
// reading stops at 1.0.
TEST_F (ParameterManagerTest, HiddenParametersKeepUnclampedValuesOutsideTheHost)
{
    EXPECT_EQ (manager.getParam ("hidden_a"), nullptr);
    EXPECT_NE (manager.getParam ("gain"), nullptr);
    EXPECT_EQ (processor.getParameters().size(), static_cast<int> (declarations.size()) - 2);

    RecordingListener listener;
    manager.addParameterListener ("hidden_a", &listener);
    manager.beginChangeGesture ("hidden_a");
    manager.setValue ("hidden_a", 25.0f);
    manager.endChangeGesture ("hidden_a");

    EXPECT_FLOAT_EQ (manager.getValue ("hidden_a"), 25.0f);
    EXPECT_FLOAT_EQ (manager.getNormalizedValue ("hidden_a"), 1.0f);
    // One call in total, so beginning and ending a gesture on a hidden parameter notifies nobody.
    ASSERT_EQ (listener.heard.size(), 1u);

    manager.setNormValue ("hidden_a", 0.5f);
    EXPECT_FLOAT_EQ (manager.getValue ("hidden_a"), 5.0f);
    EXPECT_FLOAT_EQ (listener.heard.back().value, 5.0f);
    // The manager outlasts this local listener, so removing it leaves no pointer to a dead object
    // behind.
    manager.removeParameterListener ("hidden_a", &listener);
}

TEST_F (ParameterManagerTest, StateTreeCarriesHiddenValuesInIdOrder)
{
    auto& state = manager.getState();
    EXPECT_TRUE (state.hasType ("Test_state"));

    std::vector<std::pair<juce::String, double>> hidden;

    for (const auto& child : state)
        if (child.hasType ("hidden_param"))
            hidden.emplace_back (child["param_name"].toString(), static_cast<double> (child["param_val"]));

    ASSERT_EQ (hidden.size(), 2u);
    EXPECT_EQ (hidden[0].first, "hidden_a");
    EXPECT_DOUBLE_EQ (hidden[0].second, 2.0);
    EXPECT_EQ (hidden[1].first, "hidden_b");
    EXPECT_DOUBLE_EQ (hidden[1].second, 0.25);

    manager.setValue ("hidden_b", 0.75f);
    // Removing the child first shows that the flush recreates a missing entry as well as updating
    // existing ones. If it did not, the lookup below would give an invalid tree, whose value reads
    // as 0 and not 2.
    state.removeChild (state.getChildWithProperty ("param_name", "hidden_a"), nullptr);
    manager.flushParamsToTree();

    EXPECT_DOUBLE_EQ (static_cast<double> (state.getChildWithProperty ("param_name", "hidden_b")["param_val"]), 0.75);
    EXPECT_DOUBLE_EQ (static_cast<double> (state.getChildWithProperty ("param_name", "hidden_a")["param_val"]), 2.0);
}

TEST_F (ParameterManagerTest, ReplacedStateRestoresHiddenValuesUpToTheFirstUnknownId)
{
    juce::ValueTree replacement ("Test_state");
    replacement.appendChild (juce::ValueTree ("hidden_param", { { "param_name", "hidden_b" } }), nullptr);
    replacement.appendChild (juce::ValueTree ("other", { { "param_name", "hidden_a" } }), nullptr);
    replacement.appendChild (juce::ValueTree ("hidden_param", { { "param_name", "nobody" }, { "param_val", 1.0 } }), nullptr);
    replacement.appendChild (juce::ValueTree ("hidden_param", { { "param_name", "hidden_a" }, { "param_val", 9.0 } }), nullptr);

    // Moves the value off its default, so that returning to 0.25 can be seen as the effect of the
    // replacement.
    manager.setValue ("hidden_b", 0.9f);
    manager.getValueTreeState()->replaceState (replacement);

    EXPECT_FLOAT_EQ (manager.getValue ("hidden_b"), 0.25f); // missing value: the declared default
    EXPECT_FLOAT_EQ (manager.getValue ("hidden_a"), 2.0f);  // after the unknown id: untouched
}

// Changes are delivered through parameterChanged directly. The kept parameter reaches neither
// listener nor callback while the loading flag is set, whereas gain goes through as usual.
TEST_F (ParameterManagerTest, DuringAPresetLoadParametersNotRestoredByPresetsStayPut)
{
    runBlock();
    callbacks.clear();

    RecordingListener listener;
    manager.addParameterListener ("kept", &listener);
    manager.setPresetLoading (true);
    manager.parameterChanged ("kept", 0.9f);
    manager.parameterChanged ("gain", 2.0f);
    // The flag is down again before the block runs, so the change to kept must have been discarded
    // on arrival and not merely held back at dispatch.
    manager.setPresetLoading (false);
    runBlock();

    EXPECT_TRUE (listener.heard.empty());
    EXPECT_TRUE (callbackValuesFor ("kept").empty());
    EXPECT_EQ (callbackValuesFor ("gain").size(), 1u);
    manager.removeParameterListener ("kept", &listener);
}

// The host sees an empty label although gain was declared with dB; the unit shows up in the text
// instead.
TEST_F (ParameterManagerTest, HostParametersGetDeclaredRangesAndNoLabel)
{
    auto* gain = manager.getParam ("gain");
    ASSERT_NE (gain, nullptr);
    EXPECT_EQ (gain->getLabel(), "");
    EXPECT_EQ (manager.getParamData ("gain").label, "");
    EXPECT_EQ (gain->getText (gain->convertTo0to1 (3.0f), 100), "3.0dB"); // the creating declaration's label

    const auto& mode = manager.getParamData ("mode");
    // Mode was declared with an empty range. Its three choices give the indices 0 to 2 in steps of
    // 1.
    EXPECT_FLOAT_EQ (mode.range.start, 0.0f);
    EXPECT_FLOAT_EQ (mode.range.end, 2.0f);
    EXPECT_FLOAT_EQ (mode.range.interval, 1.0f);
    EXPECT_NE (dynamic_cast<juce::AudioParameterChoice*> (manager.getParam ("mode")), nullptr);
    EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (manager.getParam ("switch")), nullptr);

    // Unlike a hidden parameter, a host parameter is held to its range: 100 becomes 24.
    manager.setValue ("gain", 100.0f);
    EXPECT_FLOAT_EQ (manager.getValue ("gain"), 24.0f);
    EXPECT_FLOAT_EQ (manager.getNormalizedValue ("gain"), 1.0f);
}

TEST_F (ParameterManagerTest, UnknownIdsRaiseOutOfRange)
{
    RecordingListener listener;
    const std::vector<std::function<void()>> operations {
        [&] { manager.getParamData ("nope"); },
        [&] { manager.getValue ("nope"); },
        [&] { manager.getNormalizedValue ("nope"); },
        [&] { manager.setValue ("nope", 1.0f); },
        [&] { manager.setNormValue ("nope", 1.0f); },
        [&] { manager.beginChangeGesture ("nope"); },
        [&] { manager.endChangeGesture ("nope"); },
        [&] { manager.addParameterListener ("nope", &listener); },
        [&] { manager.removeParameterListener ("nope", &listener); },
        [&] { manager.parameterChanged ("nope", 1.0f); },
    };

    // A try block is used so that the message can be compared as well as the type, exactly and
    // including its double space. An exception of another type escapes the loop and fails the
    // test.
    for (size_t i = 0; i < operations.size(); ++i)
    {
        try
        {
            operations[i]();
            ADD_FAILURE() << "operation " << i << " did not throw";
        }
        catch (const std::out_of_range& e)
        {
            EXPECT_STREQ (e.what(), "map::at:  key not found") << "operation " << i;
        }
    }

    // getParam is the lookup that answers an unknown id with null instead of throwing.
    EXPECT_EQ (manager.getParam ("nope"), nullptr);
}
} // namespace parameter_manager_tests
