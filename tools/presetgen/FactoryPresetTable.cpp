/*
 * Turns a text table with cells split by "|" into checked preset rows, and a row into the bytes of
 * a preset. The file reader checks the encoding and splits the lines, then passes them to the line
 * reader, which takes its columns from the first content line and converts each parameter cell to
 * a number. The parameter declarations drive both the checks and the order of the values. Rows
 * keep pointers to those declarations, which therefore have to outlive them. A problem in the
 * table throws TableError, so a caller gets either the whole table or no rows.
 */
#include "FactoryPresetTable.h"

#include <Config.h>
#include <ParamDeclarations.h>

#include <sstream>

namespace dazeduv::presetgen
{
    namespace
    {
        const juce::String category { "Factory" };
        const juce::String creator { "Vadorud" };

        // the embedded default preset's own name and id, which no factory row may take
        const juce::String defaultName { "Default Preset" };
        // Written in the lower-case form that row ids must have, so a plain comparison is enough
        // to detect a clash.
        const juce::String defaultId { "049fa71d4a9048419e1115e854f9d50e" };

        /** The unit a continuous parameter's cells are written in. The cut-off frequencies
            carry no label (their text picks Hz or kHz itself); the table always says Hz. */
        juce::String unitOf (const zavida::ParamData& d)
        {
            if (d.label.isEmpty())
                return "Hz";

            // Settles the spelling, so a label of "db" or "DB" still means cells that end in "dB".
            return d.label.equalsIgnoreCase ("db") ? juce::String ("dB") : d.label;
        }

        /** A plain decimal number: an optional sign, digits, and optionally a point and more digits. */
        bool isPlainNumber (const juce::String& text)
        {
            // Stricter than the number parser that runs later: "-6" and "+0.5" pass, while ".5",
            // "5.", "1e3" and an empty text do not.
            auto t = text.getCharPointer();

            if (*t == '+' || *t == '-')
                ++t;

            int digits = 0;

            while (juce::CharacterFunctions::isDigit (*t)) { ++t; ++digits; }

            if (*t == '.')
            {
                ++t;
                int decimals = 0;

                while (juce::CharacterFunctions::isDigit (*t)) { ++t; ++decimals; }

                if (decimals == 0)
                    return false;
            }

            // Being at the end of the text rules out trailing characters, such as the "e3" of
            // "1e3".
            return digits > 0 && t.isEmpty();
        }

        /** The value a cell stands for, as the state tree stores it: plain units for
            continuous parameters, the index for a choice, 0 or 1 for a switch. */
        double readCell (const zavida::ParamData& d, const juce::String& cell)
        {
            // A choice between exactly Off and On has the indexes 0 and 1, the same values a
            // switch stores, so both kinds share the cells "on" and "off".
            const auto isSwitch = d.type == zavida::ParamType::Bool
                                  || (d.type == zavida::ParamType::Choice && d.choices == juce::StringArray { "Off", "On" });

            if (isSwitch)
            {
                if (cell == "on")  return 1.0;
                if (cell == "off") return 0.0;
                throw TableError ("'" + cell.toStdString() + "' is not on or off");
            }

            if (d.type == zavida::ParamType::Choice)
            {
                // The match is exact, upper and lower case included, and the index found is what
                // gets stored.
                const auto index = d.choices.indexOf (cell);

                if (index < 0)
                    throw TableError ("'" + cell.toStdString() + "' is not one of " + d.choices.joinIntoString (", ").toStdString());

                return index;
            }

            const auto unit = unitOf (d);
            // Cuts at the last space, so "-6.0 dB" gives "-6.0". With two spaces the number keeps
            // one of them and is refused.
            const auto number = cell.upToLastOccurrenceOf (" ", false, false);

            if (! cell.endsWith (" " + unit) || ! isPlainNumber (number))
                throw TableError ("'" + cell.toStdString() + "' is not a number followed by ' " + unit.toStdString() + "'");

            const auto value = number.getDoubleValue();
            const auto& range = d.range;

            // Both ends of the range are allowed. This has to come before the snapping below,
            // which would pull an outside value to a legal one and report the wrong problem.
            if (value < range.start || value > range.end)
            {
                std::ostringstream message;
                message << "'" << cell << "' is outside " << range.start << " to " << range.end << " " << unit;
                throw TableError (message.str());
            }

            // a value between the parameter's steps would load as a neighbouring one
            const auto snapped = static_cast<double> (range.snapToLegalValue (static_cast<float> (value)));

            // The tolerance absorbs float rounding and grows with the value: 0.0001 up to a
            // magnitude of 1, but 0.1 at 1000.
            if (std::abs (snapped - value) > 1.0e-4 * juce::jmax (1.0, std::abs (value)))
                throw TableError ("'" + cell.toStdString() + "' falls between the parameter's steps");

            // The number as written is returned, not the snapped float, so its rounding does not
            // reach the preset.
            return value;
        }

        bool isHexId (const juce::String& text)
        {
            return text.length() == 32 && text.containsOnly ("0123456789abcdef");
        }

        /** A name that is the file's own name on every system the plug-in runs on. */
        bool isFileSafeName (const juce::String& name)
        {
            for (auto c : name)
                if (c < 0x20 || c == 0x7f || juce::String ("/\\:*?\"<>|").containsChar (c))
                    return false;

            // Surrounding spaces and a dot at either end are refused as well, so "Warm." and
            // ".Warm" both fail.
            return name.isNotEmpty() && name == name.trim() && ! name.startsWithChar ('.') && ! name.endsWithChar ('.');
        }

        juce::StringArray cellsOf (const juce::String& line)
        {
            juce::StringArray cells;
            // Empty cells are kept, which lets the column count expose a missing or extra bar;
            // quotes have no special meaning. "a | | b" gives three cells, the middle one empty.
            cells.addTokens (line, "|", {});
            cells.trim();
            return cells;
        }
    }

// Fills the declarations, then lists their addresses: core first, then control, thicken and
// flavour. That order becomes the order of a row's values and of the parameters in a preset. The
// list points into this object's own members, so it is valid only as long as they stay in place.
Declarations::Declarations()
    {
        using namespace ParamDeclarations;

        // the processor's own parameters, declared as PluginProcessor.cpp declares them
        declareSwitchChoice (core[0], "Power", "power");
        declareBool (core[1], "Host Bypass", "host_bypass", false);
        declareGain (core[2], "Input Gain", "input_gain", "db", "dB");
        declareGain (core[3], "Output Gain", "output_gain", "db", "dB");
        declarePercent (core[4], "Mix", "mix", 0.0f, 100.0f, 100.0f);
        declareBool (core[5], "Safety Limiter", "safety_limiter", true);

        for (auto& d : core)
            all.push_back (&d);

        for (auto& d : control.params)
            all.push_back (&d);

        for (auto& d : thicken.params)
            all.push_back (&d);

        for (auto& d : flavour.params)
            all.push_back (&d);
    }

// Compares ids exactly and returns null for an unknown one, which is how the table reader
// recognises a wrong column name.
const zavida::ParamData* Declarations::find (const juce::String& id) const
    {
        for (const auto* d : all)
            if (d->id == id)
                return d;

        return nullptr;
    }

    // Makes one pass over the lines. An empty header means that the column line is still to come;
    // after it, each content line becomes a row once its cells and its clashes with earlier rows
    // have been checked.
    std::vector<Row> readTable (const juce::StringArray& lines, const Declarations& declarations)
    {
        juce::StringArray header;
        std::vector<Row> rows;

        for (int i = 0; i < lines.size(); ++i)
        {
            const auto line = lines[i].trim();
            // Blank and comment lines count too, so the number matches what a text editor shows.
            const auto where = "line " + std::to_string (i + 1) + ": ";

            if (line.isEmpty() || line.startsWithChar ('#'))
                continue;

            const auto cells = cellsOf (line);

            if (header.isEmpty())
            {
                header = cells;

                // Columns may stand in any order, since cells are later looked up by column name.
                for (const auto& column : header)
                    if (column != "id" && column != "name" && column != "purpose" && declarations.find (column) == nullptr)
                        throw TableError (where + "unknown column '" + column.toStdString() + "'");

                for (const auto& required : { juce::String ("id"), juce::String ("name"), juce::String ("purpose") })
                    if (! header.contains (required))
                        throw TableError (where + "no '" + required.toStdString() + "' column");

                // A parameter without a column is an error, so no preset silently falls back on a
                // default.
                for (const auto* d : declarations.all)
                    if (! header.contains (d->id))
                        throw TableError (where + "no column for the parameter '" + d->id.toStdString() + "'");

                // The lookup returns the first match, so a repeat gives itself away: "mix" in
                // columns 4 and 9 yields 4 when 9 is tested.
                for (int c = 0; c < header.size(); ++c)
                    if (header.indexOf (header[c]) != c)
                        throw TableError (where + "the column '" + header[c].toStdString() + "' appears twice");

                continue;
            }

            // Guards the lookup below, which uses a header position as an index into the cells.
            if (cells.size() != header.size())
                throw TableError (where + std::to_string (cells.size()) + " cells under " + std::to_string (header.size()) + " columns");

            const auto cellFor = [&] (const juce::String& column) { return cells[header.indexOf (column)]; };

            Row row;
            row.lineNumber = i + 1;
            row.id = cellFor ("id");
            row.name = cellFor ("name");
            row.purpose = cellFor ("purpose");

            if (! isHexId (row.id))
                throw TableError (where + "the id '" + row.id.toStdString() + "' is not 32 lower-case hex digits");

            if (! isFileSafeName (row.name))
                throw TableError (where + "the name '" + row.name.toStdString() + "' cannot be a file name");

            if (row.purpose.isEmpty())
                throw TableError (where + "no purpose");

            // Follows the declarations, not the columns, so reordering the table's columns leaves
            // the preset bytes unchanged.
            for (const auto* d : declarations.all)
            {
                try
                {
                    row.values.emplace_back (d, readCell (*d, cellFor (d->id)));
                }
                catch (const TableError& e)
                {
                    throw TableError (where + d->id.toStdString() + ": " + e.what());
                }
            }

            // Looking back is enough: of two clashing rows, the later one meets the earlier.
            for (const auto& earlier : rows)
            {
                if (earlier.id == row.id)
                    throw TableError (where + "the id " + row.id.toStdString() + " is taken on line " + std::to_string (earlier.lineNumber));

                // file systems that ignore case would hold the two in one file
                if (earlier.name.equalsIgnoreCase (row.name))
                    throw TableError (where + "the name '" + row.name.toStdString() + "' is taken on line " + std::to_string (earlier.lineNumber));
            }

            if (row.id == defaultId || row.name.equalsIgnoreCase (defaultName))
                throw TableError (where + "the default preset's name and id are its own");

            rows.push_back (std::move (row));
        }

        // Also reached when the table holds a header and nothing below it.
        if (rows.empty())
            throw TableError ("no presets in the table");

        return rows;
    }

    std::vector<Row> readTable (const juce::File& file, const Declarations& declarations)
    {
        if (! file.existsAsFile())
            throw TableError ("cannot read " + file.getFullPathName().toStdString());

        juce::MemoryBlock bytes;
        // Kept as raw bytes until the encoding check has passed; only then is a string made from
        // them.
        file.loadFileAsData (bytes);

        // the framework's text functions read past the end of malformed UTF-8
        if (! zavida::isWellFormedUtf8 (static_cast<const char*> (bytes.getData()), bytes.getSize()))
            throw TableError ("the table is not UTF-8 text");

        juce::StringArray lines;
        lines.addLines (bytes.toString());
        return readTable (lines, declarations);
    }

    /** The same two trees the default preset holds: the metadata, then the state with
        every parameter and an LFO record for each that assigns none. */
    juce::MemoryBlock presetBytes (const Row& row)
    {
        const juce::ValueTree metadata ("preset_data_tree", { { "preset_name", row.name },
                                                              { "preset_cat", category },
                                                              { "preset_tags", juce::var (juce::Array<juce::var>()) },
                                                              { "preset_creator", creator },
                                                              { "preset_id", row.id } });

        juce::ValueTree state (Config::Constants::MAIN_STATE_ID);
        juce::ValueTree lfo ("lfo_data_tree");

        for (const auto& [declaration, value] : row.values)
        {
            // Each parameter adds one entry to both trees, so the LFO records stand in the same
            // order as the values.
            state.appendChild (juce::ValueTree ("PARAM", { { "id", declaration->id }, { "value", value } }), nullptr);
            lfo.appendChild (juce::ValueTree ("lfo_data_child", { { "lfo_data_index", -1 },
                                                                  { "lfo_data_depth", 0.0 },
                                                                  { "lfo_data_param", declaration->id } }),
                             nullptr);
        }

        // Added after the loop, which makes it the last child of the state, behind the parameters.
        state.appendChild (lfo, nullptr);

        juce::MemoryOutputStream bytes;
        // The trees follow each other with nothing in between, so a reader has to take the
        // metadata first and the state second.
        metadata.writeToStream (bytes);
        state.writeToStream (bytes);
        return bytes.getMemoryBlock();
    }
}
