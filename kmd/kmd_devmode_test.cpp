// The default job record, byte for byte, for a metric and a non-metric printer, and which
// caller's record DrvEnablePDEV takes instead.
#include <cstring>
#include <gtest/gtest.h>

#include "inc/km_packets.h"
#include "kmd/kmd_test_support.h"
#include "kmd/default_record.h"
#include "kmd/packet_bytes.h"

namespace kmdtest {
namespace {

// The device under test is made inside the test body, so it is destroyed before the driver, back
// end and printer held here, which it depends on.
class DefaultRecordTest : public testing::TestWithParam<Paper> {
protected:
    Driver driver_;
    BackEnd backEnd_;
    TestPrinter printer_;
};

// Each paper's record is checked twice: alone, then inside the whole start packet, so a difference
// in the record shows apart from one in the framing around it.
TEST_P(DefaultRecordTest, IsTheDocumentedRecordForThePrintersMeasure)
{
    const Paper& paper = GetParam();
    printer_.SetMetric(paper.metric ? 1 : 0);
    Device device(driver_, nullptr, printer_.Handle());
    EXPECT_EQ(Compare(RecordSentBy(device, backEnd_), DefaultRecord(paper)), "same");
    // The packet is the KM_STARTDOC word, the record and a 32-bit zero. It has to be the only
    // write the back end has logged.
    const Bytes startDoc = Bytes().U32(KM_STARTDOC).Append(DefaultRecord(paper)).U32(0).Complete();
    ASSERT_EQ(backEnd_.Log().writes.size(), 1u);
    EXPECT_EQ(Compare(backEnd_.Log().writes[0], startDoc), "same");
}

INSTANTIATE_TEST_SUITE_P(Papers, DefaultRecordTest, testing::Values(kA4, kLetter),
                         [](const auto& info) { return info.param.metric ? "A4" : "Letter"; });

// No SetMetric call here: the printer exists but holds no measure setting, and Letter is the
// fallback.
TEST(DefaultRecord, WithoutMetricSystemValueIsLetter)
{
    Driver driver;
    BackEnd backEnd;
    TestPrinter printer;
    Device device(driver, nullptr, printer.Handle());
    EXPECT_EQ(Compare(RecordSentBy(device, backEnd), DefaultRecord(kLetter)), "same");
}

// The name has 40 characters. dmDeviceName holds 32 including the terminator, so 31 survive: the
// 26 letters and then 01234.
TEST(DefaultRecord, DeviceNameIsCutTo31Characters)
{
    Driver driver;
    BackEnd backEnd;
    const std::u16string name = u"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd";
    Device device(driver, nullptr, nullptr, name);
    EXPECT_EQ(Compare(RecordSentBy(device, backEnd), DefaultRecord(kLetter, name.substr(0, 31))), "same");
}

// A record of the caller's that the driver could take.
std::vector<BYTE> CallersRecord()
{
    // Starting from A4 makes the record differ from the Letter default that a device without a
    // printer falls back to, so the test can tell which of the two was sent.
    std::vector<BYTE> record = DefaultRecord(kA4).Data();
    PRIVDEVMODE fields;
    std::memcpy(&fields, record.data(), sizeof fields);
    fields.pdmScale = 77;
    fields.pdmTileMask = 0x5;
    std::memcpy(record.data(), &fields, sizeof fields);
    return record;
}

struct CallerRecordCase {
    const char* name;
    size_t offset; // a field to spoil, with the value below
    DWORD value;
    size_t width;
    bool taken;
};

class CallerRecordTest : public testing::TestWithParam<CallerRecordCase> {};

TEST_P(CallerRecordTest, IsTakenOnlyWhenWholeAndSigned)
{
    const CallerRecordCase& c = GetParam();
    std::vector<BYTE> record = CallersRecord();
    // Copies only the low bytes of the value, as wide as the field, so a 2-byte case leaves the
    // neighbouring field intact.
    std::memcpy(record.data() + c.offset, &c.value, c.width);
    Driver driver;
    BackEnd backEnd;
    PRIVDEVMODE given;
    std::memcpy(&given, record.data(), sizeof given);
    Device device(driver, &given);
    EXPECT_EQ(Compare(RecordSentBy(device, backEnd), c.taken ? record : DefaultRecord(kLetter).Data()), "same");
}

// Whole writes back the 77 that is already there, so nothing is spoiled. The other rows each break
// one field; 219, for example, is one byte less than a full DEVMODEW.
INSTANTIATE_TEST_SUITE_P(
    Records, CallerRecordTest,
    testing::Values(CallerRecordCase{"Whole", offsetof(PRIVDEVMODE, pdmScale), 77, 2, true},
                    CallerRecordCase{"ShortPublicPart", offsetof(DEVMODEW, dmSize), 219, 2, false},
                    CallerRecordCase{"ShortPrivatePart", offsetof(DEVMODEW, dmDriverExtra), 1287, 2, false},
                    CallerRecordCase{"NoFirstSignature", offsetof(PRIVDEVMODE, pdmSignature), 0, 4, false},
                    CallerRecordCase{"NoSecondSignature", offsetof(PRIVDEVMODE, pdmEndSignature), 0x0212385A, 4,
                                     false}),
    [](const auto& info) { return info.param.name; });

} // namespace
} // namespace kmdtest
