// The model data of both printers, read through the exported functions.
#include "services/model/toolbox_cap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "services/testing/service_test_support.h"

namespace {

using namespace qx::services::test;

std::vector<uint32_t> Words(const char* printer, UINT dataId)
{
    // The size is asked first and the buffer made to fit. A missing record gives no words and then
    // fails the expectation below, as does a size that is not a multiple of four.
    std::vector<uint32_t> words(GetDataSize(printer, dataId) / 4);
    DWORD size = static_cast<DWORD>(words.size() * 4);
    EXPECT_EQ(GetDataFromSPC(printer, dataId, words.data(), &size), 1);
    return words;
}

TEST(ModelData, NamesAndBasesOfBothModels)
{
    CISStringList names;
    EXPECT_EQ(GetAllSupportedRealnames(&names), 2);
    EXPECT_STREQ(names.Find(1), kQx7);
    EXPECT_STREQ(names.Find(2), kQx5);
    // The spelling in lower case must still match. Base 10300 is scanned before 10800, which is
    // why this model comes first in the list.
    EXPECT_EQ(CToolboxCap::Instance()->GetPrinterBaseID("kv qx7 series printer"), 10300u);
    EXPECT_EQ(CToolboxCap::Instance()->GetPrinterBaseID(kQx5), 10800u);
    EXPECT_EQ(CToolboxCap::Instance()->GetPrinterBaseID("KV QX9"), 0u);

    // GetRealnameFromModel writes to the 64th byte of its target on a match, so the array must not
    // be smaller.
    char printer[64] = {};
    EXPECT_EQ(GetRealnameFromModel(printer, "KV QX5"), 1);
    EXPECT_STREQ(printer, kQx5);
    EXPECT_EQ(GetRealnameFromModel(printer, "kv qx7"), 1);
    EXPECT_STREQ(printer, kQx7);
    // The whole model name has to match; a known name with more text after it finds nothing.
    EXPECT_EQ(GetRealnameFromModel(printer, "KV QX5 Printer"), 0);
}

TEST(ModelData, RecordsOfEachModel)
{
    struct Case {
        const char* printer;
        uint32_t events;
        std::vector<uint32_t> service;
    };
    const Case cases[] = {
        {kQx7, 101, {0x1F, 2, 163, 187, 0, 0, 0, 1536, 1729, 0, 0, 0, 2155, 1, 3, 5, 8, 2752, 10000, 256}},
        {kQx5, 96, {0x1F, 3, 163, 187, 188, 0, 0, 1536, 1729, 1730, 0, 0, 2155, 1, 4, 5, 8, 2752, 10000, 256}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.printer);
        EXPECT_EQ(Words(c.printer, kModelServiceRecordId), c.service);
        // A word holds a record count in its low half and the total bytes in its high half: 101
        // events of 20 bytes give 101 | 2020 << 16. The first three agree with the tables read
        // here: the directory's own 5 words, the events, and the 80-byte service record.
        const uint32_t directory[5] = {1 | 20u << 16, c.events | (c.events * 20) << 16, 1 | 80u << 16,
                                       1 | 28u << 16, 1 | 8u << 16};
        EXPECT_EQ(Words(c.printer, kModelDirectoryId), std::vector<uint32_t>(directory, directory + 5));
        const std::vector<uint32_t> events = Words(c.printer, kModelEventTableId);
        // A wrong size must end the test, because the last event is taken by stepping five words
        // back from the end.
        ASSERT_EQ(events.size(), c.events * 5);
        EXPECT_EQ(std::vector<uint32_t>(events.end() - 5, events.end()),
                  (std::vector<uint32_t>{c.events, 2000 + c.events, 2752, 0, 0}));
        EXPECT_EQ(GetDataSize(c.printer, 24), 0u) << "the directory lists it, but it is not shipped";
        EXPECT_EQ(GetDataSize(c.printer, kModelHardwareRecordId), 0u);
        EXPECT_EQ(GetMibTypeFromSPC(c.printer), 5u);
    }
}

TEST(ModelData, ABufferTooSmallIsRefusedAndTold)
{
    struct Case {
        const char* printer;
        UINT dataId;
        DWORD room;
        bool buffer;
        int result;
        DWORD told;
    };
    // The last column is *size after the call: the record's size once a record is found, even when
    // the copy is refused, and otherwise the room passed in. The table of 96 events takes 96 * 20
    // = 1920 bytes, so a buffer of exactly that size is accepted.
    const Case cases[] = {
        {kQx7, kModelServiceRecordId, 8, true, 0, 80},
        {kQx7, kModelServiceRecordId, 80, false, 0, 80},
        {kQx5, kModelEventTableId, 1920, true, 1, 1920},
        {"KV QX9", kModelServiceRecordId, 80, true, 0, 80},
        {kQx7, 24, 80, true, 0, 80},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> buffer(4096, 0xAB);
        DWORD size = c.room;
        EXPECT_EQ(GetDataFromSPC(c.printer, c.dataId, c.buffer ? buffer.data() : nullptr, &size), c.result);
        EXPECT_EQ(size, c.told) << c.printer << " " << c.dataId;
        // A refused call must not have written part of a record over the fill.
        if (c.result == 0) {
            EXPECT_EQ(buffer[0], 0xAB);
        }
    }
    DWORD size = 4096;
    std::vector<uint8_t> events(4096);
    EXPECT_EQ(LoadEventTableFromSPC(kQx7, events.data(), &size), 1);
    // 101 events of 20 bytes.
    EXPECT_EQ(size, 2020u);
}

TEST(ModelData, NoUpdateAddressIsShippedAndAnUnknownPrinterLeavesTheBuffer)
{
    char text[100] = "unchanged";
    DWORD size = sizeof text;
    EXPECT_EQ(GetStrDataFromSPC(kQx7, kModelUpdateAddressId, text, &size), 0);
    // The result is 0 in either case, so only the text can show whether an address was loaded.
    EXPECT_EQ(std::string(text).find("http"), std::string::npos);
    // The call above may have changed the buffer, so the text is put back before the next check.
    std::strcpy(text, "unchanged");
    GetStrDataFromSPC("KV QX9", 0, text, &size);
    EXPECT_STREQ(text, "unchanged");
    // Offset 11 is where the first model name of a base lies, here string 10811.
    GetStrDataFromSPC(kQx5, 11, text, &size);
    EXPECT_STREQ(text, "KV QX5");
}

TEST(ModelData, EventRecordsCopyBothWords)
{
    _EventDataInfo a{1, 2}, b{0, 0};
    b = a;
    EXPECT_EQ(b.dwFirst, 1u);
    EXPECT_EQ(b.dwSecond, 2u);
}

} // namespace
