/*
 * Finds and replaces the plug-in's own state chunk inside the larger state that a host saves. That
 * state comes in two forms: JUCE's binary XML, with the chunk as base64 text in an IComponent
 * element, and LV2 Turtle text, with the chunk in a quoted string. Restoring a preset takes the
 * instance's current state, swaps the chunk and hands the whole back; loading a saved state passes
 * the file's bytes on unchanged.
 */
#include "HostState.h"

#include "HostError.h"

#include <zavida_core/zavida_core.h>

namespace dazeduv::host
{
    namespace
    {
        // Gives null for bytes that are not JUCE's binary XML, which is how the functions below
        // tell the two forms apart.
        std::unique_ptr<juce::XmlElement> hostXml (const juce::MemoryBlock& hostState)
        {
            return juce::AudioProcessor::getXmlFromBinary (hostState.getData(), static_cast<int> (hostState.getSize()));
        }

        juce::MemoryBlock readFile (const juce::File& file, const char* what)
        {
            if (! file.existsAsFile())
                throw HostError (std::string (what) + " not found: " + file.getFullPathName().toStdString());

            juce::MemoryBlock bytes;

            if (! file.loadFileAsData (bytes))
                throw HostError (std::string ("cannot read ") + what + ": " + file.getFullPathName().toStdString());

            return bytes;
        }
    }

    namespace
    {
        /*  JUCE's LV2 hosting saves a plug-in as Turtle: the control ports' values, then
            the plug-in's own state properties. A JUCE-built plug-in keeps its state in one
            string property, "StateString", in JUCE's base64. */
        struct Lv2StateString
        {
            explicit Lv2StateString (const juce::MemoryBlock& hostState)
                : text (hostState.toString())
            {
                // Each search starts where the one before ended, and a miss passes -1 along. In
                // the text :StateString> "12.AB" the quotes are at 14 and 20, so start is 15 and
                // end is 20. JUCE's base64 contains no quotes, so the next one closes the string.
                // An empty string leaves start equal to end and counts as not found.
                const auto key = text.indexOf (":StateString>");
                const auto open = key < 0 ? -1 : text.indexOfChar (key, '"');
                const auto close = open < 0 ? -1 : text.indexOfChar (open + 1, '"');

                if (close > open && open > 0)
                {
                    start = open + 1;
                    end = close;
                }
            }

            bool found() const { return end > start; }

            juce::MemoryBlock chunk() const
            {
                juce::MemoryBlock decoded;

                if (found())
                    decoded.fromBase64Encoding (text.substring (start, end));

                return decoded;
            }

            // Call it only when found() is true, as start and end are otherwise both 0 and mark no
            // string. The text outside the quotes, port values included, is kept.
            juce::MemoryBlock withChunk (const juce::MemoryBlock& chunk) const
            {
                const auto replaced = text.substring (0, start) + chunk.toBase64Encoding() + text.substring (end);
                return juce::MemoryBlock (replaced.toRawUTF8(), replaced.getNumBytesAsUTF8());
            }

            juce::String text;
            int start = 0, end = 0;
        };
    }

    juce::MemoryBlock componentChunkOf (const juce::MemoryBlock& hostState)
    {
        juce::MemoryBlock chunk;

        if (auto xml = hostXml (hostState))
        {
            if (auto* component = xml->getChildByName ("IComponent"))
                chunk.fromBase64Encoding (component->getAllSubText());

            // XML without an IComponent gives an empty chunk and is not searched as Turtle.
            return chunk;
        }

        return Lv2StateString (hostState).chunk();
    }

    juce::MemoryBlock withComponentChunk (const juce::MemoryBlock& hostState, const juce::MemoryBlock& chunk)
    {
        // States in neither form fall through to the XML path and end in its error.
        if (const Lv2StateString lv2 (hostState); hostXml (hostState) == nullptr && lv2.found())
            return lv2.withChunk (chunk);

        auto xml = hostXml (hostState);
        auto* component = xml != nullptr ? xml->getChildByName ("IComponent") : nullptr;

        if (component == nullptr)
            throw HostError ("the plug-in's state has no component part");

        // The old text has to go first, since componentChunkOf reads all the text in the element
        // as one.
        component->deleteAllTextElements();
        component->addTextElement (chunk.toBase64Encoding());

        juce::MemoryBlock result;
        juce::AudioProcessor::copyXmlToBinary (*xml, result);
        return result;
    }

    juce::String restorePresetFile (juce::AudioPluginInstance& instance, const juce::File& preset)
    {
        return restorePresetBytes (instance, readFile (preset, "preset file"), "preset file: " + preset.getFullPathName());
    }

    juce::String restorePresetBytes (juce::AudioPluginInstance& instance, const juce::MemoryBlock& bytes, const juce::String& what)
    {
        juce::MemoryInputStream input (bytes, false);
        // Parsed before the instance is touched, so bytes that are no preset leave the plug-in as
        // it was. The stream refers to the bytes without copying them.
        const auto record = zavida::PresetManager::getPresetFromStream (&input);

        if (! record.has_value())
            throw HostError ("not a " + what.toStdString());

        // a preset file and a state blob share their layout; the wrapper passes a state
        // without its own trailer on unchanged
        juce::MemoryBlock current;
        // The current state serves as the envelope, so only the chunk differs in what goes back.
        instance.getStateInformation (current);
        const auto restored = withComponentChunk (current, bytes);
        instance.setStateInformation (restored.getData(), static_cast<int> (restored.getSize()));

        return record->name + " (" + record->category + ")";
    }

    void loadHostState (juce::AudioPluginInstance& instance, const juce::File& file)
    {
        const auto bytes = readFile (file, "state file");

        // An empty chunk is the sign of a wrong file, caught before the instance is given
        // anything.
        if (componentChunkOf (bytes).isEmpty())
            throw HostError ("not a saved plug-in state: " + file.getFullPathName().toStdString());

        instance.setStateInformation (bytes.getData(), static_cast<int> (bytes.getSize()));
    }
}
