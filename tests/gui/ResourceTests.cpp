/*
 * Checks two embedded resource tables, BinaryData and ZedavezData, against lists written out here,
 * and then checks that the data behind the names works as images, icons and fonts. expectTable
 * walks a list beside a table's arrays by index, so order counts as well as content. tableHash
 * recomputes the hash that the lookup relies on, which lets a test use a wrong name that still
 * finds a resource. The image, icon and font tests read the data directly by pointer and size.
 */
#include <BinaryData.h>
#include <ZedavezData.h>
#include <LookAndFeel.h>
#include <gtest/gtest.h>

namespace resource_tests
{
namespace
{
    // One expected row of a table. The data pointer is the resource's own address, so it
    // identifies the resource and does not copy it.
    struct Entry
    {
        const char* name;
        const char* originalFile;
        const char* data;
        int size;
    };

    // Keep this in the same order as BinaryData::namedResourceList. In the names, spaces and dots
    // become underscores and hyphens vanish: Tape Echo Ping-Pong.zere becomes
    // Tape_Echo_PingPong_zere.
    const std::vector<Entry> productEntries {
        { "Default_Preset_zere", "Default Preset.zere", BinaryData::Default_Preset_zere, BinaryData::Default_Preset_zereSize },
        { "PixelifySansRegular_ttf", "PixelifySans-Regular.ttf", BinaryData::PixelifySansRegular_ttf, BinaryData::PixelifySansRegular_ttfSize },
        { "bg_png", "bg.png", BinaryData::bg_png, BinaryData::bg_pngSize },
        { "bypass_icon_png", "bypass_icon.png", BinaryData::bypass_icon_png, BinaryData::bypass_icon_pngSize },
        { "plugin_logo_png", "plugin_logo.png", BinaryData::plugin_logo_png, BinaryData::plugin_logo_pngSize },
        // the factory presets beside the default
        { "Ambient_Wash_zere", "Ambient Wash.zere", BinaryData::Ambient_Wash_zere, BinaryData::Ambient_Wash_zereSize },
        { "Amp_Edge_Guitar_zere", "Amp Edge Guitar.zere", BinaryData::Amp_Edge_Guitar_zere, BinaryData::Amp_Edge_Guitar_zereSize },
        { "Bass_Grit_zere", "Bass Grit.zere", BinaryData::Bass_Grit_zere, BinaryData::Bass_Grit_zereSize },
        { "Blooming_Cloud_zere", "Blooming Cloud.zere", BinaryData::Blooming_Cloud_zere, BinaryData::Blooming_Cloud_zereSize },
        { "Crushed_Smear_zere", "Crushed Smear.zere", BinaryData::Crushed_Smear_zere, BinaryData::Crushed_Smear_zereSize },
        { "Drum_Bus_Crunch_zere", "Drum Bus Crunch.zere", BinaryData::Drum_Bus_Crunch_zere, BinaryData::Drum_Bus_Crunch_zereSize },
        { "Dub_Delay_zere", "Dub Delay.zere", BinaryData::Dub_Delay_zere, BinaryData::Dub_Delay_zereSize },
        { "Ducked_Vocal_Delay_zere", "Ducked Vocal Delay.zere", BinaryData::Ducked_Vocal_Delay_zere, BinaryData::Ducked_Vocal_Delay_zereSize },
        { "Gentle_Room_zere", "Gentle Room.zere", BinaryData::Gentle_Room_zere, BinaryData::Gentle_Room_zereSize },
        { "Ghost_Echo_Pump_zere", "Ghost Echo Pump.zere", BinaryData::Ghost_Echo_Pump_zere, BinaryData::Ghost_Echo_Pump_zereSize },
        { "Mix_Bus_Glue_zere", "Mix Bus Glue.zere", BinaryData::Mix_Bus_Glue_zere, BinaryData::Mix_Bus_Glue_zereSize },
        { "Parallel_Drum_Smash_zere", "Parallel Drum Smash.zere", BinaryData::Parallel_Drum_Smash_zere, BinaryData::Parallel_Drum_Smash_zereSize },
        { "Smear_Cloud_Send_zere", "Smear Cloud Send.zere", BinaryData::Smear_Cloud_Send_zere, BinaryData::Smear_Cloud_Send_zereSize },
        { "Stereo_Widener_zere", "Stereo Widener.zere", BinaryData::Stereo_Widener_zere, BinaryData::Stereo_Widener_zereSize },
        { "Tape_Echo_PingPong_zere", "Tape Echo Ping-Pong.zere", BinaryData::Tape_Echo_PingPong_zere, BinaryData::Tape_Echo_PingPong_zereSize },
        { "Telephone_LoFi_Vocal_zere", "Telephone Lo-Fi Vocal.zere", BinaryData::Telephone_LoFi_Vocal_zere, BinaryData::Telephone_LoFi_Vocal_zereSize },
        { "Warm_Vocal_zere", "Warm Vocal.zere", BinaryData::Warm_Vocal_zere, BinaryData::Warm_Vocal_zereSize },
        { "Wide_Synth_zere", "Wide Synth.zere", BinaryData::Wide_Synth_zere, BinaryData::Wide_Synth_zereSize },
    };

    const std::vector<Entry> lineEntries {
        { "ABeeZeeRegular_ttf", "ABeeZee-Regular.ttf", ZedavezData::ABeeZeeRegular_ttf, ZedavezData::ABeeZeeRegular_ttfSize },
        { "arrow_down_icon_svg", "arrow_down_icon.svg", ZedavezData::arrow_down_icon_svg, ZedavezData::arrow_down_icon_svgSize },
        { "arrow_left_icon_svg", "arrow_left_icon.svg", ZedavezData::arrow_left_icon_svg, ZedavezData::arrow_left_icon_svgSize },
        { "arrow_right_icon_svg", "arrow_right_icon.svg", ZedavezData::arrow_right_icon_svg, ZedavezData::arrow_right_icon_svgSize },
        { "company_logo_png", "company_logo.png", ZedavezData::company_logo_png, ZedavezData::company_logo_pngSize },
        { "limiter_icon_svg", "limiter_icon.svg", ZedavezData::limiter_icon_svg, ZedavezData::limiter_icon_svgSize },
        { "reset_icon_svg", "reset_icon.svg", ZedavezData::reset_icon_svg, ZedavezData::reset_icon_svgSize },
        { "resize_icon_svg", "resize_icon.svg", ZedavezData::resize_icon_svg, ZedavezData::resize_icon_svgSize },
    };

    using Lookup = const char* (*) (const char*, int&);
    using FileLookup = const char* (*) (const char*);

    // Takes the arrays and both lookups as arguments so that one routine serves the two tables. A
    // failed size check leaves only this function, so the caller still goes on to its next table.
    void expectTable (const std::vector<Entry>& entries, const char** names, const char** files, int listSize,
                      Lookup lookup, FileLookup fileLookup)
    {
        // The loop indexes the entries and both arrays up to listSize, so unequal lengths have to
        // stop it here.
        ASSERT_EQ (listSize, static_cast<int> (entries.size()));

        for (int i = 0; i < listSize; ++i)
        {
            const auto& e = entries[static_cast<size_t> (i)];
            SCOPED_TRACE (e.name);
            EXPECT_STREQ (names[i], e.name);
            EXPECT_STREQ (files[i], e.originalFile);
            EXPECT_STREQ (fileLookup (e.name), e.originalFile);

            // Starts at a value no resource can have, so a lookup that leaves size untouched fails
            // below.
            int size = -1;
            // Compares addresses, not bytes: a copy with equal content would fail.
            EXPECT_EQ (lookup (e.name, size), e.data);
            EXPECT_EQ (size, e.size);
            EXPECT_GT (size, 0);
            // one zero byte after the data that the size leaves out
            EXPECT_EQ (e.data[size], 0);
        }
    }

    // Multiplies the running hash by 31 and adds each byte, wrapping as unsigned arithmetic does.
    // For abc this gives 97, then 97 * 31 + 98 = 3105, then 3105 * 31 + 99 = 96354. The cast to
    // signed char fixes the sign of high bytes whether or not the platform's plain char is signed.
    // An empty name gives 0.
    unsigned int tableHash (const char* name)
    {
        unsigned int hash = 0;

        for (; *name != 0; ++name)
            hash = 31u * hash + static_cast<unsigned int> (static_cast<signed char> (*name));

        return hash;
    }
}

TEST (ResourceTables, ListsNamesFilesAndDataInOrder)
{
    expectTable (productEntries, BinaryData::namedResourceList, BinaryData::originalFilenames, BinaryData::namedResourceListSize,
                 BinaryData::getNamedResource, BinaryData::getNamedResourceOriginalFilename);
    expectTable (lineEntries, ZedavezData::namedResourceList, ZedavezData::originalFilenames, ZedavezData::namedResourceListSize,
                 ZedavezData::getNamedResource, ZedavezData::getNamedResourceOriginalFilename);
}

TEST (ResourceTables, UnknownNullAndEmptyNamesGiveNothing)
{
    // An original file name is no key, an empty or null name is allowed and finds nothing, and
    // case matters. The last entry has two bytes above 0x7f.
    for (const char* name : { "bg.png", "", static_cast<const char*> (nullptr), "BG_PNG", "\xc3\xa9" })
    {
        int size = 99;
        EXPECT_EQ (BinaryData::getNamedResource (name, size), nullptr);
        EXPECT_EQ (size, 0);
        // Set again so that the zero left by the first lookup cannot pass for a result of the
        // second.
        size = 99;
        EXPECT_EQ (ZedavezData::getNamedResource (name, size), nullptr);
        EXPECT_EQ (size, 0);
        EXPECT_EQ (BinaryData::getNamedResourceOriginalFilename (name), nullptr);
        EXPECT_EQ (ZedavezData::getNamedResourceOriginalFilename (name), nullptr);
    }

    EXPECT_EQ (BinaryData::getNamedResourceOriginalFilename ("default_preset_zere"), nullptr);
}

TEST (ResourceTables, LookupHashesSignedBytes)
{
    EXPECT_EQ (tableHash ("abc"), 96354u);
    // a byte from 0x80 up adds a negative amount
    EXPECT_EQ (tableHash ("\xff"), 0xffffffffu);

    // the lookup matches on the hash alone, so any name with a resource's hash finds it
    int size = 0;
    const char* sameHashAsBg = "bg_poH";   // 'o' * 31 + 'H' == 'n' * 31 + 'g'  
    // Confirms the collision before relying on it. Both names share bg_p, and their last two bytes
    // add the same 3513: 111 * 31 + 72 and 110 * 31 + 103.
    ASSERT_EQ (tableHash (sameHashAsBg), tableHash ("bg_png"));
    EXPECT_EQ (BinaryData::getNamedResource (sameHashAsBg, size), BinaryData::bg_png);
    EXPECT_EQ (size, BinaryData::bg_pngSize);
}

TEST (ResourceTables, ImagesDecodeAtTheirSizes)
{
    struct Image { const char* data; int size; int width; int height; };

    for (const auto& i : { Image { BinaryData::bg_png, BinaryData::bg_pngSize, 1664, 1008 },
                           Image { BinaryData::bypass_icon_png, BinaryData::bypass_icon_pngSize, 49, 70 },
                           Image { BinaryData::plugin_logo_png, BinaryData::plugin_logo_pngSize, 212, 36 },
                           Image { ZedavezData::company_logo_png, ZedavezData::company_logo_pngSize, 120, 24 } })
    {
        const auto image = juce::ImageFileFormat::loadFrom (i.data, static_cast<size_t> (i.size));
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), i.width);
        EXPECT_EQ (image.getHeight(), i.height);
        EXPECT_TRUE (image.hasAlphaChannel());

        // chunk layout: IHDR (RGBA, 8 bit, not interlaced), pHYs, sRGB, gAMA, one IDAT, IEND
        juce::MemoryInputStream in (i.data, static_cast<size_t> (i.size), false);
        // Passes the 8-byte PNG signature, so the stream stands at the first chunk.
        in.skipNextBytes (8);
        juce::StringArray chunks;

        // A chunk is a 4-byte big-endian length, a 4-byte tag, the data and a 4-byte checksum. The
        // length counts the data alone. Every pass must use up exactly one chunk, or the next
        // length is read from the wrong place.
        while (! in.isExhausted())
        {
            const auto length = in.readIntBigEndian();
            char tag[5] {};
            in.read (tag, 4);
            chunks.add (tag);

            if (chunks.size() == 1)
            {
                // Skips width and height; then come depth 8, colour type 6 for RGBA, two bytes for
                // compression and filter, and interlace 0. That makes 13 bytes of data, and the
                // last skip takes the 4-byte checksum.
                in.skipNextBytes (8);
                EXPECT_EQ (in.readByte(), 8);
                EXPECT_EQ (in.readByte(), 6);
                in.skipNextBytes (2);
                EXPECT_EQ (in.readByte(), 0);
                in.skipNextBytes (4);
            }
            else
            {
                in.skipNextBytes (length + 4);
            }
        }

        // The whole sequence is compared, so a second IDAT or an added text chunk fails too.
        EXPECT_EQ (chunks.joinIntoString (" "), "IHDR pHYs sRGB gAMA IDAT IEND");
    }
}

TEST (ResourceTables, IconsAreWhiteVectorsOfTheirViewBoxes)
{
    struct Icon { const char* data; int size; float width; float height; };

    for (const auto& i : { Icon { ZedavezData::arrow_down_icon_svg, ZedavezData::arrow_down_icon_svgSize, 11, 9 },
                           Icon { ZedavezData::arrow_left_icon_svg, ZedavezData::arrow_left_icon_svgSize, 9, 12 },
                           Icon { ZedavezData::arrow_right_icon_svg, ZedavezData::arrow_right_icon_svgSize, 9, 12 },
                           Icon { ZedavezData::limiter_icon_svg, ZedavezData::limiter_icon_svgSize, 12, 11 },
                           Icon { ZedavezData::reset_icon_svg, ZedavezData::reset_icon_svgSize, 9, 12 },
                           Icon { ZedavezData::resize_icon_svg, ZedavezData::resize_icon_svgSize, 24, 24 } })
    {
        const auto xml = juce::parseXML (juce::String::fromUTF8 (i.data, i.size));
        ASSERT_NE (xml, nullptr);
        // The text has to match in full, so a box that does not start at 0 0 fails even with the
        // right size.
        EXPECT_EQ (xml->getStringAttribute ("viewBox"), "0 0 " + juce::String (i.width) + " " + juce::String (i.height));
        EXPECT_EQ (xml->getDoubleAttribute ("width"), i.width);
        EXPECT_EQ (xml->getDoubleAttribute ("height"), i.height);

        auto drawable = juce::Drawable::createFromImageData (i.data, static_cast<size_t> (i.size));
        ASSERT_NE (drawable, nullptr);

        // drawn in white only: tinting must reach every mark
        juce::Image image (juce::Image::ARGB, 48, 48, true);
        {
            // The Graphics ends with this block, so drawing is finished before the pixels are
            // read.
            juce::Graphics g (image);
            // replaceColour changes the drawable it is called on, so it works on a copy.
            auto tinted = drawable->createCopy();
            tinted->replaceColour (juce::Colours::white, juce::Colours::red);
            tinted->drawWithin (g, { 0.0f, 0.0f, 48.0f, 48.0f }, juce::RectanglePlacement::centred, 1.0f);
        }

        int marked = 0;

        for (int y = 0; y < 48; ++y)
            for (int x = 0; x < 48; ++x)
                if (const auto p = image.getPixelAt (x, y); p.getAlpha() > 0)
                {
                    ++marked;
                    // Red has no green at any opacity, so a mark that stayed white shows up here.
                    EXPECT_EQ (p.getGreen(), 0);
                }

        // Without this a blank icon would pass, as the loop checks only pixels with some opacity.
        EXPECT_GT (marked, 20);
    }
}

TEST (ResourceTables, FontsAreTheNamedFamilies)
{
    const auto abeezee = juce::Typeface::createSystemTypefaceFor (ZedavezData::ABeeZeeRegular_ttf,
                                                                  static_cast<size_t> (ZedavezData::ABeeZeeRegular_ttfSize));
    const auto pixelify = juce::Typeface::createSystemTypefaceFor (BinaryData::PixelifySansRegular_ttf,
                                                                   static_cast<size_t> (BinaryData::PixelifySansRegular_ttfSize));
    ASSERT_NE (abeezee, nullptr);
    ASSERT_NE (pixelify, nullptr);
    // The family, as each system's font loader names it: the family alone with its style
    // apart (Linux), or the family followed by the style (Windows).
    const auto isFamily = [] (const juce::String& name, const juce::String& family)
    {
        // Compares whole names, so ABeeZee Italic is not taken for ABeeZee.
        return name == family || name == family + " Regular";
    };

    EXPECT_TRUE (isFamily (abeezee->getName(), "ABeeZee")) << abeezee->getName();
    // The style may be reported on its own or only as the end of the name; either is accepted.
    EXPECT_TRUE (abeezee->getStyle() == "Regular" || abeezee->getName().endsWith (" Regular")) << abeezee->getStyle();
    EXPECT_TRUE (isFamily (pixelify->getName(), "Pixelify Sans")) << pixelify->getName();

    EXPECT_TRUE (isFamily (zedavez::Fonts::ABeeZeeRegular.getTypefaceName(), "ABeeZee"));
    // The five letters together must measure more than 10 at a 12-point height, so a font that
    // yields no widths fails.
    EXPECT_GT (zedavez::Fonts::ABeeZeeRegular.withPointHeight (12.0f).getStringWidthFloat ("drive"), 10.0f);
}
} // namespace resource_tests
