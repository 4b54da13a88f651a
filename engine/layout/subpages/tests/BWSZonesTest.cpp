/*
 * Checks the settings record that ForCaller builds for each kind of caller and what BeginAnalysis
 * then changes in it. Both tests call the two in that order with the same caller, because the
 * second works on the record the first returned.
 */
#include "engine/layout/subpages/BWSZones.h"

#include <gtest/gtest.h>

namespace {

using Caller = BWSZones::Caller;

TEST(BWSZones, FilledPerCaller)
{
    const unsigned all = BWSZones::kFlagNoGraphicRegions | BWSZones::kFlagMergeSymbolCells |
                         BWSZones::kFlagFinancialTables;
    struct Case {
        const char* name;
        Caller caller;
        unsigned flags;
        float ratio;
        bool exportZones;
        unsigned options;
        // after the caller, then after the entry point
        bool graphics, symbols, zones, financial;
        // Follows the ratio for RtfPage (0.6 gives 0.6) and GivenZones, while Html and Csv are
        // passed 0.5 and still expect 0.75.
        float factor;
        // With the same options, RtfPage loses graphic regions and GivenZones keeps them; Csv
        // loses them even with options 0.
        bool graphicsAfter;
        int modeAfter;
    };
    const Case cases[] = {
        {"RTF page, no flags", Caller::RtfPage, 0, 0.75f, false, 0, true, false, false, false, 0.75f, true, 1},
        {"RTF page, all flags", Caller::RtfPage, all, 0.6f, false, all, true, true, false, true, 0.6f, false, 1},
        {"zone export", Caller::ZoneExport, BWSZones::kFlagMergeSymbolCells, 0.75f, false, 0, true, true, true, false,
         0.75f, true, 1},
        {"given zones keep graphics", Caller::GivenZones, all, 0.5f, true, all, true, true, true, true, 0.5f, true, 1},
        {"HTML ignores the RTF flags", Caller::Html, all, 0.5f, false, all, true, false, false, false, 0.75f, true, 3},
        {"CSV tables", Caller::Csv, 0, 0.5f, false, 0, true, true, false, false, 0.75f, false, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BWSZones record = BWSZones::ForCaller(c.caller, c.flags, c.ratio, c.exportZones);
        // The mode stays 0 until BeginAnalysis sets it to 1, 3 or 4.
        EXPECT_EQ(record.mode, 0);
        EXPECT_EQ(record.analyseGraphicRegions, c.graphics);
        EXPECT_EQ(record.mergeSymbolCells, c.symbols);
        EXPECT_EQ(record.zoneExport, c.zones);
        EXPECT_EQ(record.financialTables, c.financial);
        EXPECT_FLOAT_EQ(record.factor, c.factor);
        record.BeginAnalysis(c.caller, c.options);
        EXPECT_EQ(record.analyseGraphicRegions, c.graphicsAfter);
        EXPECT_EQ(record.mode, c.modeAfter);
        EXPECT_EQ(record.mergeSymbolCells, c.symbols); // the entry point leaves the rest alone
    }
}

TEST(BWSZones, HtmlWriterMayTurnGraphicRegionsOff)
{
    BWSZones record = BWSZones::ForCaller(Caller::Html);
    // Html otherwise keeps this true, so a false at the end shows that BeginAnalysis does not
    // switch it back on.
    record.analyseGraphicRegions = false;
    record.BeginAnalysis(Caller::Html);
    EXPECT_FALSE(record.analyseGraphicRegions);
}

} // namespace
