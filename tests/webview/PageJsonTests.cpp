/*
 * Tests the two guards PageJson applies before handing text to the framework's JSON reader, and
 * checks that parse returns a void var when either refuses. numbersFitTheReader looks only at
 * number tokens outside strings. isWellFormedUtf8 checks the raw bytes.
 */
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
    // Traced from the cases: 18 integer digits fit and 19 do not, while digits after the point
    // never count. An exponent of 9 digits fits and one of 10 does not, and leading zeros in the
    // exponent are not counted. Digits inside strings are skipped, an escaped quote does not end a
    // string, and in "a\\" the backslash pair leaves the next quote to close the string, so the
    // 20-digit number after it is checked.
    for (const auto& c : cases)
        EXPECT_EQ (sv::PageJson::numbersFitTheReader (c.json), c.fits) << c.json;

    // An overflowing number makes the whole parse void, while an ordinary one parses as usual.
    EXPECT_TRUE (sv::PageJson::parse (R"({"v":1e+1234567890})").isVoid());
    EXPECT_EQ ((int) sv::PageJson::parse (R"({"v":42})")["v"], 42);
}

TEST (PageJson, RefusesTextThatIsNotWellFormedUtf8)
{
    using namespace std::string_literals;
    const struct
    {
        std::string bytes;
        bool wellFormed;
    } cases[] = {
        { "{\"v\":\"\xc3\xa9\xe2\x82\xac\xf0\x9f\x8e\x9b\"}", true }, // e acute, euro sign, a knob
        { "{\"v\":" + std::string (19, '\xb1') + "}", false },                  // stray continuation bytes
        { "{\"value\":\xcb\"\xc9" + std::string (23, '5') + "}", false },       // a lead byte before a quote
        { "{\"v\":\"\xe2\x82\"}", false },                                       // cut short
        { "{\"v\":\"\xc0\xaf\"}", false },                                       // overlong '/'
        { "{\"v\":\"\xed\xa0\x80\"}", false },                                  // a surrogate
        { "{\"v\":\"\xf4\x90\x80\x80\"}", false },                             // above U+10FFFF
        { "{\"v\":tru\xff\xff\xff\xff}", false },
        { "\xe2\x82", false },                                                     // ends inside a character
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ (sv::PageJson::isWellFormedUtf8 (c.bytes), c.wellFormed) << c.bytes;
        // parse is given the juce::String built from the raw bytes and must still report void
        // exactly when those bytes are ill-formed.
        const auto parsed = sv::PageJson::parse (juce::String::fromUTF8 (c.bytes.data(), (int) c.bytes.size()));
        EXPECT_EQ (parsed.isVoid(), ! c.wellFormed) << c.bytes;
    }
}
