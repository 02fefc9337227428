/*
 * Checks the raster operation forms against a truth-table reference on 0 and 255, against the
 * listing in QX_ROP_FORMS_FILE, and against a few bytes worked by hand. The listing has its own
 * parser and its own stack evaluator here, so the expected values do not come from the table or
 * evaluator under test. Each test that needs the listing reads it afresh through PublishedForms,
 * and the tests share no state.
 */
#include "render24/rop_forms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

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
        // Across their eight bit positions 0xF0, 0xCC and 0xAA hold every combination of one P, S
        // and D bit. Inverting S to 0x33 therefore changes some result bit exactly when the code
        // depends on S; 0x0F does the same for P.
        const bool sourceMatters = Rop3Reference(code, 0xF0, 0xCC, 0xAA) != Rop3Reference(code, 0xF0, 0x33, 0xAA);
        const bool patternMatters = Rop3Reference(code, 0xF0, 0xCC, 0xAA) != Rop3Reference(code, 0x0F, 0xCC, 0xAA);
        EXPECT_EQ(rop3::ReadsSource(code), sourceMatters) << value;
        EXPECT_EQ(rop3::ReadsPattern(code), patternMatters) << value;
        EXPECT_EQ(RopForm(code).find('S') != std::string_view::npos, sourceMatters) << RopForm(code);
        EXPECT_EQ(RopForm(code).find('P') != std::string_view::npos, patternMatters) << RopForm(code);
    }
}

// The published table, read as text: codes 0x00-0x7F as listed, the upper half by the rule.
std::array<std::string, 256> PublishedForms()
{
    std::array<std::string, 256> forms;
    std::ifstream in(QX_ROP_FORMS_FILE);
    std::string line;
    int listed = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string code;
        std::string form;
        fields >> code >> form;
        forms[std::stoi(code, nullptr, 16)] = form;
        ++listed;
    }
    EXPECT_EQ(listed, 128);
    // The upper half needs the lower half complete, since each entry comes from its mirror: 0x88
    // takes "DSan" from 0x77 and drops the n, while 0x99 takes "DSx" from 0x66 and gains one.
    for (int code = 0x80; code < 0x100; ++code) {
        const std::string& lower = forms[255 - code];
        forms[code] = lower.back() == 'n' ? lower.substr(0, lower.size() - 1) : lower + 'n';
    }
    return forms;
}

// A plain stack machine over the form's text.
uint8_t EvaluatePublished(const std::string& form, uint8_t p, uint8_t s, uint8_t d)
{
    // The vector grows as needed, so this evaluator does not depend on kRopStackDepth.
    std::vector<uint8_t> stack;
    for (const char c : form) {
        if (c == 'D' || c == 'S' || c == 'P' || c == '0') {
            stack.push_back(c == 'D' ? d : c == 'S' ? s : c == 'P' ? p : 0);
        } else if (c == 'n') {
            stack.back() = static_cast<uint8_t>(255 - stack.back());
        } else {
            const uint8_t right = stack.back();
            stack.pop_back();
            const uint8_t left = stack.back();
            stack.back() = c == 'a' ? std::min(left, right) : c == 'o' ? std::max(left, right) : left ^ right;
        }
    }
    return stack.back();
}

// An operand right after an operator means the form cannot keep its running value in one place.
bool HasStackForm(std::string_view form)
{
    // Starts at 1 because the first character has no predecessor. In 0x17, "SSPxDSxaxn", the D
    // after the first x starts a second value while the first one waits on the stack.
    for (size_t i = 1; i < form.size(); ++i) {
        if (std::string_view("DSP0").find(form[i]) != std::string_view::npos &&
            std::string_view("aoxn").find(form[i - 1]) != std::string_view::npos)
            return true;
    }
    return false;
}

TEST(RopForms, AreThePublishedForms)
{
    const std::array<std::string, 256> published = PublishedForms();
    for (int code = 0; code < 256; ++code)
        EXPECT_EQ(RopForm(static_cast<uint8_t>(code)), published[code]) << code;
}

// Equivalent forms agree on 0 and 255 only; between them each form gives its own bytes.
TEST(RopForms, EvaluateLikeThePublishedFormOnMidTones)
{
    const std::array<std::string, 256> published = PublishedForms();
    for (int code = 0; code < 256; ++code) {
        // The steps give 16 values of P, 18 of S and 20 of D, 5760 triples per code. P and S reach
        // both 0 and 255; D stops at 247.
        for (int p = 0; p < 256; p += 17) {
            for (int s = 0; s < 256; s += 15) {
                for (int d = 0; d < 256; d += 13) {
                    const auto pb = static_cast<uint8_t>(p);
                    const auto sb = static_cast<uint8_t>(s);
                    const auto db = static_cast<uint8_t>(d);
                    ASSERT_EQ(RopEvaluateByte(static_cast<uint8_t>(code), pb, sb, db),
                              EvaluatePublished(published[code], pb, sb, db))
                        << "code " << code << " form " << published[code] << " p " << p << " s " << s << " d " << d;
                }
            }
        }
    }
}

TEST(RopForms, SixteenCodesHaveStackFormAndNoFormExceedsElevenCharacters)
{
    std::vector<int> stackForm;
    size_t longest = 0;
    for (int code = 0; code < 256; ++code) {
        const std::string_view form = RopForm(static_cast<uint8_t>(code));
        if (HasStackForm(form))
            stackForm.push_back(code);
        longest = std::max(longest, form.size());
    }
    // The codes are in ascending order because the loop collects them that way. They form eight
    // pairs that add up to 0xFF, such as 0x17 and 0xE8, as a trailing n does not change whether an
    // operand follows an operator.
    const std::vector<int> expected = {0x17, 0x18, 0x24, 0x2B, 0x42, 0x4D, 0x71, 0x7E,
                                       0x81, 0x8E, 0xB2, 0xBD, 0xD4, 0xDB, 0xE7, 0xE8};
    EXPECT_EQ(stackForm, expected);
    EXPECT_EQ(longest, 11u);
}

TEST(RopForms, OperateOnBytesWithSmallerLargerAndExclusiveOr)
{
    const uint8_t p = 0x3C;
    const uint8_t s = 0x91;
    const uint8_t d = 0x5E;
    // These bytes tell the smaller and larger value from bitwise results: 0x91 & 0x5E would be
    // 0x10 and 0x91 | 0x5E would be 0xDF.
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
