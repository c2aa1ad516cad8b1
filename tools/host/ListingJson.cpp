/*
 * Builds the JSON trees for two listings: a hosted plug-in with its parameters, and a list of
 * presets. Each parameter is paired with its text id by index and run through a
 * ParameterValueReader, so the kind, range, unit and choices listed are the ones that reader goes
 * by when it reads a typed value. Parameter values are only read, never set.
 */
#include "ListingJson.h"

#include "ParameterIds.h"
#include "ParameterValueReader.h"

namespace dazeduv::host
{
    namespace
    {
        // An empty optional becomes a void var, which JUCE's JSON writer prints as null, so the
        // key is present either way.
        juce::var optionalNumber (const std::optional<double>& value)
        {
            return value.has_value() ? juce::var (*value) : juce::var();
        }

        juce::var kindName (ParameterValueReader::Kind kind)
        {
            switch (kind)
            {
                case ParameterValueReader::Kind::choice: return "choice";
                case ParameterValueReader::Kind::toggle: return "toggle";
                // Leaves the switch for the return below, which gives the function a result on
                // every path.
                case ParameterValueReader::Kind::number: break;
            }

            return "number";
        }

        juce::var parameterJson (juce::AudioProcessorParameter& parameter, const juce::String& id)
        {
            const ParameterValueReader reader (parameter);
            juce::Array<juce::var> choices;

            for (const auto& label : reader.getLabels())
                choices.add (label);

            // The raw pointer needs no delete: DynamicObject is reference counted, and the var
            // made from it on return takes ownership.
            auto* object = new juce::DynamicObject();
            object->setProperty ("index", parameter.getParameterIndex());
            object->setProperty ("id", id);
            object->setProperty ("name", parameter.getName (1024));
            object->setProperty ("kind", kindName (reader.getKind()));
            object->setProperty ("default", parameter.getDefaultValue());
            // getText formats the value it is handed, so the default's text is had without moving
            // the parameter.
            object->setProperty ("defaultText", parameter.getText (parameter.getDefaultValue(), 1024));
            object->setProperty ("value", parameter.getValue());
            object->setProperty ("text", parameter.getText (parameter.getValue(), 1024));
            object->setProperty ("minimum", optionalNumber (reader.getMinimum()));
            object->setProperty ("maximum", optionalNumber (reader.getMaximum()));
            object->setProperty ("unit", reader.getUnit());
            object->setProperty ("label", parameter.getLabel());
            object->setProperty ("choices", choices);
            return object;
        }
    }

    juce::var pluginListingJson (juce::AudioPluginInstance& instance)
    {
        const auto description = instance.getPluginDescription();
        // Fetched once, outside the loop, as for a VST3 each call takes the plug-in's whole state
        // and hashes the words in it.
        const auto ids = parameterTextIds (instance);
        juce::Array<juce::var> parameters;

        for (auto* parameter : instance.getParameters())
            parameters.add (parameterJson (*parameter, ids[parameter->getParameterIndex()]));

        auto* object = new juce::DynamicObject();
        object->setProperty ("name", description.name);
        object->setProperty ("manufacturer", description.manufacturerName);
        object->setProperty ("version", description.version);
        object->setProperty ("format", description.pluginFormatName);
        // Padded to eight digits, so an id of 0x1a2b is written as 0x00001a2b.
        object->setProperty ("uniqueId", "0x" + juce::String::toHexString (description.uniqueId).paddedLeft ('0', 8));
        object->setProperty ("category", description.category);
        object->setProperty ("bundle", description.fileOrIdentifier);
        object->setProperty ("programs", instance.getNumPrograms());
        object->setProperty ("parameters", parameters);
        return object;
    }

    juce::var presetListingJson (const PresetList& list)
    {
        juce::Array<juce::var> presets;

        for (const auto& preset : list.presets)
        {
            // Null when the source variant holds something other than a file; the preset is then
            // listed as embedded, with a null path.
            const auto* file = std::get_if<juce::File> (&preset.source);
            auto* object = new juce::DynamicObject();
            object->setProperty ("name", preset.name);
            object->setProperty ("category", preset.category);
            object->setProperty ("id", preset.id.toString());
            object->setProperty ("source", file != nullptr ? "file" : "embedded");
            object->setProperty ("path", file != nullptr ? juce::var (file->getFullPathName()) : juce::var());
            presets.add (object);
        }

        auto* object = new juce::DynamicObject();
        object->setProperty ("presetRoot", list.root.getFullPathName());
        object->setProperty ("userFolder", list.userFolder.getFullPathName());
        object->setProperty ("presets", presets);
        return object;
    }
}
