// Reads the built bundle's factory through the plain VST3 interfaces, the way a
// host scans a plug-in before creating it.
#include "BundleFactory.h"
#include "TestPaths.h"

#include <gtest/gtest.h>
#include <pluginterfaces/base/ipluginbase.h>

namespace vst3_factory_tests
{
using namespace Steinberg;
using vst3test::BundleFactory;

namespace
{
    // Keeps the low byte of each UTF-16 unit, which is exact for the plain ASCII names compared
    // here. The text must end in a zero unit.
    std::string utf16ToString (const char16* text)
    {
        std::string result;

        for (; *text != 0; ++text)
            result += static_cast<char> (*text);

        return result;
    }

    /** The class ids derived from the manufacturer code "Zere" and the plug-in code "Z4ev",
        as the canonical text of a class id (which lays its bytes out in the system's way:
        on Windows the first eight as a COM GUID's fields). */
    std::string classIdWith (uint32 second)
    {
        // 32 hexadecimal digits and the terminating zero.
        char text[33] {};
        // The last two words are the codes' characters in ASCII: 5A 65 72 65 is "Zere" and 5A 34
        // 65 76 is "Z4ev". Only the second word tells the two classes apart.
        FUID (0xABCDEF01, second, 0x5A657265, 0x5A346576).toString (text);
        return text;
    }

    // Goes through the same FUID text as classIdWith, so ids compare alike whatever byte layout
    // the platform uses.
    std::string textOf (const TUID cid)
    {
        char text[33] {};
        FUID::fromTUID (cid).toString (text);
        return text;
    }

    struct ExpectedClass
    {
        std::string category;
        std::string subCategories;
        std::string id;
    };

    // In the factory's own order: the listing test pairs class index i with entry i.
    const std::vector<ExpectedClass> expectedClasses {
        { "Audio Module Class", "Fx", classIdWith (0x9182FAEB) },
        { "Component Controller Class", "Fx", classIdWith (0x1234ABCD) },
    };
}

TEST (Vst3Factory, ReportsTheVendorAndUnicodeFlag)
{
    BundleFactory module;
    // Checked from loading to entry to factory, so a failure names the earliest step that went
    // wrong.
    ASSERT_NE (module.handle, nullptr) << "the bundle's library did not load";
    ASSERT_TRUE (module.entered);
    ASSERT_NE (module.factory, nullptr);

    PFactoryInfo info {};
    ASSERT_EQ (module.factory->getFactoryInfo (&info), kResultOk);
    EXPECT_STREQ (info.vendor, "Vadorud");
    EXPECT_STREQ (info.url, "");
    EXPECT_STREQ (info.email, "");
    EXPECT_EQ (info.flags, PFactoryInfo::kUnicode);
    // The number is pinned beside the SDK's name for it, since hosts read the bare value from the
    // binary.
    EXPECT_EQ (info.flags, 16);
}

TEST (Vst3Factory, ListsTheComponentAndControllerClassesWithTheirIdentity)
{
    BundleFactory module;
    ASSERT_NE (module.factory, nullptr);
    // Has to hold before the loop, which indexes expectedClasses with the factory's class index.
    ASSERT_EQ (module.factory->countClasses(), static_cast<int32> (expectedClasses.size()));

    // These pointers are released at the end of the test.
    auto* factory2 = module.query<IPluginFactory2>();
    auto* factory3 = module.query<IPluginFactory3>();
    ASSERT_NE (factory2, nullptr);
    ASSERT_NE (factory3, nullptr);

    for (int32 i = 0; i < module.factory->countClasses(); ++i)
    {
        const auto& expected = expectedClasses[static_cast<size_t> (i)];
        SCOPED_TRACE (expected.category);

        // Zeroed first, so a field the factory leaves unwritten reads as empty or 0.
        PClassInfo plain {};
        ASSERT_EQ (module.factory->getClassInfo (i, &plain), kResultOk);
        EXPECT_EQ (textOf (plain.cid), expected.id);
        EXPECT_EQ (plain.category, expected.category);
        EXPECT_STREQ (plain.name, "Dazeduv");
        EXPECT_EQ (plain.cardinality, PClassInfo::kManyInstances);
        EXPECT_EQ (plain.cardinality, 2147483647);

        PClassInfo2 info {};
        ASSERT_EQ (factory2->getClassInfo2 (i, &info), kResultOk);
        EXPECT_EQ (textOf (info.cid), expected.id);
        // With a std::string on one side, == compares text; two char arrays would compare as
        // addresses, hence EXPECT_STREQ for the literals below.
        EXPECT_EQ (info.subCategories, expected.subCategories);
        EXPECT_STREQ (info.vendor, "Vadorud");
        EXPECT_STREQ (info.version, "1.0.0");
        EXPECT_STREQ (info.sdkVersion, "VST 3.7.8");
        EXPECT_EQ (info.classFlags, 0u);

        PClassInfoW wide {};
        ASSERT_EQ (factory3->getClassInfoUnicode (i, &wide), kResultOk);
        EXPECT_EQ (textOf (wide.cid), expected.id);
        EXPECT_EQ (utf16ToString (wide.name), "Dazeduv");
        EXPECT_EQ (utf16ToString (wide.vendor), "Vadorud");
        EXPECT_EQ (utf16ToString (wide.version), "1.0.0");
        EXPECT_EQ (utf16ToString (wide.sdkVersion), "VST 3.7.8");
        // This field stays 8-bit in the Unicode record too, so it needs no conversion.
        EXPECT_EQ (wide.subCategories, expected.subCategories);
    }

    factory2->release();
    factory3->release();
}
} // namespace vst3_factory_tests
