// Command lines, markers, percentages and the bounded output collector.
#include <gtest/gtest.h>

#include <string>

#include "RecoveryPlan.h"
#include "RecoveryPlatform.h"

using namespace recover;

// Checks the text handling around a flashing run. Commands are built from a tool configuration and
// a plan entry, tool output is searched for device and failure markers, and progress values become
// percentages. The bounded collector feeds that search: it keeps the start of long output up to a
// limit, but a marker arriving later must still end up in its text, or HasDevice and HasFailure
// would miss it.
TEST(RecoveryPlan, CommandLinesForEachPlatform) {
    const ToolConfig windows = ToolConfig::Windows();
    EXPECT_EQ(DeviceCheckCommand(windows), L"fastboot\\fastboot devices");
    EXPECT_EQ(FlashCommand(windows, kFlashPlan[0]), L"fastboot\\fastboot flash bl2 files\\bl2");
    EXPECT_EQ(RebootCommand(windows), L"fastboot\\fastboot reboot");

    const ToolConfig posix = ToolConfig::Posix();
    // The file name can differ from the partition name. The index ties this check to the plan's
    // order.
    EXPECT_EQ(FlashCommand(posix, kFlashPlan[6]),
              L"fastboot/fastboot flash system files/system-v28rt.img");

    // A tool path from a setting may hold blanks; it stays one word.
    const ToolConfig spaced{L"/opt/platform tools/fastboot", L'/'};
    EXPECT_EQ(DeviceCheckCommand(spaced), L"\"/opt/platform tools/fastboot\" devices");
    // A tab forces the quotes just as a space does.
    EXPECT_EQ(RebootCommand(ToolConfig{L"tools\tfastboot", L'/'}), L"\"tools\tfastboot\" reboot");
}

TEST(RecoveryPlan, MarkersAreCaseSensitiveSubstrings) {
    struct Case {
        const wchar_t* output;
        bool device;
        bool failure;
    };
    const Case cases[] = {
        {L"", false, false},
        {L"0123456789ABCDEF\tAndroid fastboot\n", true, false},
        {L"android\tfastboot", false, false},
        {L"ANDROID", false, false},
        {L"Sending 'bl2' OKAY\nWriting 'bl2' FAILED (remote: no)\n", false, true},
        {L"xxFAILEDxx", false, true},
        {L"error: cannot load 'files\\bl2'", false, true},
        {L"fatal error:", false, true},
        {L"Failed", false, false},
        {L"failed", false, false},
        {L"error", false, false},
        {L"Error:", false, false},
        {L"ERROR:", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(recover::HasDevice(c.output), c.device) << c.output;
        EXPECT_EQ(recover::HasFailure(c.output), c.failure) << c.output;
    }
}

TEST(RecoveryPlan, PercentTextDividesByHundred) {
    const std::pair<int, const wchar_t*> cases[] = {
        {0, L"0%"},     {99, L"0%"},    {500, L"5%"},   {3100, L"31%"},
        {3699, L"36%"}, {9900, L"99%"}, {9999, L"99%"}, {10000, L"100%"},
    };
    // The division truncates: 3699 gives 36%, and 9999 stays at 99%.
    for (const auto& [value, text] : cases) EXPECT_EQ(PercentText(value), text) << value;
}

TEST(BoundedOutput, KeepsTextWithinTheLimit) {
    // The two appends are 8 characters each, so they fill the limit of 16 exactly and nothing is
    // dropped.
    CBoundedOutput output(OutputMarkers(), 16);
    output.Append(L"Android ");
    output.Append(L"fastboot");
    EXPECT_EQ(output.Text(), L"Android fastboot");
    EXPECT_EQ(output.Dropped(), 0u);
    output.Append(nullptr, 5);
    output.Append(L"", 0);
    EXPECT_EQ(output.Text(), L"Android fastboot");
}

TEST(BoundedOutput, MarkersPastTheLimitStillCount) {
    // Each marker in turn: at the end of long output, split across appends, and straddling the
    // bound.
    for (const std::wstring& marker : OutputMarkers()) {
        CBoundedOutput tail(OutputMarkers(), 100);
        for (int i = 0; i < 1000; ++i) tail.Append(std::wstring(100, L'.'));
        tail.Append(marker.substr(0, 3));
        // Neither append holds the whole marker, so the search has to carry over from one call to
        // the next.
        tail.Append(marker.substr(3));
        EXPECT_NE(tail.Text().find(marker), std::wstring::npos) << marker;
        EXPECT_LT(tail.Text().size(), 200u);
        // Of the 100000 dots 100 are kept; the marker's own characters count as dropped although
        // the marker appears in the text.
        EXPECT_EQ(tail.Dropped(), 100000u - 100 + marker.size());

        CBoundedOutput straddle(OutputMarkers(), 10);
        // Eight dots leave room for two characters of the marker; the rest falls past the bound.
        straddle.Append(std::wstring(8, L'.') + marker + L"...");
        EXPECT_NE(straddle.Text().find(marker), std::wstring::npos) << marker;
    }
}

TEST(BoundedOutput, DroppedTextWithoutMarkersAddsNone) {
    CBoundedOutput output(OutputMarkers(), 4);
    output.Append(L"abcdefgh android failed Error:");
    const std::wstring text = output.Text();
    EXPECT_EQ(text.substr(0, 4), L"abcd");
    // The note about dropped text is searched too, so its wording must not contain a marker.
    EXPECT_FALSE(recover::HasDevice(text));
    EXPECT_FALSE(recover::HasFailure(text));
    // The input has 30 characters and 4 are kept, which leaves 26.
    EXPECT_NE(text.find(L"26 more characters"), std::wstring::npos) << text;
}
