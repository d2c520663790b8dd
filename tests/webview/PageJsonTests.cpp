#include "webview/PageJson.h"

#include <gtest/gtest.h>

TEST (PageJson, RefusesOnlyNumbersTheFrameworksReaderOverflowsOn)
{
    const struct
    {
        const char* json;
        bool fits;
    } cases[] = {
        { R"({"v":123456789012345678})", true },
        { R"({"v":1234567890123456789})", false },
        { R"({"v":-1234567890123456789.5})", false },
        { R"({"v":0.1234567890123456789012345})", true },
        { R"({"v":1e999999999})", true },
        { R"({"v":1E-000000000999999999})", true },
        { R"({"v":1e+1234567890})", false },
        { R"({"v":"12345678901234567890","w":"1e1234567890"})", true },
        { R"({"v":"\"12345678901234567890"})", true },
        { R"({"v":"a\\","w":12345678901234567890})", false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (sv::PageJson::numbersFitTheReader (c.json), c.fits) << c.json;

    // The reader decodes a stray continuation byte 0xB1 as '1': such a run is a number too.
    const auto stray = juce::String::fromUTF8 (("{\"v\":" + std::string (19, '\xb1') + "}").c_str());
    EXPECT_FALSE (sv::PageJson::numbersFitTheReader (stray));
    const auto malformedLead = juce::String::fromUTF8 ("{\"v\":tru\xff\xff\xff\xff}", 11);
    EXPECT_TRUE (sv::PageJson::numbersFitTheReader (malformedLead)); // and reads nothing past its end

    EXPECT_TRUE (sv::PageJson::parse (R"({"v":1e+1234567890})").isVoid());
    EXPECT_EQ ((int) sv::PageJson::parse (R"({"v":42})")["v"], 42);
}
