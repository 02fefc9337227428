#pragma once
// QELTAMON's capability tables with both models claiming another printer class word (and
// other user-interface flags), for as long as the object lives. Capabilities are kept per
// printer: a test gives each class a printer of its own.
#include <cstring>
#include <map>
#include <vector>

#include "capdb/cap_source.h"
#include "inc/capability_records.h"

namespace qx::settings::test {

class ClassWord final : public qx::capdb::CapabilitySource {
public:
    explicit ClassWord(DWORD classWord, DWORD uiFlagsOn = 0, DWORD uiFlagsOff = 0) : module_(qx::capdb::ActiveCapabilitySource())
    {
        for (WORD base : {kQx7Tables, kQx5Tables}) {
            const auto bytes = module_.Table(base + kCapSubUISettings);
            std::vector<BYTE>& copy = tables_[base + kCapSubUISettings];
            copy.assign(bytes.begin(), bytes.end());
            UISETTINGS ui;
            std::memcpy(&ui, copy.data(), sizeof ui);
            ui.dwClassFlags = classWord;
            ui.dwUIFlags = (ui.dwUIFlags | uiFlagsOn) & ~uiFlagsOff;
            std::memcpy(copy.data(), &ui, sizeof ui);
        }
        qx::capdb::UseCapabilitySource(this);
    }
    ~ClassWord() override { qx::capdb::UseCapabilitySource(nullptr); }
    ClassWord(const ClassWord&) = delete;
    ClassWord& operator=(const ClassWord&) = delete;

    std::span<const BYTE> Table(WORD id) const override
    {
        const auto replaced = tables_.find(id);
        return replaced == tables_.end() ? module_.Table(id) : std::span<const BYTE>(replaced->second);
    }
    std::u16string String(WORD id) const override { return module_.String(id); }

private:
    static constexpr WORD kQx7Tables = 10300;
    static constexpr WORD kQx5Tables = 10800;

    const qx::capdb::CapabilitySource& module_;
    std::map<WORD, std::vector<BYTE>> tables_;
};

} // namespace qx::settings::test
