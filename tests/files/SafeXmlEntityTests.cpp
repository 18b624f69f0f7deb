#include "files/SafeXml.h"

#include <gtest/gtest.h>

// Named references: only the five XML predefines pass; the parser expands any other name
// into markup of its own and reads past its end (found by fuzzing).
TEST (SafeXmlEntities, OnlyPredefinedNamesPass)
{
    struct Case
    {
        const char* xml;
        bool accepted;
    };
    const Case cases[] = {
        { "<a>&amp;&lt;&gt;&quot;&apos;</a>", true },
        { "<a b=\"&amp;&quot;\"/>", true },
        { "<a>&#65;&#x42;</a>", true },
        { "<a>&nbsp;</a>", false },
        { "<a>&amp</a>", false },
        { "<a>&<b>;</b></a>", false },
        { "<z>>z<:045>>;\x04&#8;;\x04&<zz>>&#x8;\x04<zz>>%N\x04&#8;<:045>##;;1<z0>>#\x04,8;\x04&#x8;\x04<zz>>%N\x04&#8;<:045>##;;1<z0>\">", false },
        { "<a b=\"&foo;\"/>", false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.xml);
        EXPECT_EQ (SafeXml::parse (juce::String (c.xml)) != nullptr, c.accepted);
    }
}
