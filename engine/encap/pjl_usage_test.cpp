/*
 * Checks the usage line and the application log from the single helpers up to a whole job. The log
 * tests write real files below a machine directory and compare their full text, line ends
 * included. The last suite runs a job for two models and makes sure that no usage line appears in
 * it.
 */
#include "engine/encap/pjl_usage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>

#include "common/c32/percis.h"
#include "engine/encap/encap_test_fixture.h"
#include "engine/encap/pjl_usage_applog.h"
#include "engine/engine_test_support.h"
#include "platform/win/machine_root.h"

namespace {

using namespace qx::engine::test;

TEST(SafeAppLogKey, KeepsOnlyPrintableAsciiThatCannotStartALineOrValue)
{
    // In the third case the line breaks, the closing brackets and the equals sign go, while the
    // opening bracket stays: it is harmless once it cannot start a line.
    const std::pair<std::string, std::string> cases[] = {
        {"WORDPAD.EXE", "WORDPAD.EXE"},
        {"A=B.EXE", "AB.EXE"},
        {"X]\r\n[EVIL]\nK=V", "X[EVILKV"},
        {"Q\"UOTE\x7F\x01", "QUOTE"},
        {std::string(50, 'N'), std::string(40, 'N')},
        {"", ""},
    };
    for (const auto& [name, key] : cases) {
        EXPECT_EQ(qx::encap::SafeAppLogKey(name), key) << name;
    }
}

std::string FileText(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(SaveAppCrc, SetsOneKeyOfTheSectionAndKeepsTheRest)
{
    const auto file = qx::MachineDirectory("applog") / "APPLOG.INI";
    ASSERT_TRUE(qx::encap::SaveAppCrc(file, "WORDPAD.EXE", 0x9738));
    EXPECT_EQ(FileText(file), "[AppExe=Crc16]\r\nWORDPAD.EXE=9738\r\n");

    {
        // The inner block closes the stream, so the text is on disk before SaveAppCrc reads it.
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        // The key stands in [Other] as well, where it must keep its value, and in lower case in
        // the right section, where it must be replaced in place. [Last] shows that a new key goes
        // in before the next header.
        out << "[Other]\r\nWORDPAD.EXE=1\r\n[AppExe=Crc16]\r\nwordpad.exe=0001\r\nPAINT.EXE=0002\r\n[Last]\r\n";
    }
    ASSERT_TRUE(qx::encap::SaveAppCrc(file, "WORDPAD.EXE", 0xBB3D));
    ASSERT_TRUE(qx::encap::SaveAppCrc(file, "NEW.EXE", 0xFFFF));
    EXPECT_EQ(FileText(file), "[Other]\r\nWORDPAD.EXE=1\r\n[AppExe=Crc16]\r\nWORDPAD.EXE=bb3d\r\nPAINT.EXE=0002\r\n"
                              "NEW.EXE=ffff\r\n[Last]\r\n");

    ASSERT_TRUE(qx::encap::SaveAppCrc(file, "X]\r\n[Evil]\nK=V", 1));
    EXPECT_NE(FileText(file).find("X[EvilKV=0001\r\n"), std::string::npos);
    EXPECT_EQ(FileText(file).find("\n[Evil]"), std::string::npos);
    // Every character of this key is filtered out, so nothing is left to store.
    EXPECT_FALSE(qx::encap::SaveAppCrc(file, "\r\n=]", 1));
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".new"));
}

// A save that died before its rename leaves its temporary behind: later saves go on.
TEST(SaveAppCrc, ATemporaryLeftByACrashedSaveIsNoObstacle)
{
    const auto file = qx::MachineDirectory("applog-crashed") / "APPLOG.INI";
    for (const char* stale : {".new", ".tmp", ".XXXXXX"}) {
        // The unnamed stream closes at the end of the statement, leaving a half-written file
        // beside the real one before the save starts.
        std::ofstream(file.string() + stale) << "[AppExe=Crc16]\r\nHALF";
        ASSERT_TRUE(qx::encap::SaveAppCrc(file, "WORDPAD.EXE", 0x9738)) << stale;
        EXPECT_EQ(FileText(file), "[AppExe=Crc16]\r\nWORDPAD.EXE=9738\r\n") << stale;
    }
}

TEST(UsageDataLine, FieldsInOrderAndRowTextCut)
{
    EXPECT_EQ(qx::encap::UsageDataLine("@PJL USAGE", 0x1A2B, 0xFFFF, 0x01, 0x08), "@PJL USAGE,1a2b,ffff,01,08,04\n");
    // The explicit length of 5 carries the zero byte into the view; the text is then cut to "AB".
    EXPECT_EQ(qx::encap::UsageDataLine(std::string_view("AB\0CD", 5), 0, 0, 0, 0), "AB,0000,0000,00,00,04\n");
    EXPECT_EQ(qx::encap::UsageDataLine(std::string(90, 'R'), 1, 2, 3, 4), std::string(79, 'R') + ",0001,0002,03,04,04\n");
}

TEST(UsageDataLine, LayoutByte)
{
    struct Case {
        WORD layout, jobFlags, duplex;
        BYTE expected;
    };
    // The last row covers the order of the rules: the job flag wins over duplex 2, and the
    // unlisted layout 3 falls through to duplex 1, which gives 0.
    const Case cases[] = {
        {1, 0, 1, 0x01},   {2, 0, 1, 0x01},   {64, 0, 1, 0x01},  {128, 0, 1, 0x01}, {4, 0, 1, 0x40},
        {8, 0, 1, 0x04},   {256, 0, 1, 0x04}, {512, 0, 1, 0x04}, {16, 0, 1, 0x02},  {32, 0, 1, 0x10},
        {0, 0x04, 2, 0x20}, {0, 0, 2, 0x08},  {0, 0, 1, 0x00},   {3, 0, 1, 0x00},
    };
    for (const Case& c : cases) {
        // Both sides go through UsageDataLine, so a mismatch is shown as readable hex text.
        EXPECT_EQ(qx::encap::UsageDataLine("", 0, 0, qx::encap::UsageLayoutByte(c.layout, c.jobFlags, c.duplex), 0),
                  qx::encap::UsageDataLine("", 0, 0, c.expected, 0))
            << c.layout << " " << c.jobFlags << " " << c.duplex;
    }
    EXPECT_EQ(qx::encap::UsageSystemByte(), 0x08);
}

// Both models leave the usage-data row empty: the switch on or off, no usage line is sent.
class UsageDataRow : public qx::encap::test::EncapsulatorJob {};

TEST_P(UsageDataRow, NotSentWhileTheRowIsEmpty)
{
    std::strcpy(dc_.szJobId, "job");
    ASSERT_EQ(encap_->StartJob(&dc_), 0);
    ASSERT_EQ(encap_->EndJob(&dc_, 0), 0);
    const std::string bytes = FinishJob();
    // A usage line would end in the fixed field 04, so its tail is enough to find one.
    EXPECT_EQ(bytes.find(",04\n"), std::string::npos);
    // The two lines must follow each other directly, which leaves no room for a line between them.
    EXPECT_NE(bytes.find("@PJL JOB NAME=\"job\"\n@PJL ENTER LANGUAGE=PCL3GUI\n"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Models, UsageDataRow, ::testing::Values(kQx7Model, kQx5Model));

} // namespace
