// PML requests: value encodings, framing and the alignment request set.
#include "services/jobs/pml.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace qx::services;

constexpr BYTE kAlignId[] = {1, 4, 1, 5, 3, 2, 5};

// The buffer starts as 0xEE, so a byte that is counted in the length but not written would show up
// in the comparison.
std::vector<BYTE> SetRequest(LONG value)
{
    std::vector<BYTE> buffer(64, 0xEE);
    const DWORD length = BuildPmlSetRequest(buffer.data(), 64, {0, kAlignId}, value);
    buffer.resize(length);
    return buffer;
}

TEST(PmlRequest, ValuesAreSentInTheirShortestForm)
{
    struct Case {
        LONG value;
        std::vector<BYTE> tail; // value length and value bytes
    };
    // The cases sit on the edges between the forms: 255 is the last value in one byte, negative
    // values take two, and 0x10000 and 0x12345 show that bits above the low 16 are dropped.
    const Case cases[] = {
        {0, {0}}, {5, {1, 5}}, {255, {1, 0xFF}}, {300, {2, 0x01, 0x2C}}, {-4, {2, 0xFF, 0xFC}}, {-1, {2, 0xFF, 0xFF}},
        {0x10000, {0}}, {0x12345, {2, 0x23, 0x45}},
    };
    for (const Case& c : cases) {
        // The part shared by all the cases: command 4, type 0, id length 7, the id and data type
        // 8.
        std::vector<BYTE> expected = {4, 0, 7, 1, 4, 1, 5, 3, 2, 5, 8};
        expected.insert(expected.end(), c.tail.begin(), c.tail.end());
        EXPECT_EQ(SetRequest(c.value), expected) << c.value;
    }
}

TEST(PmlRequest, CommitAndFraming)
{
    constexpr BYTE kCommitId[] = {1, 4, 1, 5, 1, 8};
    BYTE buffer[64] = {};
    // Four header bytes, the 6-byte id, the length and the value make 12.
    ASSERT_EQ(BuildPmlCommitRequest(buffer, 64, {0, kCommitId}), 12u);
    EXPECT_EQ(std::vector<BYTE>(buffer, buffer + 12), (std::vector<BYTE>{4, 0, 6, 1, 4, 1, 5, 1, 8, 0x20, 1, 15}));

    ASSERT_EQ(BuildPmlSetRequest(buffer, 64, {0, kAlignId}, 2), 13u);
    // Framing happens in place, so the request has to reappear unchanged 10 bytes further on; the
    // 17 in the prefix is 13 plus the 4 bytes of "PML ".
    ASSERT_EQ(WrapPmlCommand(buffer, 64, 13), 23u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), 10), "\033&b17WPML ");
    EXPECT_EQ(std::vector<BYTE>(buffer + 10, buffer + 23),
              (std::vector<BYTE>{4, 0, 7, 1, 4, 1, 5, 3, 2, 5, 8, 1, 2}));
}

TEST(PmlRequest, WhatDoesNotFitGivesZero)
{
    BYTE buffer[64] = {};
    // With this id a request is 5 + 36 + 1 = 42 bytes, which fits the buffer but not the framing.
    const std::vector<BYTE> longId(36, 1);
    EXPECT_EQ(BuildPmlSetRequest(buffer, 12, {0, kAlignId}, 300), 0u) << "14 bytes into 12";
    // An exact fit is accepted: 5 + 7 + 1 = 13.
    EXPECT_EQ(BuildPmlSetRequest(buffer, 13, {0, kAlignId}, 2), 13u);
    EXPECT_EQ(BuildPmlCommitRequest(buffer, 8, {0, kAlignId}), 0u);
    EXPECT_EQ(BuildPmlSetRequest(nullptr, 64, {0, kAlignId}, 2), 0u);
    EXPECT_EQ(BuildPmlSetRequest(buffer, 64, {0, longId}, 2), 42u);
    EXPECT_EQ(WrapPmlCommand(buffer, 64, 42), 0u) << "longer than the 40 bytes the framing copies";
    // Built again because the request with the long id has overwritten the buffer.
    EXPECT_EQ(BuildPmlSetRequest(buffer, 64, {0, kAlignId}, 2), 13u);
    EXPECT_EQ(WrapPmlCommand(buffer, 22, 13), 0u) << "the frame needs 23 bytes";

    BYTE job[2048] = {};
    AlignValues values;
    // With every value 0 a frame is 22 bytes, so nine take 198 and the tenth finds only 2 bytes
    // left.
    EXPECT_EQ(BuildAlignPmlJob(job, 200, values), 0);
    EXPECT_EQ(BuildAlignPmlJob(job, sizeof job, values), 1);
}

} // namespace
