#pragma once

/** Screens a stored state before the framework's XML reader sees it. The reader can walk
    past the end of text that holds malformed UTF-8 (a lone lead byte at the end) and can
    hang on a '<' inside a tag or on text after a processing instruction, so such text is
    refused before it is parsed, like any other text that is not XML. */
class StateScreen
{
public:
    /** Whether the state blob (the framework's binary header, then XML text) may be
        handed to the XML reader. Linear in the size. */
    static bool isSafeToParse (const void* data, int size);
};
