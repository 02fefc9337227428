#pragma once
// Fixtures of the capability database's tests: capability objects made outside the cache,
// QELTAMON's tables with some of them changed, printers in the spooler, the user's custom
// papers and the machine's last error.
#include <cstring>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "capdb/cap_source.h"
#include "capdb/vp_cap_internal.h"

namespace qx::capdb::test {

inline constexpr char16_t kQx7Model[] = u"KV QX7 Series Printer";
inline constexpr char16_t kQx5Model[] = u"KV QX5 Printer";
// The printer Capabilities are made for unless a test names another.
inline constexpr char16_t kTestPrinter[] = u"Test Printer";
inline constexpr WORD kQx7Base = 10300;
inline constexpr WORD kQx5Base = 10800;

// A model's capability object, made and dropped outside the cache.
class Capabilities {
public:
    explicit Capabilities(std::u16string_view model, std::u16string_view printer = kTestPrinter,
                          std::u16string_view port = u"LPT1:");
    ~Capabilities();
    Capabilities(const Capabilities&) = delete;
    Capabilities& operator=(const Capabilities&) = delete;

    VPCapabilities* operator->() const { return object_; }
    VPCapabilities* get() const { return object_; }
    LONG error() const { return error_; }

private:
    LONG error_ = 0;
    VPCapabilities* object_ = nullptr;
};

// QELTAMON's tables and model names, some replaced, answering every request while it lives.
class ReplacedTables final : public CapabilitySource {
public:
    ReplacedTables();
    ~ReplacedTables() override;
    ReplacedTables(const ReplacedTables&) = delete;
    ReplacedTables& operator=(const ReplacedTables&) = delete;

    std::span<const BYTE> Table(WORD id) const override;
    std::u16string String(WORD id) const override;

    // The bytes of table `id`, copied from the module on first use, to change.
    std::vector<BYTE>& Bytes(WORD id);
    void Remove(WORD id);
    void SetString(WORD id, std::u16string text);

    // Changes row `row` of table `id` as a record.
    template <class Record, class Edit>
    void EditRow(WORD id, size_t row, Edit edit)
    {
        std::vector<BYTE>& bytes = Bytes(id);
        Record record;
        std::memcpy(&record, bytes.data() + row * sizeof(Record), sizeof(Record));
        edit(record);
        std::memcpy(bytes.data() + row * sizeof(Record), &record, sizeof(Record));
    }

private:
    const CapabilitySource& module_;
    std::map<WORD, std::vector<BYTE>> tables_;
    std::map<WORD, std::u16string> strings_;
};

// A printer of a model, its driver named after the model, in the spooler.
void InstallPrinter(std::u16string_view name, std::u16string_view model, std::u16string_view port);

// One of the user's custom paper sizes, as the custom-paper editor stores it.
// The current user's custom papers of kTestPrinter.
void StoreCustomPaper(int index, std::u16string_view name, WORD width, WORD height, WORD code);
void StoreCustomPaperCount(DWORD count);

struct LastError {
    DWORD code;
    WORD line;
    std::u16string source;
};
LastError ReadLastError();
void ClearLastError();

} // namespace qx::capdb::test
