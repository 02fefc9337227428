#include "render24/rop_forms.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/rop3_reference.h"

namespace qx::render24 {
namespace {

using qx::test::Rop3Reference;

TEST(RopForms, EveryFormReproducesItsCodeOnBlackAndWhite)
{
    for (int code = 0; code < 256; ++code) {
        for (const uint8_t p : {0, 255}) {
            for (const uint8_t s : {0, 255}) {
                for (const uint8_t d : {0, 255}) {
                    ASSERT_EQ(RopEvaluateByte(static_cast<uint8_t>(code), p, s, d),
                              Rop3Reference(static_cast<uint8_t>(code), p, s, d))
                        << "code " << code << " form " << RopForm(static_cast<uint8_t>(code));
                }
            }
        }
    }
}

TEST(RopForms, NameAnOperandExactlyWhenTheCodeDependsOnIt)
{
    for (int value = 0; value < 256; ++value) {
        const auto code = static_cast<uint8_t>(value);
        const bool sourceMatters = Rop3Reference(code, 0xF0, 0xCC, 0xAA) != Rop3Reference(code, 0xF0, 0x33, 0xAA);
        const bool patternMatters = Rop3Reference(code, 0xF0, 0xCC, 0xAA) != Rop3Reference(code, 0x0F, 0xCC, 0xAA);
        EXPECT_EQ(rop3::ReadsSource(code), sourceMatters) << value;
        EXPECT_EQ(rop3::ReadsPattern(code), patternMatters) << value;
        EXPECT_EQ(RopForm(code).find('S') != std::string_view::npos, sourceMatters) << RopForm(code);
        EXPECT_EQ(RopForm(code).find('P') != std::string_view::npos, patternMatters) << RopForm(code);
    }
}

TEST(RopForms, KeepTheFormsTheSystemNames)
{
    const struct {
        uint8_t code;
        std::string_view form;
    } cases[] = {
        {0x00, "0"},       {0x01, "DPSoon"},   {0x0A, "DPna"},     {0x17, "SSPxDSxaxn"}, {0x64, "SDPSoax"},
        {0x76, "SDPSnaox"}, {0x7E, "SPxDSxo"}, {0x7F, "DPSaan"},   {0x80, "DPSaa"},      {0x88, "DSa"},
        {0xAA, "D"},       {0xB8, "PSDPxax"},  {0xCC, "S"},        {0xE2, "DSPDxax"},    {0xEE, "DSo"},
        {0xF0, "P"},       {0xFA, "DPo"},      {0xFF, "0n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RopForm(c.code), c.form) << int{c.code};
}

TEST(RopForms, UpperHalfIsTheLowerHalfComplemented)
{
    for (int code = 0x80; code < 0x100; ++code) {
        const std::string_view form = RopForm(static_cast<uint8_t>(code));
        const std::string_view mirror = RopForm(static_cast<uint8_t>(255 - code));
        const bool dropped = mirror.back() == 'n' && form == mirror.substr(0, mirror.size() - 1);
        const bool appended = mirror.back() != 'n' && form.substr(0, form.size() - 1) == mirror && form.back() == 'n';
        EXPECT_TRUE(dropped || appended) << code;
    }
}

TEST(RopForms, OperateOnBytesWithSmallerLargerAndExclusiveOr)
{
    const uint8_t p = 0x3C;
    const uint8_t s = 0x91;
    const uint8_t d = 0x5E;
    EXPECT_EQ(RopEvaluateByte(0x88, p, s, d), 0x5E);
    EXPECT_EQ(RopEvaluateByte(0xEE, p, s, d), 0x91);
    EXPECT_EQ(RopEvaluateByte(0x66, p, s, d), 0x91 ^ 0x5E);
    EXPECT_EQ(RopEvaluateByte(0xAA, p, s, d), d);
    // SDPSoax: S xor (D and (P or S)).
    EXPECT_EQ(RopEvaluateByte(0x64, p, s, d), s ^ std::min(d, std::max(p, s)));
    EXPECT_EQ(RopEvaluateByte(0x33, p, s, d), 255 - s);
}

} // namespace
} // namespace qx::render24
