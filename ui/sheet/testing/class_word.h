#pragma once
// Sheets made in the test's own process for printers whose model claims other user-interface
// settings: another class word, other flags or pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "capdb/cap_source.h"
#include "common/c32/percis.h"
#include "inc/capability_records.h"
#include "platform/window/headless.h"
#include "ui/driverui/driverui_test_support.h"
#include "ui/driverui/entry/sheet_image.h"
#include "ui/sheet/settings_sheet.h"

namespace qx::driverui::test {

inline constexpr WORD kQx7Tables = 10300;
inline constexpr WORD kQx5Tables = 10800;

// QELTAMON's tables with both models' user-interface settings edited, for as long as the
// object lives. Capabilities are kept per printer: a test gives each edit a printer of its own.
class EditedUiSettings : public qx::capdb::CapabilitySource {
public:
    explicit EditedUiSettings(const std::function<void(UISETTINGS&)>& edit)
        : module_(qx::capdb::ActiveCapabilitySource())
    {
        for (WORD base : {kQx7Tables, kQx5Tables}) {
            const auto bytes = module_.Table(base + kCapSubUISettings);
            std::vector<BYTE>& copy = tables_[base + kCapSubUISettings];
            copy.assign(bytes.begin(), bytes.end());
            UISETTINGS ui;
            std::memcpy(&ui, copy.data(), sizeof ui);
            edit(ui);
            std::memcpy(copy.data(), &ui, sizeof ui);
        }
        qx::capdb::UseCapabilitySource(this);
    }
    ~EditedUiSettings() override { qx::capdb::UseCapabilitySource(nullptr); }
    EditedUiSettings(const EditedUiSettings&) = delete;
    EditedUiSettings& operator=(const EditedUiSettings&) = delete;

    std::span<const BYTE> Table(WORD id) const override
    {
        const auto replaced = tables_.find(id);
        return replaced == tables_.end() ? module_.Table(id) : std::span<const BYTE>(replaced->second);
    }
    std::u16string String(WORD id) const override { return module_.String(id); }

private:
    const qx::capdb::CapabilitySource& module_;
    std::map<WORD, std::vector<BYTE>> tables_;
};

// Both models claiming another class word (and other UI flags).
class ClassWord final : public EditedUiSettings {
public:
    // `pages`, when given, replaces the models' page templates.
    explicit ClassWord(DWORD classWord, DWORD uiFlagsOn = 0, DWORD uiFlagsOff = 0,
                       std::initializer_list<WORD> pages = {})
        : EditedUiSettings([&](UISETTINGS& ui) {
              ui.dwClassFlags = classWord;
              ui.dwUIFlags = (ui.dwUIFlags | uiFlagsOn) & ~uiFlagsOff;
              if (pages.size() != 0) {
                  std::fill(std::begin(ui.wPageTemplates), std::end(ui.wPageTemplates), WORD{0});
                  std::copy(pages.begin(), pages.end(), ui.wPageTemplates);
              }
          })
    {
    }
};

class SheetBindingTest : public testing::Test {
protected:
    void SetUp() override { qx::window::ResetForTest(); }
    void TearDown() override { SetTerminalServer(0); }

    // A sheet on the printer's defaults; each printer name gets its own capability object.
    std::unique_ptr<CSettingsSheet> Sheet(std::u16string_view name, std::u16string_view model,
                                          std::u16string_view port = u"LPT1:")
    {
        InstallPrinter(name, model, port);
        std::u16string printer(name);
        DOCUMENTPROPERTYHEADER header{sizeof header, 0, nullptr, printer.data(), nullptr, nullptr, 0, DM_PROMPT};
        auto image = std::make_unique<SHEETSETTINGS>();
        EXPECT_TRUE(BuildSheetImage(header, *image));
        return std::make_unique<CSettingsSheet>(nullptr, nullptr, image.get(), nullptr, nullptr, 0, nullptr);
    }

    static void SetTerminalServer(WORD on)
    {
        PerPrinterErr error = PerPrinterOK;
        PerMachine store(error);
        store.StoreWord(u"TerminalServer", on);
    }
};

} // namespace qx::driverui::test
