/*
 * Loads the presets compiled into the plug-in into a live processor one by one, captures what the
 * processor then holds, and writes those captures as LV2 Turtle text or as VST3 preset files.
 * embeddedPresetStates comes first, since both writers work from its list and never touch the
 * processor. The LV2 path needs a finished bundle with a manifest to extend, and the VST3 path
 * needs the class id that vst3ClassId reads out of the built bundle. Output files go through
 * writeFileOrThrow, and a failure leaves as a std::runtime_error.
 */
#include "HostPresetFiles.h"
#include "SystemAccess.h"

#include <PluginProcessor.h>

#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>


#include <cstdio>
#include <stdexcept>

namespace hostpresets
{
    namespace
    {
        juce::String hexId (const juce::Uuid& id)
        {
            return id.toString(); // 32 lower-case hex digits, no dashes
        }

        // getValue() is normalised to 0..1, so a ranged parameter is mapped back through its own
        // range: 0.5 on a linear 0 to 100 range gives 50.
        float plainValue (const juce::AudioProcessorParameter& parameter)
        {
            if (auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (&parameter))
                return ranged->convertFrom0to1 (parameter.getValue());

            return parameter.getValue();
        }

        /** A number as Turtle reads it back to the same float. */
        juce::String turtleNumber (float value)
        {
            // Nine significant digits are enough to bring any finite float back unchanged, and the
            // longest such text fits easily in 32 characters.
            char text[32];
            std::snprintf (text, sizeof (text), "%.9g", static_cast<double> (value));
            juce::String result (text);
            // Turtle takes a bare 50 for an integer, so it becomes 50.0; 0.25 and 1e+20 already
            // read as fractional types and stay as they are.
            return result.containsAnyOf (".eE") ? result : result + ".0";
        }

        juce::String turtleString (const juce::String& text)
        {
            // Backslashes are doubled before quotes are escaped. The other way round, the
            // backslash put in front of a quote would be doubled too, and the quote would end the
            // string early.
            return "\"" + text.replace ("\\", "\\\\").replace ("\"", "\\\"") + "\"";
        }

        void writeFileOrThrow (const juce::File& file, const void* data, size_t size)
        {
            // whole or not at all: a reader never meets half a file
            juce::TemporaryFile temporary (file);

            if (! temporary.getFile().replaceWithData (data, size) || ! temporary.overwriteTargetFileWithTemporary())
                throw std::runtime_error ("cannot write " + file.getFullPathName().toStdString());
        }

        void writeTextOrThrow (const juce::File& file, const juce::String& text)
        {
            // The byte count leaves out the terminating zero, so none ends up in the file.
            writeFileOrThrow (file, text.toRawUTF8(), text.getNumBytesAsUTF8());
        }

        // Starts the generated part of manifest.ttl, and writeLv2Presets cuts from here on the
        // next run. If this text changes, a list written under the old text is no longer found and
        // stays in the manifest beside the new one.
        constexpr const char* manifestMarker = "# The plug-in's own presets (written by dazeduv-make-host-presets)";
    }

    std::vector<PresetState> embeddedPresetStates (zavida::ZavidaAudioProcessor& processor)
    {
        auto& presetManager = processor.getPresetManager();
        std::vector<zavida::Preset> embedded;

        // Presets from any other source are passed over. The matches are copied, so the sort below
        // leaves the manager's own list alone; being stable, it moves the default to the front and
        // keeps the rest in the manager's order.
        for (const auto& preset : presetManager.getAllPresets())
            if (std::holds_alternative<zavida::BinaryPreset> (preset.source))
                embedded.push_back (preset);

        // the default first, where a host's menu shows it
        std::stable_sort (embedded.begin(), embedded.end(), [] (const auto& a, const auto& b)
                          { return (a.name == "Default Preset") > (b.name == "Default Preset"); });

        std::vector<PresetState> result;

        for (const auto& preset : embedded)
        {
            // Loading has to come before the reads below: the state and the port values are taken
            // from the processor, not from the preset's own bytes. The processor is left holding
            // the last preset.
            presetManager.loadPreset (preset);

            PresetState state { preset.name, hexId (preset.id), {}, {} };
            processor.getStateInformation (state.state);

            // Bypass gets no port value, and neither does a parameter without an id, as a port
            // entry needs a symbol to name it. The state saved above is taken whole.
            for (auto* parameter : processor.getParameters())
                if (parameter != processor.getBypassParameter())
                    if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter))
                        state.ports.emplace_back (withId->paramID, plainValue (*parameter));

            result.push_back (std::move (state));
        }

        if (result.empty())
            throw std::runtime_error ("the plug-in holds no presets");

        return result;
    }

    juce::String lv2PresetUri (const juce::String& pluginUri, const PresetState& preset)
    {
        // Built from the id and not the name, so a renamed preset keeps its URI as long as its id
        // stays.
        return pluginUri + ":preset:" + preset.id;
    }

    void writeLv2Presets (const std::vector<PresetState>& presets, const juce::File& bundle, const juce::String& pluginUri)
    {
        const auto manifest = bundle.getChildFile ("manifest.ttl");

        // The manifest is extended here, never created, so a missing one stops the run before
        // anything is written.
        if (! manifest.existsAsFile())
            throw std::runtime_error ("no manifest.ttl in " + bundle.getFullPathName().toStdString());

        juce::String text;
        text << "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
                "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
                "@prefix rdf:   <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
                "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n"
                "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
                "\n"
                "<" << pluginUri << ":StateString>\n"
                "\ta rdf:Property ;\n"
                "\trdfs:label \"state\" ;\n"
                "\trdfs:comment \"The plug-in's whole state, as it saves it for a session.\" .\n";

        // Declares no prefixes of its own: the manifest's existing text must already define lv2,
        // pset and rdfs.
        juce::String listing;
        listing << manifestMarker << "\n";

        for (const auto& preset : presets)
        {
            const auto uri = "<" + lv2PresetUri (pluginUri, preset) + ">";
            listing << "\n" << uri << "\n"
                    << "\ta pset:Preset ;\n"
                    << "\tlv2:appliesTo <" << pluginUri << "> ;\n"
                    << "\trdfs:label " << turtleString (preset.name) << " ;\n"
                    << "\trdfs:seeAlso <presets.ttl> .\n";

            text << "\n" << uri << "\n"
                 << "\ta pset:Preset ;\n"
                 << "\tlv2:appliesTo <" << pluginUri << "> ;\n"
                 << "\trdfs:label " << turtleString (preset.name) << " ;\n"
                 << "\tlv2:port";

            // The ports form one comma-separated list under a single lv2:port, so two of them read
            // "lv2:port [ ... ] , [ ... ]".
            for (size_t i = 0; i < preset.ports.size(); ++i)
                text << (i == 0 ? " [\n" : " , [\n")
                     << "\t\tlv2:symbol " << turtleString (preset.ports[i].first) << " ;\n"
                     << "\t\tpset:value " << turtleNumber (preset.ports[i].second) << "\n"
                     << "\t]";

            // the plug-in's state as its LV2 side saves and restores it
            text << " ;\n\tstate:state [\n"
                 << "\t\t<" << pluginUri << ":StateString> " << turtleString (preset.state.toBase64Encoding()) << "\n"
                 << "\t] .\n";
        }

        auto manifestText = manifest.loadFileAsString();
        // Is -1 on a first run, when the manifest is kept in full. Later runs cut the old list and
        // trim the end, so the gap before the new list stays one blank line however often this
        // runs.
        const auto earlier = manifestText.indexOf (manifestMarker);

        if (earlier >= 0)
            manifestText = manifestText.substring (0, earlier).trimEnd() + "\n";

        // Written before the manifest, so that a failure here does not leave the manifest pointing
        // at a presets.ttl that was never made.
        writeTextOrThrow (bundle.getChildFile ("presets.ttl"), text);
        writeTextOrThrow (manifest, manifestText + "\n" + listing);
    }

    // Asks the built binary itself for the id, so the preset files carry the one that this
    // bundle's factory reports.
    juce::String vst3ClassId (const juce::File& bundle)
    {
        const auto library = systemaccess::vst3Library (bundle);
        auto* entry = systemaccess::exportedFunction (systemaccess::loadLibrary (library), "GetPluginFactory");

        if (entry == nullptr)
            throw std::runtime_error ("cannot load " + library.getFullPathName().toStdString());

        using GetFactory = Steinberg::IPluginFactory* (*)();
        auto getFactory = reinterpret_cast<GetFactory> (entry);
        auto* factory = getFactory != nullptr ? getFactory() : nullptr;
        juce::String classId;

        // Stops at the first class in the audio effect category; classes of other categories are
        // passed over. A null factory skips the loop and ends in the length check below.
        for (Steinberg::int32 i = 0; factory != nullptr && i < factory->countClasses() && classId.isEmpty(); ++i)
        {
            Steinberg::PClassInfo info;

            if (factory->getClassInfo (i, &info) == Steinberg::kResultOk
                && juce::String (info.category) == kVstAudioEffectClass)
            {
                // the class id's canonical text, the same on every system (its bytes are laid
                // out as a COM GUID's on Windows)
                char text[33] {};
                Steinberg::FUID::fromTUID (info.cid).toString (text);
                classId = text;
            }
        }

        if (factory != nullptr)
            factory->release();

        // One check covers a null factory and a factory without an audio effect class, since both
        // leave the text empty.
        if (classId.length() != 32)
            throw std::runtime_error ("no audio effect class in " + bundle.getFullPathName().toStdString());

        return classId;
    }

    juce::MemoryBlock vst3PresetFile (const juce::String& classId, const juce::MemoryBlock& componentState)
    {
        // "VST3", version 1, the class id in ASCII, the chunk list's offset; the chunks;
        // then "List", the count, and each chunk's id, offset and size (little-endian)
        constexpr juce::int64 headerSize = 4 + 4 + 32 + 8;
        // With a state of 1000 bytes the component starts at 48, and the controller and the list
        // both start at 1048, because the controller chunk is empty. The list takes 4 + 4 + 2 * 20
        // = 48 bytes, so the file is 1096 bytes long.
        const auto componentOffset = headerSize;
        const auto componentSize = static_cast<juce::int64> (componentState.getSize());
        const auto controllerOffset = componentOffset + componentSize;
        const auto listOffset = controllerOffset;

        juce::MemoryOutputStream out;
        out.write ("VST3", 4);
        out.writeInt (1);
        // Copies exactly 32 bytes, so the id must be 32 ASCII characters long; vst3ClassId throws
        // rather than return another length.
        out.write (classId.toRawUTF8(), 32);
        out.writeInt64 (listOffset);
        out.write (componentState.getData(), componentState.getSize());
        out.write ("List", 4);
        out.writeInt (2);
        out.write ("Comp", 4);
        out.writeInt64 (componentOffset);
        out.writeInt64 (componentSize);
        out.write ("Cont", 4);
        out.writeInt64 (controllerOffset);
        out.writeInt64 (0);
        return out.getMemoryBlock();
    }

    void writeVst3Presets (const std::vector<PresetState>& presets, const juce::String& classId, const juce::File& folder)
    {
        if (! folder.createDirectory())
            throw std::runtime_error ("cannot make " + folder.getFullPathName().toStdString());

        // a preset renamed or dropped leaves no file behind
        for (const auto& old : folder.findChildFiles (juce::File::findFiles, false, "*.vstpreset"))
            old.deleteFile();

        for (const auto& preset : presets)
        {
            const auto bytes = vst3PresetFile (classId, preset.state);
            // Characters that file names may not hold are dropped, so "A/B" is written as
            // AB.vstpreset. Preset names must still differ after that, or the later file replaces
            // the earlier.
            writeFileOrThrow (folder.getChildFile (juce::File::createLegalFileName (preset.name) + ".vstpreset"), bytes.getData(), bytes.getSize());
        }
    }
}
