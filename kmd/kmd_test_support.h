#pragma once
// Test fixtures over the harness: a page open on a device, a printer, and what the engine
// stand-in can draw.
#include <gtest/gtest.h>

#include "kmd/kmd_harness.h"

namespace kmdtest {

// A device with a document and a page open and banding started, and the back end's log
// cleared, so that a test sees only what it draws.
class PageTest : public testing::Test {
protected:
    PageTest() { OpenPage(nullptr); }

    // A fresh device for the record (the default without one), its page open.
    void OpenPage(const PRIVDEVMODE* record, const kmt::Answers& answers = {});
    void ClearLog() const;

    kmt::BackEndLog& Log() const { return backEnd_.Log(); }
    const std::vector<std::vector<BYTE>>& Writes() const { return backEnd_.Log().writes; }
    SURFOBJ* Surface() const { return device_->Surface(); }

    template <class Hook>
    Hook Get(ULONG index) const
    {
        return driver_.Get<Hook>(index);
    }

    Driver driver_;
    BackEnd backEnd_;
    std::unique_ptr<Device> device_;
};


// A printer "QX7 Series" on the build's driver, opened for administration; closed with it.
class TestPrinter {
public:
    TestPrinter();
    ~TestPrinter();
    TestPrinter(const TestPrinter&) = delete;
    TestPrinter& operator=(const TestPrinter&) = delete;

    HANDLE Handle() const { return printer_; }
    void SetMetric(DWORD value) const;

private:
    HANDLE printer_ = nullptr;
};

} // namespace kmdtest
