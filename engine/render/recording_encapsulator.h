/*
 * Every override turns its call into text and passes it to Log, which appends the line to calls
 * and picks the return value. A test hands the object to the code that drives an encapsulator,
 * sets names and failing beforehand, and afterwards compares calls with the expected sequence.
 */
#pragma once
// A test double of the encapsulator: writes nothing and logs each call with its arguments,
// one line per call ("ConfigureRasterData 1 0 300 300 0 0"). Bitmaps are logged by the
// names given to them; one operation can be made to fail.
#include <map>
#include <string>
#include <vector>

#include "engine/encap/pcldencp.h"

namespace qx::engine::test {

class RecordingEncapsulator final : public Encapsulator {
public:
    // In call order, failed calls included. Nothing here clears it, so a test that looks at one
    // phase empties it first.
    std::vector<std::string> calls;
    // Matched as a prefix of the operation: "EndPage" also fails EndPageLog, and "SendBlackBand"
    // fails for any band. Empty means that nothing fails.
    std::string failing;           // the operation that returns `failure`
    LONG failure = -6;
    // Keyed by address and not owning; the bitmaps belong to the test or the code under test.
    std::map<const BITMAP_OBJ*, std::string> names;

    LONG StartJob(DeviceContext*) override { return Log("StartJob"); }
    LONG EndJob(DeviceContext*, int abort) override { return Log("EndJob", {abort}); }
    LONG SendPreamble(DeviceContext*) override { return Log("SendPreamble"); }
    LONG MoveVertical(DeviceContext*, LONG distance) override { return Log("MoveVertical", {distance}); }
    LONG StartPage(DeviceContext*, PUBLICPAGEDATA*, WORD a, WORD b, WORD c) override
    {
        return Log("StartPage", {a, b, c});
    }
    LONG EndPage(DeviceContext*) override { return Log("EndPage"); }
    LONG TopOfPage(DeviceContext*, PUBLICPAGEDATA*) override { return Log("TopOfPage"); }
    LONG BeginRaster(DeviceContext*, PUBLICPAGEDATA*, RASTERMODE*, int) override { return Log("BeginRaster"); }
    LONG ConfigureRasterData(DeviceContext*, int black, int colour, WORD bx, WORD by, WORD cx, WORD cy) override
    {
        return Log("ConfigureRasterData", {black, colour, bx, by, cx, cy});
    }
    LONG StartRowBlock(DeviceContext*, int rowCount, WORD firstColourRow, SHORT* lastRow, DWORD rowFlags) override
    {
        // Reads through lastRow, so the pointer must not be null; the logged number is the value
        // at the time of the call. The cast is needed because a DWORD in a braced list of long
        // would be a narrowing conversion.
        return Log("StartRowBlock", {rowCount, firstColourRow, *lastRow, static_cast<long>(rowFlags)});
    }
    LONG SendPlaneRow(DeviceContext*, BYTE*, int length, int used, WORD planeRow) override
    {
        return Log("SendPlaneRow", {length, used, planeRow});
    }
    LONG SendRowSpare(DWORD, DWORD, DWORD, DWORD, DWORD, DWORD, DWORD) override { return Log("SendRowSpare"); }
    LONG SendBlackBand(DeviceContext*, BITMAP_OBJ* band) override { return Log("SendBlackBand " + NameOf(band)); }
    LONG SendColourBand(DeviceContext*, BITMAP_OBJ* band) override { return Log("SendColourBand " + NameOf(band)); }
    LONG SendText(DeviceContext*, LONG x, LONG y, LONG charSize, const WCHAR* text, WORD length) override
    {
        // Each wide character is cut to one char, which keeps ASCII text intact. The text is part
        // of the operation and so comes before the numbers: "SendText AB 10 20 48".
        return Log("SendText " + std::string(text, text + length), {x, y, charSize});
    }
    LONG StartPageLog(DeviceContext*, PUBLICPAGEDATA*) override { return Log("StartPageLog"); }
    LONG EndPageLog(DeviceContext*) override { return Log("EndPageLog"); }
    LONG SetBandScale(DeviceContext*, WORD value) override { return Log("SetBandScale", {value}); }
    LONG EmitBlankPage(DeviceContext*) override { return Log("EmitBlankPage"); }
    LONG SetupPage(DeviceContext*, PUBLICPAGEDATA*) override { return Log("SetupPage"); }
    LONG SendRow(DeviceContext*, WORD, WORD, int, const BYTE*, int) override { return Log("SendRow"); }
    LONG ReleaseRasterBuffers(DeviceContext*) override { return Log("ReleaseRasterBuffers"); }
    LONG SpecialCommand(DeviceContext*, DWORD, DWORD) override { return Log("SpecialCommand"); }
    LONG SendCodeCommand(DeviceContext*, DWORD) override { return Log("SendCodeCommand"); }
    LONG SendBinaryResource(DeviceContext*, WORD) override { return Log("SendBinaryResource"); }
    LONG RestartRaster(DeviceContext*, int) override { return Log("RestartRaster"); }
    LONG SetCompressionMode(DeviceContext*, WORD) override { return Log("SetCompressionMode"); }
    LONG SendMode9Row(DeviceContext*, BYTE*, int, int, int) override { return Log("SendMode9Row"); }

private:
    std::string NameOf(const BITMAP_OBJ* band) const
    {
        // The lookup comes before the null test, so a test may register a name even for a null
        // band.
        const auto named = names.find(band);
        return named != names.end() ? named->second : band == nullptr ? "none" : "unnamed";
    }

    LONG Log(const std::string& operation, std::initializer_list<long> arguments = {})
    {
        std::string line = operation;
        for (long argument : arguments)
            line += " " + std::to_string(argument);
        // Logged before the result is chosen, so a call made to fail still appears.
        calls.push_back(line);
        // rfind from position 0 tests for a prefix. An empty prefix matches everything, hence the
        // second condition. The numbers are not in operation, so a failure cannot be tied to
        // particular arguments.
        return operation.rfind(failing, 0) == 0 && !failing.empty() ? failure : 0;
    }
};

} // namespace qx::engine::test
