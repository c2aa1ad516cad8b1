// The factory presets compiled in beside the default: which they are and under which ids,
// that they load exactly what they store, that no file in the preset folders hides them,
// and how each one sounds on three kinds of material (the demo signal, a drum loop and a
// swelling chord): finite, peaking at or below full scale, near the input's level, and
// measurably different from every other preset.
#include "TemporaryHome.h"

#include <DemoSignal.h>
#include <PluginProcessor.h>

#include <ProcessTransform.h>

#include <gtest/gtest.h>

#include <iomanip>
#include <iostream>

namespace factory_preset_tests
{
using zavida::Preset;
using zavida::PresetDataFlags;
using zavida::ZavidaAudioProcessor;

namespace
{
    struct Pinned
    {
        const char* name;
        const char* id;
    };

    void PrintTo (const Pinned& p, std::ostream* out) { *out << p.name; }

    // An id is fixed when its preset is first shipped: sessions and the browser find the
    // preset by it. A new preset adds a line here; no line ever changes its id.
    constexpr Pinned defaultPreset { "Default Preset", "049fa71d4a9048419e1115e854f9d50e" };

    const std::vector<Pinned> factoryPresets {
        { "Drum Bus Crunch",       "ffc739c55e184a3fa7444946e72ea7b5" },
        { "Parallel Drum Smash",   "e9bc54946a8948a5b5de540f65e1bf23" },
        { "Bass Grit",             "058576b84f6b477289707dafa6928e25" },
        { "Warm Vocal",            "a3471392d2c74616ab40f71d1fba77d1" },
        { "Telephone Lo-Fi Vocal", "891085592fe8499c818cd5f1dde50fb8" },
        { "Amp Edge Guitar",       "bd463dc3ed79454e83c5c2c92bf23d67" },
        { "Wide Synth",            "941defa1b66c48eeb3868a39e56ce544" },
        { "Tape Echo Ping-Pong",   "ca3c54e337a345e69b65cadc27c01333" },
        { "Dub Delay",             "d946a46ba5dc42a9bf002eda3993bff6" },
        { "Ambient Wash",          "5e717fd1e51846b4b40e035f4919aaf4" },
        { "Mix Bus Glue",          "28ab939a7c2a4f0883cfa42400d8489f" },
        { "Stereo Widener",        "adee5397ebea497eb3ed06d20fe1ac7c" },
        { "Gentle Room",           "74b13a5bc02c4fb7ae8103f6ee86197e" },
        { "Ducked Vocal Delay",    "a23e0aef3e0f4f9684ea7c3fc127faef" },
        { "Crushed Smear",         "f0e3f80b6fc1428e8f76a02fd8b076c2" },
        { "Blooming Cloud",        "fc4d9128d8c54b418d7f0e9f5a3f9704" },
        { "Ghost Echo Pump",       "f41ef2045bf24042b25aecec731e4e86" },
        { "Smear Cloud Send",      "18230c71c2554a43bf0018174f9beb7a" },
    };

    bool isEmbedded (const Preset& p) { return std::holds_alternative<zavida::BinaryPreset> (p.source); }

    std::optional<Preset> embedded (ZavidaAudioProcessor& processor, const juce::String& name)
    {
        for (const auto& p : processor.getPresetManager().getAllPresets())
            if (isEmbedded (p) && p.name == name)
                return p;

        return std::nullopt;
    }

    /** The state tree of an embedded preset, as it is stored after the metadata. */
    juce::ValueTree storedState (const Preset& preset)
    {
        const auto& bytes = std::get<zavida::BinaryPreset> (preset.source);
        juce::MemoryInputStream input (bytes.data, bytes.size, false);
        zavida::PresetManager::getPresetFromStream (&input);
        const auto position = static_cast<size_t> (input.getPosition());
        return zavida::ParameterManager::readStateTree (static_cast<const char*> (bytes.data) + position, bytes.size - position);
    }

    //==============================================================================
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    /** A plain linear congruential generator, so the loop's noise is the same on every
        platform and standard library. */
    struct Noise
    {
        std::uint32_t state;

        double next()
        {
            state = state * 1664525u + 1013904223u;
            return static_cast<double> (state >> 8) / 8388608.0 - 1.0;
        }
    };

    void normalisePeak (std::vector<std::vector<double>>& channels, double peak, juce::AudioBuffer<float>& out)
    {
        double largest = 0.0;

        for (const auto& c : channels)
            for (auto v : c)
                largest = std::max (largest, std::abs (v));

        out.setSize (2, static_cast<int> (channels[0].size()));

        for (int c = 0; c < 2; ++c)
            for (size_t i = 0; i < channels[0].size(); ++i)
                out.setSample (c, static_cast<int> (i), static_cast<float> (channels[static_cast<size_t> (c)][i] * peak / largest));
    }

    /** Two bars of a kit at 120 bpm and half a second of silence: a pitch-dropping kick
        with a pushed pattern, snares on two and four, closed hats on the eighths (right of
        centre) with two open ones; peaks at -3 dBFS. */
    juce::AudioBuffer<float> drumLoop()
    {
        const auto length = static_cast<size_t> (4.5 * sampleRate);
        std::vector<std::vector<double>> out (2, std::vector<double> (length, 0.0));
        Noise noise { 20240611u };
        constexpr double twoPi = juce::MathConstants<double>::twoPi;

        const auto place = [&] (double beat, const std::vector<double>& shape, double left, double right)
        {
            const auto start = static_cast<size_t> (std::lround (beat * 0.5 * sampleRate));

            for (size_t i = 0; i < shape.size() && start + i < length; ++i)
            {
                out[0][start + i] += left * shape[i];
                out[1][start + i] += right * shape[i];
            }
        };

        for (auto beat : { 0.0, 1.5, 2.0, 4.0, 5.5, 6.0, 6.75 })
        {
            std::vector<double> kick (static_cast<size_t> (0.6 * sampleRate));
            double phase = 0.0;

            for (size_t i = 0; i < kick.size(); ++i)
            {
                const auto t = static_cast<double> (i) / sampleRate;
                phase += twoPi * (45.0 + 110.0 * std::exp (-t / 0.035)) / sampleRate;
                kick[i] = std::exp (-t / 0.16) * std::sin (phase);
            }

            place (beat, kick, 1.0, 1.0);
        }

        for (auto beat : { 1.0, 3.0, 5.0, 7.0 })
        {
            std::vector<double> snare (static_cast<size_t> (0.5 * sampleRate));
            double previous = 0.0;

            for (size_t i = 0; i < snare.size(); ++i)
            {
                const auto t = static_cast<double> (i) / sampleRate;
                const auto n = noise.next();
                const auto brightened = i == 0 ? n : n - 0.7 * previous;
                previous = n;
                snare[i] = 0.45 * std::exp (-t / 0.05) * std::sin (twoPi * 185.0 * t) + 0.5 * std::exp (-t / 0.09) * brightened;
            }

            place (beat, snare, 0.95, 1.0);
        }

        for (int eighth = 0; eighth < 16; ++eighth)
        {
            const auto open = eighth == 7 || eighth == 15;
            const auto decay = open ? 0.2 : 0.025;
            const auto gain = eighth % 2 == 0 ? 0.55 : 0.4;
            std::vector<double> raw (static_cast<size_t> (std::min (0.5, 9.0 * decay) * sampleRate) + 2);

            for (auto& n : raw)
                n = noise.next();

            // a second difference leaves the hiss at the top of the spectrum
            std::vector<double> hat (raw.size() - 2);

            for (size_t i = 0; i < hat.size(); ++i)
                hat[i] = std::exp (-static_cast<double> (i) / sampleRate / decay) * (raw[i + 2] - 2.0 * raw[i + 1] + raw[i]) / 4.0;

            place (eighth * 0.5, hat, 0.6 * gain, gain);
        }

        juce::AudioBuffer<float> buffer;
        normalisePeak (out, 0.707946, buffer);
        return buffer;
    }

    /** A five-note chord of band-limited saws spread across the stereo field, slightly
        detuned against each other, swelling in over two seconds, held, and stopped at
        4.5 s of 5; peaks at -6 dBFS. */
    juce::AudioBuffer<float> swellingChord()
    {
        const auto length = static_cast<size_t> (5.0 * sampleRate);
        std::vector<std::vector<double>> out (2, std::vector<double> (length, 0.0));
        const double notes[] { 110.0, 164.81, 196.0, 261.63, 329.63 };
        const double pans[] { 0.0, -0.35, 0.35, -0.2, 0.2 };

        for (size_t k = 0; k < std::size (notes); ++k)
        {
            const auto voice = static_cast<double> (k);
            const auto increment = notes[k] * (1.0 + 0.002 * (voice - 2.0)) / sampleRate;

            for (size_t i = 0; i < length; ++i)
            {
                const auto phase = std::fmod (0.37 * voice + increment * static_cast<double> (i), 1.0);
                auto saw = 2.0 * phase - 1.0;

                // the step's aliasing rounded off over a sample either side
                if (phase < increment)
                {
                    const auto d = phase / increment;
                    saw -= 2.0 * d - d * d - 1.0;
                }
                else if (phase > 1.0 - increment)
                {
                    const auto d = (phase - 1.0) / increment;
                    saw -= d * d + 2.0 * d + 1.0;
                }

                saw /= 1.0 + 0.3 * voice;
                out[0][i] += (1.0 - pans[k]) * saw;
                out[1][i] += (1.0 + pans[k]) * saw;
            }
        }

        for (size_t i = 0; i < length; ++i)
        {
            const auto t = static_cast<double> (i) / sampleRate;
            const auto swell = t < 2.0 ? 0.5 - 0.5 * std::cos (juce::MathConstants<double>::pi * t / 2.0) : 1.0;
            const auto envelope = swell * juce::jlimit (0.0, 1.0, (4.5 - t) / 0.05);
            out[0][i] *= envelope;
            out[1][i] *= envelope;
        }

        juce::AudioBuffer<float> buffer;
        normalisePeak (out, 0.501187, buffer);
        return buffer;
    }

    struct Signal
    {
        const char* name;
        juce::AudioBuffer<float> audio;
    };

    const std::vector<Signal>& signals()
    {
        static const std::vector<Signal> all { { "demo", dazeduv::host::makeDemoSignal (sampleRate, dazeduv::host::defaultDemoSeconds, 2) },
                                               { "drums", drumLoop() },
                                               { "chord", swellingChord() } };
        return all;
    }

    /** The preset's output for the input, in blocks of 512 on a fresh instance. The safety
        limiter is switched off: it leaves anything at or below full scale untouched, so
        when this output peaks there the preset as shipped sounds exactly like it, and a
        preset that leans on the limiter shows. */
    juce::AudioBuffer<float> render (const juce::String& presetName, const juce::AudioBuffer<float>& input)
    {
        ZavidaAudioProcessor processor;
        const auto preset = embedded (processor, presetName);

        if (! preset.has_value())
        {
            ADD_FAILURE() << presetName << " is not embedded";
            return {};
        }

        processor.getPresetManager().loadPreset (*preset);
        processor.getParameterManager().getParam ("safety_limiter")->setValueNotifyingHost (0.0f);
        processor.prepareToPlay (sampleRate, blockSize);

        juce::AudioBuffer<float> output (input);
        juce::MidiBuffer midi;

        for (int start = 0; start < output.getNumSamples(); start += blockSize)
        {
            juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), 2, start, juce::jmin (blockSize, output.getNumSamples() - start));
            processor.processBlock (block, midi);
        }

        return output;
    }

    double energy (const juce::AudioBuffer<float>& buffer)
    {
        double sum = 0.0;

        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                sum += juce::square (static_cast<double> (buffer.getSample (c, i)));

        return sum;
    }

    double levelChangeDb (const juce::AudioBuffer<float>& output, const juce::AudioBuffer<float>& input)
    {
        return 10.0 * std::log10 (energy (output) / energy (input));
    }

    double peakDb (const juce::AudioBuffer<float>& buffer)
    {
        return juce::Decibels::gainToDecibels (static_cast<double> (buffer.getMagnitude (0, buffer.getNumSamples())), -200.0);
    }

    bool allFinite (const juce::AudioBuffer<float>& buffer)
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                if (! std::isfinite (buffer.getSample (c, i)))
                    return false;

        return true;
    }

    /** A picture of the sound in time, pitch and width: third-octave band levels (50 Hz
        to 16 kHz) of the mid and the side signal, in frames of 4096 samples (85 ms) under
        a Hann window, in dB of full scale with a floor at -80 dB. Two presets' distance
        is the RMS difference of their pictures over all three signals; a plain level
        change of 1 dB moves a preset about 0.75 dB. */
    std::vector<double> picture (const juce::AudioBuffer<float>& buffer)
    {
        constexpr int order = 12;
        constexpr int size = 1 << order;
        const auto& fft = dazeduv::host::processTransform (order);

        std::vector<double> window (size);
        double windowPower = 0.0;

        for (int i = 0; i < size; ++i)
        {
            window[static_cast<size_t> (i)] = 0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * i / size);
            windowPower += juce::square (window[static_cast<size_t> (i)]);
        }

        std::vector<std::pair<int, int>> bands; // bins [first, end) of each band

        for (int n = -13; n <= 12; ++n)
        {
            const auto centre = 1000.0 * std::exp2 (n / 3.0);
            const auto firstBinAtOrAbove = [] (double hz) { return static_cast<int> (std::ceil (hz * size / sampleRate)); };
            bands.emplace_back (firstBinAtOrAbove (centre * std::exp2 (-1.0 / 6.0)), firstBinAtOrAbove (centre * std::exp2 (1.0 / 6.0)));
        }

        std::vector<double> cells;
        std::vector<float> frame (2 * size);

        for (const auto side : { false, true })
        {
            for (int start = 0; start + size <= buffer.getNumSamples(); start += size)
            {
                std::fill (frame.begin(), frame.end(), 0.0f);

                for (int i = 0; i < size; ++i)
                {
                    const auto left = buffer.getSample (0, start + i);
                    const auto right = buffer.getSample (1, start + i);
                    frame[static_cast<size_t> (i)] = static_cast<float> (window[static_cast<size_t> (i)] * (side ? left - right : left + right) / 2.0);
                }

                fft.performFrequencyOnlyForwardTransform (frame.data(), true);

                for (const auto& [first, end] : bands)
                {
                    double bandEnergy = 0.0;

                    for (int k = first; k < end; ++k)
                        bandEnergy += juce::square (static_cast<double> (frame[static_cast<size_t> (k)]));

                    // the mean square of the band's part of the signal: a full-scale sine reads -3 dB
                    const auto meanSquare = 2.0 * bandEnergy / (size * windowPower);
                    cells.push_back (std::max (10.0 * std::log10 (meanSquare + 1.0e-30), -80.0));
                }
            }
        }

        return cells;
    }

    double distanceDb (const std::vector<double>& a, const std::vector<double>& b)
    {
        double sum = 0.0;

        for (size_t i = 0; i < a.size(); ++i)
            sum += juce::square (a[i] - b[i]);

        return std::sqrt (sum / static_cast<double> (a.size()));
    }

    constexpr double levelToleranceDb = 4.0;
    constexpr double minimumDistanceDb = 3.0;

    /** A preset for an effect send has no dry signal, so its level follows the send; and
        the default preset predates these rules and stays as it is. */
    bool keepsInputLevel (const juce::String& name)
    {
        return ! name.contains ("Send") && name != defaultPreset.name;
    }

    juce::String testNameOf (const juce::String& presetName)
    {
        return presetName.retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789");
    }
}

//==============================================================================
TEST (FactoryPresets, AreEmbeddedUnderTheirPinnedNamesAndIds)
{
    ZavidaAudioProcessor processor;
    std::map<juce::String, juce::String> found;

    for (const auto& p : processor.getPresetManager().getAllPresets())
    {
        if (! isEmbedded (p))
            continue;

        EXPECT_EQ (p.category, "Factory") << p.name;
        found.emplace (p.id.toString(), p.name);
    }

    std::map<juce::String, juce::String> pinned { { defaultPreset.id, defaultPreset.name } };

    for (const auto& p : factoryPresets)
        pinned.emplace (p.id, p.name);

    EXPECT_EQ (pinned.size(), factoryPresets.size() + 1) << "two pinned presets share an id";
    EXPECT_GE (factoryPresets.size(), 16u);
    EXPECT_EQ (found, pinned);
}

TEST (FactoryPresets, LoadEveryParameterAsStored)
{
    ZavidaAudioProcessor processor;
    auto& parameters = processor.getParameterManager();

    for (const auto& pinned : factoryPresets)
    {
        SCOPED_TRACE (pinned.name);
        const auto preset = embedded (processor, pinned.name);
        ASSERT_TRUE (preset.has_value());

        const auto state = storedState (*preset);
        ASSERT_TRUE (state.isValid());

        // a parameter newer than the bank must not keep what the instance had before
        parameters.setValue ("quality", 2.0f);

        processor.getPresetManager().loadPreset (*preset);
        ASSERT_TRUE (processor.getPresetManager().getCurrentPreset().has_value());
        EXPECT_EQ (processor.getPresetManager().getCurrentPreset()->id, preset->id);

        // every parameter of the bank's time is stored, and arrives unclamped and
        // unrounded; the drive's quality, added later, arrives at its default (Normal)
        for (auto* parameter : processor.getParameters())
        {
            const auto id = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter)->paramID;
            const auto stored = state.getChildWithProperty ("id", id);

            if (id == "quality")
            {
                EXPECT_FALSE (stored.isValid());
                EXPECT_EQ (parameter->getValue(), parameter->getDefaultValue());
                EXPECT_EQ (parameters.getValue (id), 0.0f);
                continue;
            }

            ASSERT_TRUE (stored.isValid()) << id << " is not stored";

            const auto value = static_cast<double> (stored["value"]);
            EXPECT_NEAR (parameters.getValue (id), value, 1.0e-3 * std::max (1.0, std::abs (value))) << id;
        }
    }
}

TEST (FactoryPresets, SurviveRescansAndNoUserFileHidesThem)
{
    ZavidaAudioProcessor processor;
    auto& manager = processor.getPresetManager();
    const auto root = processor.getPresetRootDirectory();
    const auto factory = embedded (processor, "Warm Vocal");
    ASSERT_TRUE (factory.has_value());
    const auto& bytes = std::get<zavida::BinaryPreset> (factory->source);

    // The user saves a preset of the same name, keeps an old copy of the factory preset's
    // file in a folder of its own, and has files of that name in folders called "Factory"
    // (listed in that category). Equal names come in no set order, so there are several.
    processor.getParameterManager().setValue ("control_drive", 93.0f);
    processor.savePreset ("Warm Vocal");
    ASSERT_TRUE (root.getChildFile ("Old").createDirectory());
    ASSERT_TRUE (root.getChildFile ("Old/Warm Vocal.zere").replaceWithData (bytes.data, bytes.size));
    processor.getParameterManager().setValue ("control_drive", 94.0f);
    constexpr int sameNamedFiles = 16;

    for (int i = 0; i < sameNamedFiles; ++i)
        manager.savePreset (Preset {}, root.getChildFile ("Shared " + juce::String (i) + "/Factory/Warm Vocal.zere"));

    // and saves over the old copy, which keeps that file's identity
    manager.updatePresets();
    manager.savePreset (Preset {}, root.getChildFile ("Old/Warm Vocal.zere"));

    for (int scan = 0; scan < 2; ++scan)
    {
        manager.updatePresets();
        const auto all = manager.getAllPresets();

        const auto withFactoryId = std::count_if (all.begin(), all.end(), [&] (const Preset& p) { return p.id == factory->id; });
        EXPECT_EQ (withFactoryId, 1);
        ASSERT_TRUE (embedded (processor, "Warm Vocal").has_value());
        EXPECT_EQ (embedded (processor, "Warm Vocal")->id, factory->id);

        std::vector<juce::String> listed;

        for (const auto& p : all)
            if (p.name == "Warm Vocal")
                listed.push_back (p.category);

        std::vector<juce::String> expected (1 + sameNamedFiles, "Factory");
        expected.insert (expected.end(), { "Old", "User" });
        std::sort (listed.begin(), listed.end());
        EXPECT_EQ (listed, expected);

        // the whole set survives, not only the one looked at
        for (const auto& pinned : factoryPresets)
            EXPECT_TRUE (embedded (processor, pinned.name).has_value()) << pinned.name;
    }

    // the browser shows the name once under "Factory", and that entry loads the embedded preset
    const auto names = manager.getUniqueEntries (PresetDataFlags::name, { { PresetDataFlags::category, juce::String ("Factory") } });
    const auto entry = std::find_if (names.begin(), names.end(), [] (const Preset& p) { return p.name == "Warm Vocal"; });
    ASSERT_NE (entry, names.end());
    EXPECT_EQ (std::count_if (names.begin(), names.end(), [] (const Preset& p) { return p.name == "Warm Vocal"; }), 1);
    EXPECT_TRUE (isEmbedded (*entry));

    manager.loadPreset (*entry);
    EXPECT_FLOAT_EQ (processor.getParameterManager().getValue ("control_drive"), 20.0f);
    EXPECT_EQ (manager.getCurrentPreset()->id, factory->id);
}

//==============================================================================
class FactoryPresetSound : public ::testing::TestWithParam<Pinned>
{
};

TEST_P (FactoryPresetSound, StaysFiniteBelowFullScaleAndNearTheInputLevel)
{
    const juce::String name (GetParam().name);

    for (const auto& signal : signals())
    {
        SCOPED_TRACE (signal.name);
        const auto output = render (name, signal.audio);
        ASSERT_EQ (output.getNumSamples(), signal.audio.getNumSamples());
        EXPECT_TRUE (allFinite (output));
        EXPECT_LE (peakDb (output), 0.0);

        const auto change = levelChangeDb (output, signal.audio);

        if (keepsInputLevel (name))
        {
            EXPECT_LE (std::abs (change), levelToleranceDb) << "level change " << change << " dB";
        }
    }
}

INSTANTIATE_TEST_SUITE_P (Each, FactoryPresetSound,
                         ::testing::ValuesIn ([] { auto all = factoryPresets; all.push_back (defaultPreset); return all; }()),
                         [] (const auto& instance) { return testNameOf (instance.param.name).toStdString(); });

TEST (FactoryPresetDistances, EachPresetSoundsUnlikeEveryOtherAndTheTableIsPrinted)
{
    auto all = factoryPresets;
    all.push_back (defaultPreset);

    struct Measured
    {
        juce::String name;
        std::vector<double> levels, peaks, picture;
    };

    std::vector<Measured> measured;

    for (const auto& p : all)
    {
        Measured m { p.name, {}, {}, {} };

        for (const auto& signal : signals())
        {
            const auto output = render (p.name, signal.audio);
            ASSERT_EQ (output.getNumSamples(), signal.audio.getNumSamples());
            m.levels.push_back (levelChangeDb (output, signal.audio));
            m.peaks.push_back (peakDb (output));
            const auto cells = picture (output);
            m.picture.insert (m.picture.end(), cells.begin(), cells.end());
        }

        measured.push_back (std::move (m));
    }

    std::ostringstream table;
    table << std::fixed << std::setprecision (1) << "\n" << std::left << std::setw (24) << "preset";

    for (const auto& signal : signals())
        table << std::right << std::setw (10) << (juce::String (signal.name) + " dB").toStdString() << std::setw (7) << "peak";

    table << "  nearest (distance dB)\n";

    for (const auto& m : measured)
    {
        const Measured* nearest = nullptr;
        auto nearestDistance = std::numeric_limits<double>::max();

        for (const auto& other : measured)
        {
            if (&other == &m)
                continue;

            const auto d = distanceDb (m.picture, other.picture);

            if (d < nearestDistance)
            {
                nearestDistance = d;
                nearest = &other;
            }
        }

        EXPECT_GE (nearestDistance, minimumDistanceDb) << m.name << " sounds too much like " << nearest->name;

        table << std::left << std::setw (24) << m.name.toStdString() << std::right << std::showpos;

        for (size_t s = 0; s < m.levels.size(); ++s)
            table << std::setw (10) << m.levels[s] << std::setw (7) << m.peaks[s];

        table << std::noshowpos << "  " << nearest->name << " (" << nearestDistance << ")\n";
    }

    std::cout << table.str();
}
} // namespace factory_preset_tests
