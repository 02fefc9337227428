/*
 * Opens the state that the fixtures hand to tests and checks each setup step, throwing where one
 * fails. A page is reached through document, page and banding start, in that order, and the log is
 * emptied last, so that recorded writes begin with the test's own calls. A printer is set up by
 * installing the driver, adding the printer and opening it.
 */
#include "kmd/kmd_test_support.h"

#include "platform/gdi/font.h"
#include "platform/gdi/string_object.h"
#include "platform/spool/spool_admin.h"
#include "platform/spool/winspool.h"
#include "platform/store/registry.h"
#include "tests/support/machine_root.h"

namespace kmdtest {

void PageTest::OpenPage(const PRIVDEVMODE* record, const kmt::Answers& answers)
{
    // The old device goes before the reset, which then also drops anything its teardown recorded.
    device_.reset();
    backEnd_.Reset(answers);
    device_ = std::make_unique<Device>(driver_, record);
    POINTL origin{};
    if (!device_->StartDoc() || !device_->StartPage() || !device_->StartBanding(origin))
        throw std::runtime_error("cannot open a page");
    ClearLog();
}

// Reassembly state stays: a group still pending goes on gathering.
void PageTest::ClearLog() const
{
    kmt::BackEndLog& log = backEnd_.Log();
    log.writes.clear();
    log.groups.clear();
    log.errorNotices.clear();
    log.calls.clear();
    log.callsAfterWrites.clear();
}

TestPrinter::TestPrinter()
{
    qx::spool::DriverInstall install;
    install.name = u"QX7";
    install.directory = qx::test::DriverDirectory();
    install.driverPath = u"libqeltakmd.so";
    if (qx::spool::InstallDriver(install) != ERROR_SUCCESS)
        throw std::runtime_error("cannot install the test driver");
    const LONG added = qx::spool::AddPrinter(u"QX7 Series", u"QX7", u"LPT1:", PRINTER_ATTRIBUTE_LOCAL);
    // The destructor leaves the printer installed, so a later instance may find it there.
    if (added != ERROR_SUCCESS && added != ERROR_PRINTER_ALREADY_EXISTS)
        throw std::runtime_error("cannot add the test printer");
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!OpenPrinterW(u"QX7 Series", &printer_, &defaults))
        throw std::runtime_error("cannot open the test printer");
}

TestPrinter::~TestPrinter()
{
    DeletePrinterDataW(printer_, u"MetricSystem");
    ClosePrinter(printer_);
}

void TestPrinter::SetMetric(DWORD value) const
{
    SetPrinterDataW(printer_, u"MetricSystem", REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

} // namespace kmdtest
