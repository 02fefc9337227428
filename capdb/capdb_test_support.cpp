/*
 * Lets a test make capability objects directly, change the tables and model names they load, and
 * prepare the settings they read. ReplacedTables answers from its own copies first and asks the
 * earlier source for the rest, so it must be in place before the object that is to see a change.
 * The paper helpers write the settings of kTestPrinter, and the error helpers read and delete the
 * three values of the machine's last error.
 */
#include "capdb/capdb_test_support.h"

#include <gtest/gtest.h>

#include "common/c32/percis.h"
#include "inc/custpaper.h"
#include "platform/spool/spool_admin.h"
#include "tests/support/machine_root.h"
#include "tests/support/printer_install.h"

namespace qx::capdb::test {

// error_ is declared before object_, so it is set to 0 before Create writes to it. In the other
// order its initialiser would wipe out the error.
Capabilities::Capabilities(std::u16string_view model, std::u16string_view printer, std::u16string_view port)
    : object_(CapabilitiesAccess::Create(PrinterNames{printer, port, model}, error_))
{
}

Capabilities::~Capabilities()
{
    // object_ is null here when Create refused the data.
    CapabilitiesAccess::Destroy(object_);
}

// The earlier source is taken before this object replaces it; otherwise Table would end up calling
// itself.
ReplacedTables::ReplacedTables() : module_(ActiveCapabilitySource())
{
    UseCapabilitySource(this);
}

ReplacedTables::~ReplacedTables()
{
    UseCapabilitySource(nullptr);
}

std::span<const BYTE> ReplacedTables::Table(WORD id) const
{
    const auto replaced = tables_.find(id);
    // The span points into the stored vector, so resizing or clearing those bytes invalidates
    // spans handed out before.
    return replaced == tables_.end() ? module_.Table(id) : std::span<const BYTE>(replaced->second);
}

std::u16string ReplacedTables::String(WORD id) const
{
    const auto replaced = strings_.find(id);
    return replaced == strings_.end() ? module_.String(id) : replaced->second;
}

std::vector<BYTE>& ReplacedTables::Bytes(WORD id)
{
    // Looked up first so that later calls return the bytes already edited and not a new copy.
    // Entries of a map stay put, so the reference survives the copying of other tables.
    const auto replaced = tables_.find(id);
    if (replaced != tables_.end())
        return replaced->second;
    const std::span<const BYTE> original = module_.Table(id);
    return tables_[id] = std::vector<BYTE>(original.begin(), original.end());
}

void ReplacedTables::Remove(WORD id)
{
    // The empty entry must stay in the map, because erasing it would bring the module's table
    // back.
    tables_[id].clear();
}

void ReplacedTables::SetString(WORD id, std::u16string text)
{
    strings_[id] = std::move(text);
}

void InstallPrinter(std::u16string_view name, std::u16string_view model, std::u16string_view port)
{
    qx::test::InstallModelPrinter(name, model, port);
}

void StoreCustomPaper(int index, std::u16string_view name, WORD width, WORD height, WORD code)
{
    PerPrinterErr error = PerPrinterOK;
    PerUserComboSetting store(error, custpaper::kSetName, kTestPrinter);
    // A failed ASSERT leaves only this helper, and the calling test goes on.
    ASSERT_EQ(error, PerPrinterOK);
    const std::u16string text(name);
    ASSERT_EQ(store.StoreStr(custpaper::SetValueName(static_cast<DWORD>(index)).c_str(), text.c_str()), PerPrinterOK);
    const CUSTPAPERREC record{width, height, 0, code};
    // The record is filed under the paper's name, not its index, so two sets with one name share a
    // record.
    ASSERT_EQ(store.StoreGenericBytes(custpaper::RecordValueName(text).c_str(), &record, sizeof(record)), PerPrinterOK);
}

void StoreCustomPaperCount(DWORD count)
{
    PerPrinterErr error = PerPrinterOK;
    PerUserComboSetting store(error, custpaper::kSetName, kTestPrinter);
    ASSERT_EQ(error, PerPrinterOK);
    // Storing a paper does not raise the count, so tests can make the two disagree.
    ASSERT_EQ(store.StoreDWord(custpaper::kCountValue, count), PerPrinterOK);
}

LastError ReadLastError()
{
    PerPrinterErr error = PerPrinterOK;
    PerMachine store(error);
    WCHAR source[MAX_PATH] = {};
    store.RetrieveStr(u"ErrorSourceFile", source, MAX_PATH);
    return {store.RetrieveDWord(u"ErrorGlobalReturn"), store.RetrieveWord(u"ErrorLineNumber"), source};
}

void ClearLastError()
{
    PerPrinterErr error = PerPrinterOK;
    PerMachine store(error);
    store.Delete(u"ErrorGlobalReturn");
    store.Delete(u"ErrorLineNumber");
    store.Delete(u"ErrorSourceFile");
}

} // namespace qx::capdb::test
